// Counters a physics world keeps, for tests, benchmarks and the debug overlay.
#pragma once

#include <cstdint>

namespace engine {

struct PhysicsStats {
    int bodies = 0;         // Rigidbody / Rigidbody2D components in the world
    int awakeBodies = 0;    // of those, dynamic bodies not asleep
    int colliders = 0;      // collider components in the world
    int touchingPairs = 0;  // collider pairs currently touching or overlapping
    uint64_t steps = 0;     // fixed steps taken
    uint64_t contactBegins = 0;
    uint64_t triggerEnters = 0;
    uint64_t triggerExits = 0;
};

}  // namespace engine
