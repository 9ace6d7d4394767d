// StageController_Camera: fits the main camera to the container when the stage is made, and runs the
// end-of-game camera: zoom in on the fruit that ended the game while the revive offer is shown, zoom
// back out when the player declines, or roll back (the fruit pops, play resumes) after a revive.
//
// Rules:
// - The fit never makes the orthographic size smaller than 10 and always shows at least m_border's
//   width and height; the container's bottom (m_botAnchor) is kept above the in-game screen's bottom
//   bar.
// - While the container is tilted (the Rotate item) the camera widens just enough to keep the whole
//   container, lid included, in view and clear of the bottom bar; it widens at once and narrows back
//   to the fitted size gently once the container turns upright. The camera never moves for it.
// - The end camera runs on real time (unscaled), so it keeps moving while the game is slowed or
//   stopped; only the resume after a rollback waits game time (0.1 s).
// - FocusTarget freezes every fruit, stops input, opens the revive popup hidden (it is shown one
//   second into the zoom) and makes the offer the last one once the score is above 9999. When the
//   stage no longer allows a revive, or the popup cannot be opened, the game ends at once, as if the
//   player had declined.
// - The fruit being followed may vanish at any time (a merge, the stage going away): the camera then
//   stays where it is and every step that needs the fruit is skipped.
//
// Links: the interface parts this controller reads are installed by their owners; each is optional.
#pragma once

#include "app/base/LinkTable.hpp"

#include <cstdint>
#include <functional>
#include <optional>

#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/Template.hpp"
#include "engine/Tween.hpp"
#include "stage/StageController.hpp"

class ObjectStep;
namespace engine {
class Camera;
}

class StageController_Camera : public StageController<StageController_Camera> {
public:
    static constexpr const char* kRevivePopup = "UIPopup_ResultRevive";
    static constexpr int32_t kLastReviveScore = 9999;
    static constexpr float kFitSize = 10.0f;
    static constexpr float kResumeDelay = 0.1f;
    // How fast the view narrows back after a tilt: the share of the remaining gap closed per second.
    static constexpr float kTiltZoomBackRate = 6.0f;
    static constexpr float kSizeTolerance = 0.001f;

    enum class EndCameraState : int32_t { None = -1, ZoomIn = 0, ZoomOut = 1, Rollback = 2 };

    // x = left, y = bottom, z = right, w = top (world units); JSON [x, y, z, w].
    struct Border {
        float x = 0, y = 0, z = 0, w = 0;
    };

    struct Links : LinkTable<Links> {
        // The in-game screen's bottom anchor (UIInGame.m_uiBotAnchor) in screen pixels.
        std::function<std::optional<engine::Vector3>()> UIBotAnchor;
        // The revive popup's target point (UIPopup_ResultRevive.Target) in screen pixels.
        std::function<std::optional<engine::Vector3>()> ReviveTarget;
        // Shows or hides the open revive popup's object; IsReviveVisible answers its state.
        std::function<void(bool visible)> SetReviveVisible;
        std::function<bool()> IsReviveVisible;
    };

    // Template settings.
    engine::Ref<engine::Transform> m_botAnchor;
    Border m_border;
    float m_zoomValue = 6;
    TweenCurve m_animationCurve = TweenCurve::EaseInOut();
    // The container that the Rotate item tilts, and its outline in its own space (x = left,
    // y = bottom, z = right, w = top), walls, floor and lid included; template settings.
    engine::Ref<engine::Transform> m_boxTransform;
    Border m_boxBorder;
    // The kitchen picture behind the box: it grows with a widened view so the view never shows past
    // its edges; template setting, optional.
    engine::Ref<engine::Transform> m_backgroundTransform;

    // Run-time state.
    EndCameraState m_endCameraState = EndCameraState::None;
    float m_curTime = 0;
    float m_originOthographicSize = 0;
    float m_targetOthographicSize = 0;
    engine::Vector3 m_originCameraPosition{};
    engine::Vector3 m_targetCameraPosition{};
    engine::Ref<ObjectStep> m_followTarget;

    EndCameraState GetEndCameraState() const { return m_endCameraState; }
    // The orthographic size the fit chose when the stage was made.
    float FittedSize() const { return m_fittedSize; }
    // The orthographic size that shows the whole container as it is turned now, never below the
    // fitted size.
    float SizeForTiltedBox(const engine::Camera& camera) const;

    void Initialize(const Parameters& parameters = {}) override;
    void Clear(const Parameters& parameters = {}) override;

    void FocusTarget(ObjectStep* target);
    void SetEndCameraState(EndCameraState endCameraState);

    void Update() override;

private:
    void FitCamera();
    void FollowTiltedBox(engine::Camera& camera);
    void FitBackground(const engine::Camera& camera);
    void UpdateZoomIn(engine::Camera& camera);
    void UpdateBack(engine::Camera& camera, float k);
    void UpdateRollback(engine::Camera& camera);
    void EndGame();
    engine::Routine ResumeAfter(float seconds);

    bool m_reviveOpen = false;
    float m_fittedSize = kFitSize;
    bool m_tiltZoomed = false;
    engine::Vector3 m_backgroundPosition{};
    engine::Vector3 m_backgroundScale{1, 1, 1};
    engine::RoutineHandle m_resumeRoutine;
};

VDD_ENUM_NAMES(StageController_Camera::EndCameraState,
               {{"None", StageController_Camera::EndCameraState::None},
                {"ZoomIn", StageController_Camera::EndCameraState::ZoomIn},
                {"ZoomOut", StageController_Camera::EndCameraState::ZoomOut},
                {"Rollback", StageController_Camera::EndCameraState::Rollback}});
