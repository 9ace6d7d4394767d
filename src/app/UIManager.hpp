// Shows the one screen root that belongs to the current game step, and holds the interface-wide
// pieces: the banner area, the safe area, the interface camera, canvas and effect parent.
//
// Init also gives InputManager the interface's over-an-element test.
// m_uis lists every screen root (the four step screens and the popup manager); the step screens are
// found among them by their ScreenStep. Init initialises every root in list order, fits the safe
// area, leaves the four step screens and enters the loading screen. SetUI leaves the shown step's
// screen, enters the new one and re-measures the banner area; a step outside the four changes nothing.
#pragma once

#include <vector>

#include "app/base/GameTypes.hpp"
#include "app/base/SceneSingleton.hpp"
#include "ui/IUIRoot.hpp"

class BannerArea;
class SafeArea;
namespace engine {
class Camera;
namespace ui {
class Canvas;
}
}  // namespace engine

class UIManager : public SceneSingleton<UIManager> {
public:
    void Init();
    void Load(std::function<void()> complete) override;
    void SetUI(GameStep gameStep);

    GameStep CurrentStep() const { return m_prevGameStep; }
    IUIRoot* RootFor(GameStep step) const;

    ::BannerArea* BannerArea() const { return m_bannerArea.Get(); }
    ::SafeArea* SafeArea() const { return m_safeArea.Get(); }
    engine::Camera* UICamera() const { return m_uiCamera.Get(); }
    engine::ui::Canvas* UICanvas() const { return m_uiCanvas.Get(); }
    engine::Transform* UIEffectParent() const { return m_uiEffectParent.Get(); }

    // Scene settings.
    engine::Ref<::BannerArea> m_bannerArea;
    engine::Ref<::SafeArea> m_safeArea;
    std::vector<engine::Ref<engine::Component>> m_uis;  // every screen root
    engine::Ref<engine::Camera> m_uiCamera;             // optional: the canvas is drawn onto the screen
    engine::Ref<engine::ui::Canvas> m_uiCanvas;
    engine::Ref<engine::Transform> m_uiEffectParent;

private:
    GameStep m_prevGameStep = GameStep::Loading;
};
