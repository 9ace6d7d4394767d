// Builds the same small scenes in the 3D or the 2D world, so that one table of cases covers both.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/Runtime.hpp"
#include "engine/physics2d/Physics2D.hpp"
#include "engine/physics3d/Physics.hpp"

namespace physics_kit {

using namespace engine;

// Selects the world a Kit builds in and serves as the parameter of the suites that run each case
// in both.
enum class Dim { D3, D2 };
// Becomes the suffix of each parameterised test's name, so the strings must be unique within a
// suite and hold only letters, digits and underscores.
inline std::string DimName(const ::testing::TestParamInfo<Dim>& info) {
    return info.param == Dim::D3 ? "Bullet" : "Box2D";
}

// Seconds per tick, so 50 ticks make one simulated second.
constexpr double kStep = 0.02;

// Counts every physics report its object receives.
struct Recorder : Component {
    // begins counts collisions; enters and exits count trigger overlaps. The end of a collision is
    // not counted.
    int begins = 0, enters = 0, exits = 0;
    // Collision begins, trigger enters and trigger exits all append here, so a body that passes
    // through a trigger is listed twice in the trigger's log.
    std::vector<std::string> touched;  // names of the other objects, in order
    // Overwritten by each collision begin and left alone by trigger reports; before the first
    // collision they hold their initial values.
    Vector3 lastNormal{}, lastRelativeVelocity{};
    bool lastOtherHadBody = false;
    void OnCollisionEnter(const Collision& c) override {
        ++begins;
        touched.push_back(c.gameObject ? c.gameObject->name : "?");
        lastNormal = c.normal;
        lastRelativeVelocity = c.relativeVelocity;
        // False when the other side has no body, as with a static Block.
        lastOtherHadBody = static_cast<bool>(c.rigidbody);
    }
    void OnCollisionEnter2D(const Collision2D& c) override {
        ++begins;
        touched.push_back(c.gameObject ? c.gameObject->name : "?");
        // Widened to three components so that a test reads the same fields whichever world
        // reported.
        lastNormal = Vector3(c.normal);
        lastRelativeVelocity = Vector3(c.relativeVelocity);
        lastOtherHadBody = static_cast<bool>(c.rigidbody);
    }
    void OnTriggerEnter(Collider& other) override { ++enters, touched.push_back(other.name()); }
    void OnTriggerExit(Collider& other) override { ++exits, touched.push_back(other.name()); }
    void OnTriggerEnter2D(Collider2D& other) override { ++enters, touched.push_back(other.name()); }
    void OnTriggerExit2D(Collider2D& other) override { ++exits, touched.push_back(other.name()); }
};

// Holds only the choice of world, not the objects it makes, so it can be copied freely and used
// with one Runtime after another. The setters and getters below dereference the component of the
// chosen world unchecked: pass only objects that carry it.
struct Kit {
    Dim dim;

    bool Is3D() const { return dim == Dim::D3; }

    // A dynamic ball; in 3D it is held in the plane z = 0 like a fruit.
    GameObject* Ball(const std::string& name, Vector3 pos, float radius = 0.5f, float bounciness = 0.0f,
                     Transform* parent = nullptr) const {
        GameObject* go = GameObject::Create(name, parent);
        go->transform().localPosition = pos;
        if (Is3D()) {
            auto* rb = go->AddComponent<Rigidbody>();
            // Leaves movement in x and y and spin about z, the same three freedoms a 2D body has,
            // so both worlds can share their expected values.
            rb->constraints = RigidbodyConstraints::FreezePositionZ | RigidbodyConstraints::FreezeRotationX |
                              RigidbodyConstraints::FreezeRotationY;
            auto* c = go->AddComponent<SphereCollider>();
            c->radius = radius;
            c->bounciness = bounciness;
        } else {
            go->AddComponent<Rigidbody2D>();
            auto* c = go->AddComponent<CircleCollider2D>();
            c->radius = radius;
            c->bounciness = bounciness;
        }
        return go;
    }

    // A box collider (static unless a body is given to it or an ancestor).
    GameObject* Block(const std::string& name, Vector3 pos, Vector2 size, float angleDeg = 0,
                      Transform* parent = nullptr, bool trigger = false) const {
        GameObject* go = GameObject::Create(name, parent);
        go->transform().localPosition = pos;
        go->transform().localRotation = Quaternion::AngleZ(angleDeg);
        if (Is3D()) {
            auto* c = go->AddComponent<BoxCollider>();
            // The depth of 2 spans z = -1 to 1 around the block's own z, so a ball of radius 0.5
            // in the plane z = 0 meets a flat face and not an edge.
            c->size = {size.x, size.y, 2};
            c->isTrigger = trigger;
            c->bounciness = 0;
        } else {
            auto* c = go->AddComponent<BoxCollider2D>();
            c->size = size;
            c->isTrigger = trigger;
            c->bounciness = 0;
        }
        return go;
    }

