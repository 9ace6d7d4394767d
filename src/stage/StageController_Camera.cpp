/*
 * Runs the main camera through two phases chosen by m_endCameraState. In None, Update passes the
 * camera to FollowTiltedBox, which changes the size only; in the other states m_curTime drives
 * curve-based moves between the m_origin and m_target values. FocusTarget stores the origin pair,
 * UpdateZoomIn recomputes the target pair while the fruit exists, and ZoomOut and Rollback both
 * travel from target to origin through UpdateBack. FitCamera has to run first, because the tilt
 * and background code measure against m_fittedSize and the background pose it stores.
 */
#include "stage/StageController_Camera.hpp"

#include <algorithm>
#include <cmath>

#include <spdlog/spdlog.h>

#include "app/base/PopupGateway.hpp"
#include "engine/Time.hpp"
#include "engine/render/Camera.hpp"
#include "stage/ObjectStep.hpp"
#include "stage/Stage.hpp"
#include "stage/StageController_Drop.hpp"
#include "stage/StageController_EndCheck2D.hpp"
#include "stage/StageController_Input.hpp"
#include "stage/StageController_Score.hpp"
#include "stage/StageLinks.hpp"

namespace {

engine::Vector3 LerpUnclamped(engine::Vector3 a, engine::Vector3 b, float t) {
    return a + (b - a) * t;
}

}  // namespace

void StageController_Camera::Initialize(const Parameters& parameters) {
    StageController::Initialize(parameters);
    m_endCameraState = EndCameraState::None;
    m_curTime = 0;
    m_followTarget = nullptr;
    m_reviveOpen = false;
    FitCamera();
}

// Stopping the resume routine matters when the stage is cleared within the short wait after a
// rollback: otherwise it could still switch the end checks and input back on.
void StageController_Camera::Clear(const Parameters& parameters) {
    StageController::Clear(parameters);
    m_resumeRoutine.Stop();
    m_endCameraState = EndCameraState::None;
    m_followTarget = nullptr;
}

void StageController_Camera::FitCamera() {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) {
        spdlog::warn("StageController_Camera: no main camera to fit");
        return;
    }
    engine::Transform& t = camera->transform();
    t.SetPosition({0, 0, -10});
    auto& links = Links::Get();
    if (m_botAnchor && links.UIBotAnchor) {
        if (auto anchor = links.UIBotAnchor()) {
            // The camera was just put at z = -10, so the distance is 10 and the anchor is
            // projected onto the plane z = 0.
            const float distance = 0 - t.position().z;
            const engine::Vector3 world = camera->ScreenToWorldPoint({anchor->x, anchor->y, distance});
            const float botY = m_botAnchor->position().y;
            // Moving the camera down by the difference moves the projected anchor down with it,
            // onto m_botAnchor's height. With the anchor at y = -6 and botY = -7 the camera goes
            // down by 1. An anchor already at or below botY leaves the camera alone.
            if (world.y > botY) t.SetPosition(t.position() - engine::Vector3{0, world.y - botY, 0});
        }
    }
    camera->orthographicSize = kFitSize;
    const engine::Vector3 bottomLeft = camera->ViewportToWorldPoint({0, 0, 10});
    const engine::Vector3 topRight = camera->ViewportToWorldPoint({1, 1, 10});
    const float s = kFitSize;
    const float viewWidth = topRight.x - bottomLeft.x;
    const float viewHeight = topRight.y - bottomLeft.y;
    if (viewWidth > 0) {
        // The view's width divided by s is the world width gained per unit of size, so the
        // quotient is the size at which m_border just fits. With a view 11.25 wide at size 10, one
        // unit gives 1.125, and a border 13.5 wide needs size 12. The height below works the same
        // way, and the larger result wins.
        const float size = (m_border.z - m_border.x) / (viewWidth / s);
        if (size > camera->orthographicSize) camera->orthographicSize = size;
    }
    if (viewHeight > 0) {
        const float size = (m_border.w - m_border.y) / (viewHeight / s);
        if (size > camera->orthographicSize) camera->orthographicSize = size;
    }
    m_fittedSize = camera->orthographicSize;
    m_tiltZoomed = false;
    if (m_backgroundTransform) {
        // Kept as the unscaled reference. FitBackground computes from these values each time
        // rather than from the current pose, so repeated zooming does not accumulate error.
        m_backgroundPosition = m_backgroundTransform->localPosition;
        m_backgroundScale = m_backgroundTransform->localScale;
    }
}

