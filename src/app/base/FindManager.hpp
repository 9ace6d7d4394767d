// FindManager: the scene's manager of a class, looked up without complaint when the scene has none.
//
// SceneSingleton<T>::Instance logs a missing manager, which is right for the game's own scene; parts
// that also run in smaller scenes (a stage in a test, the sandbox, a tool) ask through FindManager
// instead and treat none as "nothing to do".
#pragma once

#include "app/base/SceneSingleton.hpp"
#include "engine/Runtime.hpp"

// The scene's manager of class T, or none without a log line when the scene has none.
template <class T>
T* FindManager() {
    if (T::IsInstance()) return T::Instance();
    if (!engine::Runtime::HasCurrent()) return nullptr;
    if (!engine::Runtime::Current().scene().template FindFirstObjectOfType<T>()) return nullptr;
    return T::Instance();
}