    // A closed box of four walls under one root, inner size w x h, centred on the root.
    GameObject* Container(Vector3 pos, float w, float h, float angleDeg, bool kinematic,
                          float thickness = 0.5f) const {
        GameObject* root = GameObject::Create("Container");
        root->transform().localPosition = pos;
        root->transform().localRotation = Quaternion::AngleZ(angleDeg);
        if (kinematic) {
            // The one body sits on the root and the four walls are its children, which makes them
            // parts of that body; without it each wall is static on its own.
            if (Is3D())
                root->AddComponent<Rigidbody>()->isKinematic = true;
            else
                root->AddComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Kinematic;
        }
        const float t = thickness;
        // The centre lies half the inner height plus half the thickness away. With h = 4 and t =
        // 0.5 it is at y = -2.25, which puts the top face at -2. The extra 2 * t of width closes
        // the corners.
        Block("Floor", {0, -(h + t) / 2, 0}, {w + 2 * t, t}, 0, &root->transform());
        Block("Lid", {0, (h + t) / 2, 0}, {w + 2 * t, t}, 0, &root->transform());
        // Only h tall, so the side walls fit between floor and lid without overlapping them.
        Block("Left", {-(w + t) / 2, 0, 0}, {t, h}, 0, &root->transform());
        Block("Right", {(w + t) / 2, 0, 0}, {t, h}, 0, &root->transform());
        return root;
    }

    Vector3 Velocity(GameObject* go) const {
        if (Is3D()) return go->GetComponent<Rigidbody>()->velocity();
        return Vector3(go->GetComponent<Rigidbody2D>()->velocity());
    }
    void SetVelocity(GameObject* go, Vector3 v) const {
        // The 2D branch drops v.z.
        if (Is3D())
            go->GetComponent<Rigidbody>()->SetVelocity(v);
        else
            go->GetComponent<Rigidbody2D>()->SetVelocity(Vector2(v));
    }
    // Spin about z, degrees per second.
    float Spin(GameObject* go) const {
        // The 3D body spins about a vector, of which only z is comparable with the single number
        // of the 2D body.
        if (Is3D()) return go->GetComponent<Rigidbody>()->angularVelocity().z;
        return go->GetComponent<Rigidbody2D>()->angularVelocity();
    }
    void SetSpin(GameObject* go, float degPerSec) const {
        if (Is3D())
            go->GetComponent<Rigidbody>()->SetAngularVelocity({0, 0, degPerSec});
        else
            go->GetComponent<Rigidbody2D>()->SetAngularVelocity(degPerSec);
    }
    void SetDrag(GameObject* go, float drag, float angularDrag) const {
        if (Is3D()) {
            auto* rb = go->GetComponent<Rigidbody>();
            rb->drag = drag;
            rb->angularDrag = angularDrag;
        } else {
            auto* rb = go->GetComponent<Rigidbody2D>();
            rb->drag = drag;
            rb->angularDrag = angularDrag;
        }
    }
    void SetGravity(GameObject* go, bool on) const {
        // 3D has a switch and 2D a factor, so turning gravity on in 2D sets the factor to 1
        // whatever it was before.
        if (Is3D())
            go->GetComponent<Rigidbody>()->useGravity = on;
        else
            go->GetComponent<Rigidbody2D>()->gravityScale = on ? 1.0f : 0.0f;
    }
    // Needs an object made by Ball, since a Block carries a box collider instead.
    void SetRadius(GameObject* go, float r) const {
        if (Is3D())
            go->GetComponent<SphereCollider>()->radius = r;
        else
            go->GetComponent<CircleCollider2D>()->radius = r;
    }
    // Totals for the whole world of this dimension, not just for objects this kit made.
    PhysicsStats Stats() const { return Is3D() ? Physics::stats() : Physics2D::stats(); }
};

// Steps `seconds` of frames of kStep each.
inline void Advance(Runtime& rt, double seconds) {
    // Rounding keeps a quotient just under a whole number from losing a frame. A time that is no
    // multiple of kStep is rounded too: 0.25 s is 12.5 steps and runs 13.
    const int frames = static_cast<int>(std::lround(seconds / kStep));
    for (int i = 0; i < frames; ++i) rt.Tick(kStep);
}

// False as soon as one component is NaN or infinite.
inline bool Finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace physics_kit
