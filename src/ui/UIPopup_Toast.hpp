// A short notice that answers the player ("copied", "no advert available", a first-game hint, the
// fruit break): a line of text over everything that takes no taps and goes by itself.
//
// Opened with parameters[0] = the text's word code (a std::string) and optionally parameters[1] =
// the seconds it stays (a float; kDefaultSeconds otherwise), counted in real time so a paused game
// does not keep it. Opening it while it shows replaces the text and starts the time again.
#pragma once

#include <string>

#include "ui/UIPopup.hpp"

class LocalizeItem;

class UIPopup_Toast : public UIPopup<UIPopup_Toast> {
public:
    static constexpr float kDefaultSeconds = 2.0f;
    static constexpr const char* kCopied = "UI_Toast_Copied";
    static constexpr const char* kNoAdvert = "UI_Toast_NoAdvert";
    static constexpr const char* kFirstGame = "UI_Toast_FirstGame";
    static constexpr const char* kFruitBreak = "UI_Toast_FruitBreak";

    engine::Ref<LocalizeItem> m_messageItem;

    void OnEnter(const Parameters& parameters) override;
    void Update() override;

    const std::string& WordCode() const;
    float Remaining() const { return m_seconds - m_time; }

private:
    float m_seconds = kDefaultSeconds;
    float m_time = 0;
};
