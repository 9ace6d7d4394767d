// One runner on the race popup's track: the player (participant 0) or an opponent (1 to 4).
//
// The first update dresses the runner as its figure (body, the normal, fail and win faces, the face's
// scale and height, the limbs' colour, from the per-figure arrays), its flag and name, and shows the
// "mine" parts for the player and the "other" parts for opponents. Every update places it on the
// track by its share of the top score: during the race also by the share of the running time gone,
// at the end by the score alone with the leaders at the goal, cheering, and the rest slumped.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Object.hpp"
#include "engine/render/Sprite.hpp"

namespace engine {
class Animation;
}
namespace engine::ui {
class Image;
class RectTransform;
class Text;
}  // namespace engine::ui

class UIPopupItem_EventRace : public engine::Component {
public:
    static constexpr const char* kIdleClip = "UI_Runner_Idle_01";
    static constexpr const char* kWinClip = "UI_Runner_Win_01";
    static constexpr const char* kFailClip = "UI_Runner_Fail_01";

    // Places participant `no`; `atlas` holds the runner art.
    void SetContent(int32_t no, const std::shared_ptr<engine::SpriteAtlas>& atlas);
    // The share of the track the runner stands at (0 start, 1 goal) for these values.
    static float Progress(int32_t score, int32_t topScore, bool ended, int64_t remain, int64_t runningTime);

    engine::Ref<engine::ui::RectTransform> m_runner;  // moved along the track
    engine::Ref<engine::ui::Image> m_bodyImage;
    engine::Ref<engine::ui::Image> m_faceImage;
    std::vector<engine::Ref<engine::ui::Image>> m_limbImages;
    engine::Ref<engine::ui::Image> m_flagImage;
    std::vector<engine::Ref<engine::ui::Text>> m_nameTexts;
    std::vector<engine::Ref<engine::ui::Text>> m_scoreTexts;
    std::vector<engine::Ref<engine::GameObject>> m_mineObjects, m_otherObjects;
    std::vector<engine::Ref<engine::GameObject>> m_mineObjects2, m_otherObjects2;  // hidden at the end
    engine::Ref<engine::Animation> m_animation;
    float m_startPoint = 0;
    float m_endPoint = 600;
    float m_goalPoint = 640;
    // Per figure 0 to 4.
    std::vector<float> m_faceScales;
    std::vector<float> m_faceHeights;
    std::vector<engine::Color> m_limbColors;

private:
    void Dress(int32_t no, const engine::SpriteAtlas* atlas);

    bool m_dressed = false;
    int32_t m_figure = 0;
    engine::SpritePtr m_faceNormal, m_faceFail, m_faceWin;
    std::string m_playing;
};
