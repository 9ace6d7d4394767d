// A screen root: one full screen that the game flow switches on and off.
#pragma once

#include <optional>

#include "app/GameTypes.hpp"
#include "app/SceneSingleton.hpp"

class IUIRoot {
public:
    virtual ~IUIRoot() = default;
    virtual void OnLoad() {}
    virtual void OnEnter() = 0;
    virtual void OnExit() = 0;
    // The game step whose screen this root is, if it is one of the four step screens.
    virtual std::optional<GameStep> ScreenStep() const { return std::nullopt; }
};

// Entering shows the root's object (and so its whole subtree); leaving hides it. Subclasses extend
// each operation and call the base first.
template <class T>
class UIRoot : public SingletonObject<T>, public IUIRoot {
public:
    void OnEnter() override { this->gameObject().SetActive(true); }
    void OnExit() override { this->gameObject().SetActive(false); }
};

// The loading screen's switch from the brand image to the animated "loading" text.
class ILoadingScreen {
public:
    virtual ~ILoadingScreen() = default;
    virtual void SetLoading() = 0;
};
