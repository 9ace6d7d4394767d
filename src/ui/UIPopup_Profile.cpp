/*
 * Fills the player's card each time it is entered: name, flag and country first, then a column of
 * rows built from a template. OnEnter walks m_profileInfoTypes, asks RowText for a label key and a
 * value, translates the key and stacks the rows downwards from the top of the parent. m_rows holds
 * the rows made by the latest entry so that the next one can destroy them.
 */
#include "ui/UIPopup_Profile.hpp"

#include "app/base/FindManager.hpp"
#include "app/base/PopupGateway.hpp"
#include "content/LocalizeManager.hpp"
#include "content/SpriteManager.hpp"
#include "engine/ui/RectTransform.hpp"
#include "platform/Services.hpp"
#include "player/UserDataManager.hpp"
#include "stage/Function.hpp"
#include "ui/UIController_MyRanking.hpp"
#include "ui/UIPopupItem_ProfileInfo.hpp"
#include "ui/UIRank.hpp"

// GetDaySuffix supplies the ordinal ending for ranks too, so 12 gives "12th"; 0 and negative ranks
// give "-".
std::string UIPopup_Profile::RankText(int32_t rank) {
    return rank > 0 ? std::to_string(rank) + Function::GetDaySuffix(rank) : "-";
}

std::string UIPopup_Profile::CountText(int32_t count) {
    return count > 0 ? std::to_string(count) : "-";
}

// Returns the label as a localization key, which OnEnter translates, and the value as finished
// text. A type without its own case gets an empty key and "-".
std::pair<std::string, std::string> UIPopup_Profile::RowText(ProfileInfoType type,
                                                             const UserDataManager& users) {
    using T = ProfileInfoType;
    // -1 stands for "no score". A best score of 0 is therefore a real result and shows as "0",
    // while the counts below show 0 as "-".
    int32_t bestScore = -1, bestDay = -1;
    users.GetScore(1, bestScore, bestDay);
    switch (type) {
        case T::MonthlyWorldLank:
            return {"UI_Profile_MonthlyWorldLank", RankText(users.GetWeeklyWorldRank())};
        case T::WeeklyWorldLank:
            return {"UI_Profile_WeeklyWorldLank", RankText(users.GetDailyWorldRank())};
        case T::MonthlyNationalRank:
            return {"UI_Profile_MonthlyNationalRank", RankText(users.GetWeeklyNationalRank())};
        case T::WeeklyNationalRank:
            return {"UI_Profile_WeeklyNationalRank", RankText(users.GetDailyNationalRank())};
        case T::BestScore:
            return {"UI_Profile_BestScore", bestScore >= 0 ? std::to_string(bestScore) : "-"};
        case T::BestScoreDay: {
            // The day is formatted only when there is a score, and an empty date text also falls
            // back to "-".
            const std::string day = bestScore >= 0 ? UIController_MyRanking::ShortDate(bestDay) : "";
            return {"UI_Profile_BestScoreDay", day.empty() ? "-" : day};
        }
        case T::CumulativeScore:
            return {"UI_Profile_CumulativeScore", CountText(users.GetCumulativeScore())};
        case T::CumulativeGameSet:
            return {"UI_Profile_CumulativeGameSet", CountText(users.GetCumulativeGameSet())};
        case T::CumulativeGold:
            return {"UI_Profile_CumulativeGold", CountText(users.GetCumulativeGoldCount())};
        case T::CumulativeWatermelonCount:
            return {"UI_Profile_CumulativeWatermelonCount", CountText(users.GetCumulativeWatermelonCount())};
        default:
            return {"", "-"};
    }
}

// Listeners are added without clearing earlier ones, so this relies on running once per object;
// that is why the binding is not in OnEnter.
void UIPopup_Profile::Awake() {
    engine::Ref<UIPopup_Profile> self(this);
    if (m_nicknameChangeButton)
        m_nicknameChangeButton->onClick.AddListener([self] {
            if (self) self->OnClick_NicknameChange();
        });
    for (auto& button : m_closeButtons)
        if (button)
            button->onClick.AddListener([self] {
                if (self) self->Close();
            });
}