void StageController_Camera::FitBackground(const engine::Camera& camera) {
    // A size of zero or less would make the division below meaningless.
    if (!m_backgroundTransform || m_fittedSize <= 0) return;
    // Scaled about the view's centre: at the fitted size it is exactly where the template put it.
    const float k = camera.orthographicSize / m_fittedSize;
    const engine::Vector3 centre = camera.transform().position();
    engine::Vector3 position = m_backgroundPosition;
    // The offset from the view's centre grows by the same factor as the view. With a fitted size
    // of 10 and a current size of 12, k is 1.2, so a background 5 units from the centre moves to
    // 6. Depth is left untouched.
    position.x = centre.x + (m_backgroundPosition.x - centre.x) * k;
    position.y = centre.y + (m_backgroundPosition.y - centre.y) * k;
    m_backgroundTransform->localPosition = position;
    m_backgroundTransform->localScale = {m_backgroundScale.x * k, m_backgroundScale.y * k,
                                         m_backgroundScale.z};
}

// Starts from the fitted size and raises it for each corner that would fall outside, so the answer
// is the smallest size that satisfies all four. It only computes; FollowTiltedBox applies the
// result.
float StageController_Camera::SizeForTiltedBox(const engine::Camera& camera) const {
    float size = m_fittedSize;
    if (!m_boxTransform) return size;
    const engine::Vector3 centre = camera.transform().position();
    const float aspect = camera.aspect();
    // The share of the view's height under the bottom bar's top edge; the same share at any size.
    float barShare = 0;
    if (auto& links = Links::Get(); links.UIBotAnchor && camera.pixelHeight() > 0)
        if (auto anchor = links.UIBotAnchor())
            barShare = std::clamp(anchor->y / static_cast<float>(camera.pixelHeight()), 0.0f, 0.45f);
    const engine::Vector3 corners[] = {{m_boxBorder.x, m_boxBorder.y, 0},
                                       {m_boxBorder.z, m_boxBorder.y, 0},
                                       {m_boxBorder.x, m_boxBorder.w, 0},
                                       {m_boxBorder.z, m_boxBorder.w, 0}};
    const engine::WorldPose box = engine::WorldPose::Of(*m_boxTransform);  // one walk for the four corners
    for (const engine::Vector3& local : corners) {
        const engine::Vector3 p = box.Apply(local);
        // Half the view's width is size * aspect, so a corner 6 units to the side at aspect 0.5
        // needs size 12.
        if (aspect > 0) size = std::max(size, std::fabs(p.x - centre.x) / aspect);
        size = std::max(size, p.y - centre.y);
        // The view's bottom edge is centre - size; the bar covers 2 * size * barShare above it.
        size = std::max(size, (centre.y - p.y) / (1.0f - 2.0f * barShare));
    }
    return size;
}

void StageController_Camera::FollowTiltedBox(engine::Camera& camera) {
    const float wanted = SizeForTiltedBox(camera);
    if (wanted > camera.orthographicSize + kSizeTolerance) {
        // Out at once, so no corner ever leaves the view while the finger turns the box.
        camera.orthographicSize = wanted;
        m_tiltZoomed = true;
        FitBackground(camera);
        return;
    }
    // Without this flag a size set by something other than the tilt would be eased away as well.
    if (!m_tiltZoomed) return;  // only undo what the tilt did
    // At 60 frames per second this closes about a tenth of the gap per frame. The clamp makes a
    // very long frame land on the wanted size instead of overshooting it.
    const float k = std::clamp(engine::Time::unscaledDeltaTime() * kTiltZoomBackRate, 0.0f, 1.0f);
    camera.orthographicSize += (wanted - camera.orthographicSize) * k;
    // The easing only approaches its goal, so the last thousandth is snapped and the flag dropped,
    // which ends the per-frame background updates.
    if (camera.orthographicSize - wanted < kSizeTolerance) {
        camera.orthographicSize = wanted;
        m_tiltZoomed = false;
    }
    FitBackground(camera);
}

// Entering a new state restarts the clock that the curves are read with. Setting the current state
// again changes nothing, so a running animation is not restarted.
void StageController_Camera::SetEndCameraState(EndCameraState endCameraState) {
    if (m_endCameraState == endCameraState) return;
    m_endCameraState = endCameraState;
    m_curTime = 0;
}

