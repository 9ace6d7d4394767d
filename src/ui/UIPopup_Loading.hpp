// The wait popup: shown while the game waits on something outside (a service, an advert). It never
// stays longer than 30 seconds of real time after it opened, whatever it waits on.
#pragma once

#include "ui/UIPopup.hpp"

class UIPopup_Loading : public UIPopup<UIPopup_Loading> {
public:
    static constexpr float kMaxTime = 30;

    void OnEnter(const Parameters& parameters) override;
    void Update() override;

    float time() const { return m_time; }

private:
    float m_time = 0;
};
