/*
 * Picks a face sprite from the skin by mood and size, and lets Update bring an Amazed face back to
 * Idle. StepType must be set before SetFace, because Initialize only stores the size and draws
 * nothing.
 */
#include "stage/FaceController.hpp"

#include "app/base/FindManager.hpp"
#include "content/SkinManager.hpp"
#include "engine/Time.hpp"

void FaceController::Awake() {
    if (!m_faceRenderer) m_faceRenderer = GetComponent<engine::SpriteRenderer>();
}

void FaceController::SetFace(::FaceType faceType) {
    // Mood and timer are set before the skin lookup, so an Amazed face still runs out when no
    // sprite can be shown. Setting Amazed again restarts the full time.
    FaceType = faceType;
    m_facetime = kAmazedTime;
    SkinManager* skins = FindManager<SkinManager>();
    if (!skins || !m_faceRenderer) return;
    engine::SpritePtr sprite;
    switch (faceType) {
        case ::FaceType::Idle:
            sprite = skins->GetDefaultFace(StepType, 1);
            break;
        case ::FaceType::Sad:
            sprite = skins->GetBadFace(StepType);
            break;
        case ::FaceType::Amazed:
            sprite = skins->GetGoodFace(StepType);
            break;
    }
    if (sprite) m_faceRenderer->sprite = std::move(sprite);
}

void FaceController::Update() {
    if (FaceType != ::FaceType::Amazed) return;
    m_facetime -= engine::Time::deltaTime();
    if (m_facetime <= 0) SetFace(::FaceType::Idle);
}

static const bool kRegistered = engine::RegisterComponent<FaceController>("FaceController", [](auto& t) {
    t.Field("m_faceRenderer", &FaceController::m_faceRenderer)
        .Field("m_facetime", &FaceController::m_facetime)
        .Field("FaceType", &FaceController::FaceType)
        .Field("StepType", &FaceController::StepType);
});
