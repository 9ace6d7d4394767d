// UIRank_Item: one row of the rank list: the badge (gold, silver and bronze for ranks 1 to 3, the
// plain plate above 3, none for 0 or below), rank and score in decimal, the nickname and the flag of
// the row's country (the globe, "etc", for a country without a flag). The player's own row wears the
// highlight (m_mineObject), set once by the page that owns the row. Beside the score, a mark says what
// the service found of it: m_verifiedObject for a score its replay proved, m_pendingObject for one
// still being checked, nothing for an unchecked score or a service that checks none.
#pragma once

#include "engine/Template.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "services/LeaderboardManager.hpp"

class UIRank_Item : public engine::Component {
public:
    // ---- template settings ----
    engine::Ref<engine::ui::Image> m_flagImage;
    engine::Ref<engine::GameObject> m_firstRankObject, m_secondRankObject, m_thirdRankObject, m_etcRankObject;
    engine::Ref<engine::ui::Text> m_rankNoText;
    engine::Ref<engine::ui::Text> m_scoreText;
    engine::Ref<engine::ui::Text> m_userNameText;
    engine::Ref<engine::GameObject> m_mineObject;
    engine::Ref<engine::GameObject> m_verifiedObject, m_pendingObject;

    void SetContent(const QuillonRankInfo& entry);
    void SetMine(bool mine) {
        if (m_mineObject) m_mineObject->SetActive(mine);
    }
};