void StageController_Camera::EndGame() {
    // Stage::GameEnd clears IsPlay first, so calling this again for the same game does nothing.
    if (auto* stage = Stage::Instance(); stage && stage->IsPlay) stage->GameEnd();
}

void StageController_Camera::FocusTarget(ObjectStep* target) {
    Stage* stage = Stage::Instance();
    if (!stage || !stage->EnableRevive || !target) {
        EndGame();
        return;
    }
    if (m_endCameraState != EndCameraState::ZoomIn) SetEndCameraState(EndCameraState::ZoomIn);
    m_followTarget = target;
    if (engine::Camera* camera = engine::Camera::main()) {
        m_originOthographicSize = camera->orthographicSize;
        m_originCameraPosition = camera->transform().position();
        // The target pair starts equal to the origin, so a ZoomOut that begins before a single
        // zoom-in frame has run, as when the popup fails to open, leaves the camera in place.
        m_targetOthographicSize = m_originOthographicSize;
        m_targetCameraPosition = m_originCameraPosition;
    }
    if (auto* drop = StageController_Drop::Instance()) drop->SetSimualted(false, true);
    if (auto* input = StageController_Input::Instance()) input->GameEnd();
    target->End(TweenPlayType::Loop);
    target->AddSortingOrder(100);

    m_reviveOpen = PopupGateway::Open(kRevivePopup, {});
    if (!m_reviveOpen) {
        // No offer can be shown: the player is taken to have declined it.
        SetEndCameraState(EndCameraState::ZoomOut);
        EndGame();
        return;
    }
    if (auto& links = Links::Get(); links.SetReviveVisible) links.SetReviveVisible(false);
    auto* score = StageController_Score::Instance();
    // Takes effect at the next FocusTarget, as the current offer is already open. A score of 9999
    // still leaves another revive; 10000 does not.
    if (score && score->GetScore() > kLastReviveScore) stage->EnableRevive = false;
}

void StageController_Camera::Update() {
    if (m_endCameraState == EndCameraState::None) {
        if (engine::Camera* camera = engine::Camera::main(); camera && m_boxTransform)
            FollowTiltedBox(*camera);
        return;
    }
    engine::Camera* camera = engine::Camera::main();
    // The clock advances even on frames without a main camera, so the animation resumes further
    // along rather than where it paused.
    m_curTime += engine::Time::unscaledDeltaTime();
    if (!camera) return;
    switch (m_endCameraState) {
        case EndCameraState::ZoomIn:
            UpdateZoomIn(*camera);
            break;
        case EndCameraState::ZoomOut:
            UpdateBack(*camera, engine::Clamp01(m_animationCurve.Evaluate(m_curTime)));
            break;
        case EndCameraState::Rollback:
            UpdateRollback(*camera);
            break;
        case EndCameraState::None:
            break;
    }
}

void StageController_Camera::UpdateZoomIn(engine::Camera& camera) {
    engine::Transform& t = camera.transform();
    const engine::Vector3 cameraPos = t.position();
    if (ObjectStep* fruit = m_followTarget.Get()) {
        // Without a popup target, p stays at the camera's position, the offset below is zero and
        // the fruit is centred.
        engine::Vector3 p = cameraPos;
        if (auto& links = Links::Get(); links.ReviveTarget)
            if (auto target = links.ReviveTarget())
                p = camera.ScreenToWorldPoint({target->x, target->y, -cameraPos.z});
        const engine::Vector3 fruitPos = fruit->transform().position();
        // Places the camera so that the fruit appears under the popup's target point. With the
        // camera at (0, 0), that point at (0, 3) and the fruit at (2, 1), the goal is (2, -2),
        // from where the fruit is 3 above the centre. It is recomputed each frame because the zoom
        // changes what the screen point maps to.
        m_targetCameraPosition = {fruitPos.x - (p.x - cameraPos.x), fruitPos.y - (p.y - cameraPos.y),
                                  2 * fruitPos.z - 10};
        m_targetOthographicSize =
            m_originOthographicSize +
            (m_zoomValue - m_originOthographicSize) * engine::Clamp01(m_animationCurve.Evaluate(m_curTime));
        camera.orthographicSize = m_targetOthographicSize;
        // Starts from the camera's current position, so each frame covers a share of the remaining
        // distance. Dividing the time by 3 makes that share rise more slowly than the zoom's.
        t.SetPosition(LerpUnclamped(cameraPos, m_targetCameraPosition,
                                    engine::Clamp01(m_animationCurve.Evaluate(m_curTime / 3))));
    }
    auto& links = Links::Get();
    if (m_curTime > 1 && m_reviveOpen && links.IsReviveVisible && links.SetReviveVisible &&
        !links.IsReviveVisible())
        links.SetReviveVisible(true);
}

