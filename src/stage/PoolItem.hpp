// PoolItem: the base of every object a PoolDictionary hands out and takes back.
//
// A pooled object is made once from its template and then reused: Initialize runs once, right after
// the object has been created; Generate(parameters) each time it is handed out (parameters are the
// requester's, each kind says what it expects at which index); Clear each time it is returned, after
// it has been hidden and put back under the pool's parent. All three do nothing here.
//
// Pooled objects are never destroyed by the pool. Anything that must not outlive a use (callbacks,
// references to the requester's objects) is dropped in Clear.
#pragma once

#include "app/base/SceneSingleton.hpp"
#include "engine/Object.hpp"

class PoolItem : public engine::Component {
public:
    virtual void Initialize() {}
    virtual void Generate(const Parameters& parameters) {}
    virtual void Clear() {}

    // Moves the object under `parent` (none: to the scene root), keeping its world placement.
    void SetParent(engine::Transform* parent);
    // Shows or hides the whole object.
    void SetActive(bool active);
};
