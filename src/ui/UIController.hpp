// Screen controllers: one block inside a screen root (score, next fruit, item buttons, status bar).
//
// A controller is a singleton object too (UIController_Score::Instance()), published by the
// Initialize its root calls from OnLoad, and entered and left together with its root, in the order
// the root lists its controllers. Both operations do nothing in the base.
#pragma once

#include "app/base/SceneSingleton.hpp"

class IUIController {
public:
    virtual ~IUIController() = default;
    virtual void OnEnter() = 0;
    virtual void OnExit() = 0;
};

template <class T>
class UIController : public SingletonObject<T>, public IUIController {
public:
    void OnEnter() override {}
    void OnExit() override {}
};
