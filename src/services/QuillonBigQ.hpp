// The warehouse logger. It sends no rows today; loading only marks it loaded.
#pragma once

#include <functional>

#include "app/base/SceneSingleton.hpp"

class QuillonBigQ : public SceneSingleton<QuillonBigQ> {
public:
    bool load = false;

    // Called by QuillonCommon.Load. Marks the logger loaded and sends nothing.
    void Load();
    void Load(std::function<void()> complete) override {
        Load();
        complete();
    }
};
