// The warehouse logger: a heartbeat row about the player every 30 seconds while the game runs.
#pragma once

#include <functional>

#include "app/base/SceneSingleton.hpp"

class QuillonBigQ : public SceneSingleton<QuillonBigQ> {
public:
    bool load = false;

    // Called by QuillonCommon.Load. Only marks the logger loaded for now; the heartbeat comes later.
    void Load();
    void Load(std::function<void()> complete) override {
        Load();
        complete();
    }
};