void UIPopup_Profile::SetNameText() {
    if (!m_nameText) return;
    // The template's text must be kept before the first SetText overwrites it, and only once. If
    // the template reads "Guest", a player without a name still sees "Guest" after another name
    // has been shown; reading it again later would pick up that name instead.
    if (!m_defaultName) m_defaultName = m_nameText->text();
    auto* users = FindManager<UserDataManager>();
    const std::string name = users ? users->GetUserName().value_or("") : "";
    m_nameText->SetText(name.empty() ? *m_defaultName : name);
}

void UIPopup_Profile::OnEnter(const Parameters&) {
    SetNameText();
    auto* users = FindManager<UserDataManager>();
    const std::string country = users ? users->GetUserCountryCode().value_or("") : "";
    if (m_flagImage)
        if (auto* sprites = FindManager<SpriteManager>())
            m_flagImage->SetSprite(sprites->GetFlagSprite(country));
    if (m_countryText) {
        const std::string name =
            country.empty() ? "" : platform::Region().DisplayCountry(country, UIRank::GameLocale());
        m_countryText->SetText(name);
        m_countryText->gameObject().SetActive(!name.empty());
    }

    // The old rows are destroyed at once, before new ones are made, so re-entering never shows two
    // sets. Clearing the list before the early return below also keeps RowCount at 0 when no rows
    // can be built.
    for (auto& row : m_rows)
        if (row) engine::DestroyImmediate(row.Get());
    m_rows.clear();
    if (!users || !m_uiItemParent) return;
    auto* localize = FindManager<LocalizeManager>();
    float y = 0;
    for (ProfileInfoType type : m_profileInfoTypes) {
        std::string error;
        engine::GameObject* row =
            engine::TemplateLibrary::Get().Instantiate(m_uiItemProfile, m_uiItemParent.Get(), &error);
        auto* item = row ? row->GetComponent<UIPopupItem_ProfileInfo>() : nullptr;
        if (!item) {
            spdlog::error("UIPopup_Profile: the row template {} cannot be used: {}", m_uiItemProfile,
                          error.empty() ? "it has no UIPopupItem_ProfileInfo" : error);
            // This row is not in m_rows yet, so nothing else would destroy it. The return gives up
            // on the remaining types, since they use the same template; rows already added stay.
            if (row) engine::DestroyImmediate(row);
            return;
        }
        const auto [key, value] = RowText(type, *users);
        item->SetText(key.empty() || !localize ? "" : localize->GetLanguage(key), value);
        if (auto* rt = row->GetComponent<engine::ui::RectTransform>()) {
            // Anchors and pivot go to the parent's top edge with x left as the template has it, so
            // -y is the distance down to the row's own top. With rows 60 high and a spacing of 8,
            // they land at 0, -68 and -136.
            rt->SetAnchorMin({rt->anchorMin().x, 1});
            rt->SetAnchorMax({rt->anchorMax().x, 1});
            rt->SetPivot({rt->pivot().x, 1});
            rt->SetAnchoredPosition({rt->anchoredPosition().x, -y});
            y += rt->sizeDelta().y + m_rowSpacing;
        }
        m_rows.emplace_back(row);
    }
}

void UIPopup_Profile::OnClick_NicknameChange() {
    PopupGateway::Open("UIPopup_EditName");
}

// The strings are the field names that template data uses, so renaming one means changing the
// templates too. m_rows and m_defaultName are left out because they are run-time state.
static const bool kRegistered = RegisterPopup<UIPopup_Profile>([](auto& t) {
    t.Field("m_flagImage", &UIPopup_Profile::m_flagImage);
    t.Field("m_nameText", &UIPopup_Profile::m_nameText);
    t.Field("m_uiItemProfile", &UIPopup_Profile::m_uiItemProfile);
    t.Field("m_uiItemParent", &UIPopup_Profile::m_uiItemParent);
    t.Field("m_profileInfoTypes", &UIPopup_Profile::m_profileInfoTypes);
    t.Field("m_countryText", &UIPopup_Profile::m_countryText);
    t.Field("m_nicknameChangeButton", &UIPopup_Profile::m_nicknameChangeButton);
    t.Field("m_closeButtons", &UIPopup_Profile::m_closeButtons);
    t.Field("m_rowSpacing", &UIPopup_Profile::m_rowSpacing);
});
