// UIPopup_Profile: the player's card: nickname, flag and country, then one row per statistic of
// m_profileInfoTypes (template data, in order): the ranks of the four weekly and daily boards and
// the lifetime figures. The name plate of the status bar opens it; its button opens UIPopup_EditName.
//
// Values: a rank as the number and its ordinal suffix ("12th"), a count in decimal, the best score's
// day in the device's short date form; "-" for a rank not above 0, a count of 0 or less, or no score.
// The "monthly" rows show the weekly boards and the "weekly" rows the daily ones (the service's
// periods behind those boards). Rows are made afresh each time the popup is entered.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "ui/UIPopup.hpp"

class UserDataManager;

class UIPopup_Profile : public UIPopup<UIPopup_Profile> {
public:
    enum class ProfileInfoType : int32_t {
        None = -1,
        MonthlyWorldLank = 0,
        WeeklyWorldLank = 1,
        MonthlyNationalRank = 2,
        WeeklyNationalRank = 3,
        BestScore = 4,
        BestScoreDay = 5,
        CumulativeScore = 6,
        CumulativeGameSet = 7,
        CumulativeGold = 8,
        CumulativeWatermelonCount = 9,
        TournamentWins = 10,
    };

    // ---- template settings ----
    engine::Ref<engine::ui::Image> m_flagImage;
    engine::Ref<engine::ui::Text> m_nameText;
    std::string m_uiItemProfile = "ui/popup/UIPopupItem_ProfileInfo.json";  // the row's template file
    engine::Ref<engine::Transform> m_uiItemParent;
    std::vector<ProfileInfoType> m_profileInfoTypes;
    engine::Ref<engine::ui::Text> m_countryText;  // the country's display name; hidden when none
    engine::Ref<engine::ui::Button> m_nicknameChangeButton;
    std::vector<engine::Ref<engine::ui::Button>> m_closeButtons;
    float m_rowSpacing = 8;

    void Awake() override;
    void OnEnter(const Parameters& parameters) override;
    void SetNameText();
    void OnClick_NicknameChange();

    // A row's label key and value text for the player's records.
    static std::pair<std::string, std::string> RowText(ProfileInfoType type, const UserDataManager& users);
    static std::string RankText(int32_t rank);
    static std::string CountText(int32_t count);

    int RowCount() const { return static_cast<int>(m_rows.size()); }

private:
    std::vector<engine::Ref<engine::GameObject>> m_rows;
    std::optional<std::string> m_defaultName;  // the template's name, shown while the player has none
};

VDD_ENUM_NAMES(UIPopup_Profile::ProfileInfoType,
               {{"None", UIPopup_Profile::ProfileInfoType::None},
                {"MonthlyWorldLank", UIPopup_Profile::ProfileInfoType::MonthlyWorldLank},
                {"WeeklyWorldLank", UIPopup_Profile::ProfileInfoType::WeeklyWorldLank},
                {"MonthlyNationalRank", UIPopup_Profile::ProfileInfoType::MonthlyNationalRank},
                {"WeeklyNationalRank", UIPopup_Profile::ProfileInfoType::WeeklyNationalRank},
                {"BestScore", UIPopup_Profile::ProfileInfoType::BestScore},
                {"BestScoreDay", UIPopup_Profile::ProfileInfoType::BestScoreDay},
                {"CumulativeScore", UIPopup_Profile::ProfileInfoType::CumulativeScore},
                {"CumulativeGameSet", UIPopup_Profile::ProfileInfoType::CumulativeGameSet},
                {"CumulativeGold", UIPopup_Profile::ProfileInfoType::CumulativeGold},
                {"CumulativeWatermelonCount", UIPopup_Profile::ProfileInfoType::CumulativeWatermelonCount},
                {"TournamentWins", UIPopup_Profile::ProfileInfoType::TournamentWins}});
