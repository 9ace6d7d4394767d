// The started Kitchen stage with its real controllers, the input manager fed one touch a frame, the
// tuning constants of the items, and the interface calls of the item bar and the revive popup
// recorded.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "../core/StageKit.hpp"
#include "app/base/InputManager.hpp"
#include "app/base/PopupGateway.hpp"
#include "app/base/VariableManager.hpp"
#include "engine/Time.hpp"
#include "engine/render/Camera.hpp"
#include "stage/EffectManager.hpp"
#include "stage/ShakeManager.hpp"
#include "stage/StageController_Camera.hpp"
#include "stage/StageController_Drop.hpp"
#include "stage/StageController_EndCheck2D.hpp"
#include "stage/StageController_EndCheck3D.hpp"
#include "stage/StageController_Input.hpp"

namespace itemskit {

using namespace engine;
using stagekit::Dim;
using stagekit::kFrame;

constexpr float kRotateTime = 2.0f;
constexpr float kSensitivity = 0.1f;

// Shared fixture for the item tests. SetUp points the global link tables at the fields below, so a
// test drives the stage through Finger, Tap or RunUntil and then reads what was recorded. The
// hooks capture this, which is why TearDown has to detach them before the fixture dies.
struct ItemsKit : stagekit::StageKit {
    InputManager* input = nullptr;
    VariableManager* variables = nullptr;
    // Touches for the next frame only: the frame-start hook hands them over and clears the list,
    // so a finger that stays down must be queued again before each tick.
    std::vector<engine::Touch> pending;
    std::vector<std::string> guides;  // "Rotate:on", "Burst:off", ...
    std::vector<std::string> popups;
    // The answer the popup hook gives its caller. The name is recorded in popups either way.
    bool popupOpens = false;
    // Backs both revive links, so what the camera code sets is what it reads back.
    bool reviveVisible = true;
    // handHidden counts only the calls that switch the hand off; switching it on leaves it
    // unchanged.
    int handHidden = 0, gameEnds = 0;

    void SetUp() override {
        StageKit::SetUp();
        auto& links = StageLinks::Get();
        links.AddDropList = nullptr;  // the drop controller keeps the real list
        links.RemoveDropList = nullptr;
        links.GameEnd = [this] { ++gameEnds; };
        input = GameObject::Create("Input")->AddComponent<InputManager>();
        variables = GameObject::Create("Variables")->AddComponent<VariableManager>();
        variables->RotateItemTime = kRotateTime;
        variables->RotateItemSensitivity = kSensitivity;
        // BeginFrame comes first so that the touches added after it belong to the new frame.
        rt.AddFrameStartHook([this] {
            rt.input().BeginFrame();
            for (auto& t : pending) rt.input().AddTouch(t);
            pending.clear();
        });
        auto& inputLinks = StageController_Input::Links::Get();
        inputLinks.ActiveItemGuide = [this](ItemType item, bool on) {
            guides.push_back(std::string(item == ItemType::Rotate  ? "Rotate"
                                         : item == ItemType::Burst ? "Burst"
                                                                   : "Change") +
                             (on ? ":on" : ":off"));
        };
        inputLinks.SetShakeHandObject = [this](bool on) { handHidden += on ? 0 : 1; };
        auto& cameraLinks = StageController_Camera::Links::Get();
        cameraLinks.SetReviveVisible = [this](bool v) { reviveVisible = v; };
        cameraLinks.IsReviveVisible = [this] { return reviveVisible; };
        PopupGateway::Get().OpenPopup = [this](const std::string& name, const Parameters&) {
            popups.push_back(name);
            return popupOpens;
        };
        // Large enough that a test with fewer than 30 drops does not run into the refill break,
        // which would add its own entry to popups.
        users->SetFruitRefillCount(30);
    }
    void TearDown() override {
        Time::SetTimeScale(1);
        InputManager::SetOverUITest(nullptr);
        PopupGateway::Get().OpenPopup = nullptr;
        StageController_Input::Links::Reset();
        StageController_Camera::Links::Reset();
        StageKit::TearDown();
    }

    StageController_Drop* Drop() const { return StageController_Drop::Instance(); }
    StageController_Input* Input() const { return StageController_Input::Instance(); }
    StageController_Camera* CameraController() const { return StageController_Camera::Instance(); }
    bool ChecksOn() const {
        return StageController_EndCheck2D::Instance()->m_enableCheck &&
               StageController_EndCheck3D::Instance()->m_enableCheck;
    }
    // Not the negation of ChecksOn: when only one of the two checks is enabled, both methods
    // return false.
    bool ChecksOff() const {
        return !StageController_EndCheck2D::Instance()->m_enableCheck &&
               !StageController_EndCheck3D::Instance()->m_enableCheck;
    }

    // Runs frames until `done` holds; the seconds it took, or -1 after `limit`.
    double RunUntil(const std::function<bool()>& done, double limit = 5) {
        // Time here is simulated, one kFrame per step. The condition is tested before each tick,
        // so one that already holds returns 0 without running a frame, and once more after the
        // last tick.
        for (double t = 0; t < limit; t += kFrame) {
            if (done()) return t;
            rt.Tick(kFrame);
        }
        return done() ? limit : -1;
    }
    // Call through ASSERT_NO_FATAL_FAILURE or check HasFatalFailure if the test must stop here: a
    // failed ASSERT returns from this method only.
    void StartReady() {
        ASSERT_TRUE(StartStage());
        ASSERT_TRUE(Drop() && Input() && CameraController());
        ASSERT_TRUE(StageController_EndCheck2D::Instance() && StageController_EndCheck3D::Instance());
        ASSERT_GE(RunUntil([this] { return Drop()->EnableDrop(); }), 0);
    }

    static Vector2 ScreenOf(Vector3 world) {
        Vector3 s = Camera::main()->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    // One frame in which the first finger is in `phase` at the screen point `pos`.
    void Finger(TouchPhase phase, Vector2 pos) {
        // Replaces whatever was queued. The constant finger id 0 makes successive calls one
        // continuing touch.
        pending = {engine::Touch{0, pos, {}, phase}};
        rt.Tick(kFrame);
    }
    // Takes two frames, because a finger has a single phase per frame.
    void Tap(Vector2 pos) {
        Finger(TouchPhase::Began, pos);
        Finger(TouchPhase::Ended, pos);
    }
    bool Contains(const std::vector<std::string>& list, const std::string& s) const {
        return std::find(list.begin(), list.end(), s) != list.end();
    }
};

inline float SignedZ(const Transform& t) {
    // Maps angles above 180 to negative ones, so 350 becomes -10 while 180 stays 180. Small turns
    // either way can then be compared around zero.
    float z = t.localRotation.eulerAngles().z;
    return z > 180 ? z - 360 : z;
}

}  // namespace itemskit
