// The stage controllers' common base: a once-per-stage object (SingletonObject, reachable as
// T::Instance() while its stage exists) that the stage also starts and ends, in the order of the
// stage template's controller list.
#pragma once

#include "app/base/SceneSingleton.hpp"

class IStageController {
public:
    virtual ~IStageController() = default;
    virtual void GameStart() = 0;
    virtual void GameEnd() = 0;
};

template <class T>
class StageController : public SingletonObject<T>, public IStageController {
public:
    void GameStart() override {}
    void GameEnd() override {}
};
