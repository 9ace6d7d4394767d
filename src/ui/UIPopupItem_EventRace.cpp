/*
 * Turns one participant's race data into a track position, a face, texts and an animation clip.
 * SetContent is the entry point: its first successful call goes through Dress, which sets the
 * fixed look and caches three face sprites, and every call then picks a face from that cache.
 * Progress supplies a share of the track, which SetContent maps linearly between the start and end
 * points. User data is required, while the other managers have fallbacks.
 */
#include "ui/UIPopupItem_EventRace.hpp"

#include <algorithm>

#include "app/base/FindManager.hpp"
#include "app/base/TimeManager.hpp"
#include "app/base/VariableManager.hpp"
#include "content/SpriteManager.hpp"
#include "engine/render/Animation.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "player/UserDataManager.hpp"
#include "stage/Function.hpp"

namespace {

void ShowAll(const std::vector<engine::Ref<engine::GameObject>>& objects, bool shown) {
    for (auto& o : objects)
        if (o) o->SetActive(shown);
}

// The per-figure arrays are settings and may be shorter than five entries, so an index past the
// end yields the fallback instead of reading out of bounds.
template <class T>
T At(const std::vector<T>& values, int32_t i, T fallback) {
    return i >= 0 && static_cast<size_t>(i) < values.size() ? values[static_cast<size_t>(i)] : fallback;
}

}  // namespace

// With 50 points against a top of 100, and 25 of 100 time units remaining, the ratio is 0.5 and
// the time gone 0.75, so the runner stands at 0.375. Once ended, the same score gives 0.5.
float UIPopupItem_EventRace::Progress(int32_t score, int32_t topScore, bool ended, int64_t remain,
                                      int64_t runningTime) {
    // A top score of zero or less would break the division, so anything below 2 divides by 1.
    const double high = topScore < 2 ? 1.0 : static_cast<double>(topScore);
    const double ratio = static_cast<double>(score) / high;
    if (ended) return static_cast<float>(std::clamp(ratio, 0.0, 1.0));
    const double gone =
        runningTime > 0 ? 1.0 - static_cast<double>(remain) / static_cast<double>(runningTime) : 1.0;
    // The clamp also absorbs odd clocks: a negative remain makes the time gone exceed 1, and a
    // remain longer than the running time makes it negative.
    return static_cast<float>(std::clamp(ratio * gone, 0.0, 1.0));
}

void UIPopupItem_EventRace::Dress(int32_t no, const engine::SpriteAtlas* atlas) {
    auto* users = FindManager<UserDataManager>();
    // The figure number becomes part of the sprite names and indexes the setting arrays, so it is
    // held to 0 to 4.
    m_figure = users ? std::clamp(users->GetEventRaceCharacterNo(no), 0, 4) : 0;
    const std::string figure = std::to_string(m_figure);
    auto sprite = [&](const std::string& name) { return atlas ? atlas->GetSprite(name) : nullptr; };
    m_faceNormal = sprite("runner_face_" + figure + "_normal");
    m_faceFail = sprite("runner_face_" + figure + "_fail");
    m_faceWin = sprite("runner_face_" + figure + "_win");
    if (m_bodyImage) m_bodyImage->SetSprite(sprite("runner_body_" + figure));
    if (m_faceImage) {
        const float scale = At(m_faceScales, m_figure, 1.0f);
        m_faceImage->transform().localScale = {scale, scale, 1};
        // Only the height depends on the figure; x keeps its laid-out value.
        if (auto* rt = m_faceImage->gameObject().GetComponent<engine::ui::RectTransform>())
            rt->SetAnchoredPosition({rt->anchoredPosition().x, At(m_faceHeights, m_figure, 0.0f)});
    }
    const engine::Color limb = At(m_limbColors, m_figure, engine::Color{1, 1, 1, 1});
    for (auto& image : m_limbImages)
        if (image) image->SetColor(limb);
    auto* sprites = FindManager<SpriteManager>();
    if (m_flagImage && sprites)
        m_flagImage->SetSprite(sprites->GetFlagSprite(users ? users->GetEventRaceCountryCode(no) : ""));
    ShowAll(m_mineObjects, no == 0);
    ShowAll(m_otherObjects, no != 0);
    const std::string name = users ? users->GetEventRaceName(no) : std::string();
    for (auto& text : m_nameTexts)
        if (text) text->SetText(name);
    // Later SetContent calls skip this method, so keep one component per participant: figure, flag
    // and name stay as first read.
    m_dressed = true;
}

