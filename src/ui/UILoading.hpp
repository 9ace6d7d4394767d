// The loading screen: the brand image at launch, then, once the managers begin to load, the localised
// "UI_Loading" text followed by a cycling row of dots.
//
// Initialize shows the brand image (m_loadingBI) and hides the loading block (m_loading). SetLoading
// swaps them and writes the plain text. While the loading block is active, every m_textChangeTime
// seconds (real time, so a paused game clock cannot freeze it) the dot count steps 1, 2, 3, 0, 1, ...
// and the text becomes the localised text followed by that many full stops. The screen logs
// "Loading Enable" and "Loading Disable" as its object becomes active and inactive.
#pragma once

#include "ui/IUIRoot.hpp"

namespace engine::ui {
class Text;
}

class UILoading : public UIRoot<UILoading>, public ILoadingScreen {
public:
    void Initialize(const Parameters& parameters = {}) override;
    void OnEnter() override;
    void SetLoading() override;
    std::optional<GameStep> ScreenStep() const override { return GameStep::Loading; }

    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

    engine::Ref<engine::GameObject> m_loadingBI;
    engine::Ref<engine::GameObject> m_loading;
    engine::Ref<engine::ui::Text> m_loadingText;
    float m_textChangeTime = 0.5f;  // template setting

    int dotCount() const { return m_dotCount; }

private:
    void ShowText();

    float m_curTime = 0;
    int m_dotCount = 0;
};
