/*
 * Dresses a diver's copy of the fruit in the current skin, looking the skin manager up at each
 * refresh and changing nothing when there is none.
 */
#include "stage/DiverFruit.hpp"

#include "app/base/FindManager.hpp"
#include "content/SkinManager.hpp"

void DiverFruit::Awake() {
    // A renderer set in the template wins; Refresh copes with the reference staying empty.
    if (!m_bodyRenderer) m_bodyRenderer = GetComponent<engine::SpriteRenderer>();
}

void DiverFruit::Refresh() {
    SkinManager* skins = FindManager<SkinManager>();
    if (!skins) return;
    if (m_bodyRenderer)
        if (auto body = skins->GetDefaultBody(m_stepType)) m_bodyRenderer->sprite = std::move(body);
    if (m_faceRenderer)
        if (auto face = skins->GetDefaultFace(m_stepType, 1)) m_faceRenderer->sprite = std::move(face);
}

static const bool kRegistered = engine::RegisterComponent<DiverFruit>("DiverFruit", [](auto& t) {
    t.Field("m_stepType", &DiverFruit::m_stepType)
        .Field("m_bodyRenderer", &DiverFruit::m_bodyRenderer)
        .Field("m_faceRenderer", &DiverFruit::m_faceRenderer);
});