void UIPopupItem_EventRace::SetContent(int32_t no, const std::shared_ptr<engine::SpriteAtlas>& atlas) {
    auto* users = FindManager<UserDataManager>();
    auto* vars = FindManager<VariableManager>();
    auto* time = FindManager<TimeManager>();
    // Returning before Dress leaves m_dressed false, so the first call that does find user data
    // still dresses the runner.
    if (!users) return;
    if (!m_dressed) Dress(no, atlas.get());
    // The floor of 1 means that when nobody has scored, a score of 0 is not taken for the lead.
    const int32_t high = std::max(users->GetEventRaceTopScore(), 1);
    const int32_t score = users->GetEventRaceScore(no);
    const bool ended = users->GetEventRaceState() == EventRaceState::End;
    std::string clip;
    float x = 0;
    if (ended) {
        // Ties share the lead. With the default points, a leader stands at 640, past the end point
        // of 600, while half the top score lands at 300.
        const bool leader = score >= high;
        x = leader ? m_goalPoint
                   : m_startPoint + Progress(score, high, true, 0, 1) * (m_endPoint - m_startPoint);
        clip = leader ? kWinClip : kFailClip;
        if (m_faceImage) m_faceImage->SetSprite(leader ? m_faceWin : m_faceFail);
        ShowAll(m_mineObjects2, false);
        ShowAll(m_otherObjects2, false);
    } else {
        // Without a time manager no time remains, so the runner is placed by score alone.
        const int64_t remain =
            time ? static_cast<int64_t>(users->GetEventRaceEventTime()) - time->GetCurrentTime() : 0;
        const float p = Progress(score, high, false, remain, vars ? vars->EventRaceRunningTime : 1);
        x = m_startPoint + p * (m_endPoint - m_startPoint);
        clip = kIdleClip;
        if (m_faceImage) m_faceImage->SetSprite(m_faceNormal);
        ShowAll(m_mineObjects2, no == 0);
        ShowAll(m_otherObjects2, no != 0);
    }
    for (auto& text : m_scoreTexts)
        if (text) text->SetText(Function::GetMoneyString(score));
    if (m_runner) m_runner->SetAnchoredPosition({x, m_runner->anchoredPosition().y});
    // Play is called only when the clip changes, so repeated updates in the same state leave the
    // running animation alone.
    if (m_animation && clip != m_playing) {
        m_animation->Play(clip);
        m_playing = clip;
    }
}

static const bool kRegistered =
    engine::RegisterComponent<UIPopupItem_EventRace>("UIPopupItem_EventRace", [](auto& t) {
        using R = UIPopupItem_EventRace;
        t.Field("m_runner", &R::m_runner)
            .Field("m_bodyImage", &R::m_bodyImage)
            .Field("m_faceImage", &R::m_faceImage)
            .Field("m_limbImages", &R::m_limbImages)
            .Field("m_flagImage", &R::m_flagImage)
            .Field("m_nameTexts", &R::m_nameTexts)
            .Field("m_scoreTexts", &R::m_scoreTexts)
            .Field("m_mineObjects", &R::m_mineObjects)
            .Field("m_otherObjects", &R::m_otherObjects)
            .Field("m_mineObjects2", &R::m_mineObjects2)
            .Field("m_otherObjects2", &R::m_otherObjects2)
            .Field("m_animation", &R::m_animation)
            .Field("m_startPoint", &R::m_startPoint)
            .Field("m_endPoint", &R::m_endPoint)
            .Field("m_goalPoint", &R::m_goalPoint)
            .Field("m_faceScales", &R::m_faceScales)
            .Field("m_faceHeights", &R::m_faceHeights)
            .Field("m_limbColors", &R::m_limbColors);
    });