void StageController_Camera::UpdateBack(engine::Camera& camera, float k) {
    camera.orthographicSize =
        m_targetOthographicSize + k * (m_originOthographicSize - m_targetOthographicSize);
    camera.transform().SetPosition(LerpUnclamped(m_targetCameraPosition, m_originCameraPosition, k));
}

void StageController_Camera::UpdateRollback(engine::Camera& camera) {
    // Shifts the curve by half a second, so its time zero falls 0.5 s after the rollback starts.
    const float curveTime = m_curTime - 0.5f;
    const float b = m_animationCurve.Evaluate(curveTime);
    UpdateBack(camera, engine::Clamp01(b));
    // The fruit pops on the first frame the curve rises above zero. Its position and width are
    // read before it is destroyed, and clearing m_followTarget keeps this from running twice.
    if (b > 0) {
        if (ObjectStep* fruit = m_followTarget.Get()) {
            StageLinks::CallPlayEffect(EffectType::Pop, fruit->transform().position(), {fruit->Width()});
            StageLinks::CallRemoveDropList(*fruit);
            engine::Destroy(&fruit->gameObject());
            m_followTarget = nullptr;
        }
    }
    // A curve that never quite reaches 1 must not hold the game frozen: past its last key it is done.
    const bool curveDone = !m_animationCurve.keys.empty() && curveTime >= m_animationCurve.keys.back().time;
    if (b >= 1 || curveDone) {
        SetEndCameraState(EndCameraState::None);
        // Sets the stored values exactly, since a curve that ended short of 1 would leave the
        // camera slightly off.
        camera.transform().SetPosition(m_originCameraPosition);
        camera.orthographicSize = m_originOthographicSize;
        m_reviveOpen = false;
        // The fruits move again at once, while the end checks and input wait for ResumeAfter.
        if (auto* drop = StageController_Drop::Instance()) drop->SetSimualted(true, true);
        m_resumeRoutine.Stop();
        m_resumeRoutine = StartRoutine(ResumeAfter(kResumeDelay));
    }
}

engine::Routine StageController_Camera::ResumeAfter(float seconds) {
    co_await engine::WaitForSeconds{seconds};
    if (!Stage::Instance()) co_return;
    ActiveEndChecks(true);
    if (auto* input = StageController_Input::Instance()) input->GameStart();
}

static const bool kRegistered =
    engine::RegisterComponent<StageController_Camera>("StageController_Camera", [](auto& t) {
        t.Field("m_botAnchor", &StageController_Camera::m_botAnchor)
            .Custom("m_border",
                    [](StageController_Camera& self, const nlohmann::json& j, engine::LoadContext& ctx) {
                        if (!j.is_array() || j.size() != 4)
                            return ctx.Error("field 'm_border' must be [x, y, z, w]");
                        // A value that is not a number throws before the assignment, so the field
                        // keeps its previous value and the error is reported through the load
                        // context.
                        try {
                            self.m_border = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(),
                                             j[3].get<float>()};
                        } catch (const std::exception& e) {
                            ctx.Error(std::string("field 'm_border': ") + e.what());
                        }
                    })
            .Field("m_boxTransform", &StageController_Camera::m_boxTransform)
            .Field("m_backgroundTransform", &StageController_Camera::m_backgroundTransform)
            .Custom("m_boxBorder",
                    [](StageController_Camera& self, const nlohmann::json& j, engine::LoadContext& ctx) {
                        if (!j.is_array() || j.size() != 4)
                            return ctx.Error("field 'm_boxBorder' must be [x, y, z, w]");
                        try {
                            self.m_boxBorder = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(),
                                                j[3].get<float>()};
                        } catch (const std::exception& e) {
                            ctx.Error(std::string("field 'm_boxBorder': ") + e.what());
                        }
                    })
            .Field("m_zoomValue", &StageController_Camera::m_zoomValue)
            .template Field<TweenCurve>("m_animationCurve", &StageController_Camera::m_animationCurve);
    });
