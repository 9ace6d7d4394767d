/*
 * Fills one row of the rank list from a leaderboard entry. Each call switches all the badges and
 * both check marks on or off and rewrites the texts, so a reused row keeps none of these from its
 * former entry. Template references may be unset and are tested before use.
 */
#include "ui/UIRank_Item.hpp"

#include "app/base/FindManager.hpp"
#include "content/SpriteManager.hpp"

namespace {
void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}
}  // namespace

void UIRank_Item::SetContent(const QuillonRankInfo& entry) {
    // At most one of the four tests holds: rank 2 lights the second badge alone, while rank 0
    // lights none yet is still written as "0".
    Show(m_firstRankObject, entry.Rank == 1);
    Show(m_secondRankObject, entry.Rank == 2);
    Show(m_thirdRankObject, entry.Rank == 3);
    Show(m_etcRankObject, entry.Rank > 3);
    Show(m_verifiedObject, entry.Check == ScoreCheck::Verified);
    Show(m_pendingObject, entry.Check == ScoreCheck::Pending);
    if (m_rankNoText) m_rankNoText->SetText(std::to_string(entry.Rank));
    if (m_scoreText) m_scoreText->SetText(std::to_string(entry.Score));
    // An entry without metaInfo yields a default profile, so the name and flag of the row's former
    // entry are overwritten, not left standing.
    const QuillonRankUserInfo profile = entry.metaInfo.value_or(QuillonRankUserInfo{});
    if (m_userNameText) m_userNameText->SetText(profile.UserName);
    if (m_flagImage)
        if (auto* sprites = FindManager<SpriteManager>())
            m_flagImage->SetSprite(sprites->GetFlagSprite(profile.CountryCode));
}

static const bool kRegistered = engine::RegisterComponent<UIRank_Item>("UIRank_Item", [](auto& t) {
    t.Field("m_flagImage", &UIRank_Item::m_flagImage);
    t.Field("m_firstRankObject", &UIRank_Item::m_firstRankObject);
    t.Field("m_secondRankObject", &UIRank_Item::m_secondRankObject);
    t.Field("m_thirdRankObject", &UIRank_Item::m_thirdRankObject);
    t.Field("m_etcRankObject", &UIRank_Item::m_etcRankObject);
    t.Field("m_rankNoText", &UIRank_Item::m_rankNoText);
    t.Field("m_scoreText", &UIRank_Item::m_scoreText);
    t.Field("m_userNameText", &UIRank_Item::m_userNameText);
    t.Field("m_mineObject", &UIRank_Item::m_mineObject);
    t.Field("m_verifiedObject", &UIRank_Item::m_verifiedObject);
    t.Field("m_pendingObject", &UIRank_Item::m_pendingObject);
});
