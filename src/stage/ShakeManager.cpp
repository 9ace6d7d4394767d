/*
 * Shakes transforms by placing them each frame at a random offset around a remembered rest
 * position. Shakes are grouped by target; RegistShake adds one, Update counts them down and
 * applies the strongest, and a target returns to rest when its last shake ends or is removed. The
 * rest position is captured when a target's first shake starts and handed on to later ones, so
 * overlapping shakes do not make the target drift.
 */
#include "stage/ShakeManager.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "engine/Time.hpp"
#include "engine/render/Camera.hpp"

static const bool kRegistered = engine::RegisterComponent<ShakeManager>(
    "ShakeManager", [](auto& t) { t.Field("m_mainCamera", &ShakeManager::m_mainCamera); });

std::shared_ptr<ShakeManager::Shake> ShakeManager::RegistShake(engine::Transform* target, float amount,
                                                               float duration, bool local) {
    if (!target) {
        spdlog::warn("ShakeManager: nothing to shake");
        return nullptr;
    }
    auto shake = std::make_shared<Shake>();
    shake->Target = target;
    shake->OriginPosition = local ? target->localPosition : target->position();
    shake->Amount = amount;
    shake->Duration = duration;
    shake->Local = local;

    auto it = std::find_if(m_shakeDictionary.begin(), m_shakeDictionary.end(),
                           [target](const TargetShakes& e) { return e.target.Get() == target; });
    if (it == m_shakeDictionary.end()) {
        m_shakeDictionary.push_back({engine::Ref<engine::Transform>(target), {}});
        it = std::prev(m_shakeDictionary.end());
    } else if (!it->shakes.empty()) {
        // The target is mid-shake: its current position is a shaken one.
        shake->OriginPosition = it->shakes.front()->OriginPosition;
    }
    // The list and the caller share the shake, so the caller can later pass the same pointer to
    // DeregistShake.
    it->shakes.push_back(shake);
    return shake;
}

// Finds the shake by pointer identity; one that has already run out is in no list, and nothing
// happens. While other shakes remain, the target is not moved here, and the next Update places it.
void ShakeManager::DeregistShake(const std::shared_ptr<Shake>& shakeInfo) {
    if (!shakeInfo) return;
    for (auto it = m_shakeDictionary.begin(); it != m_shakeDictionary.end(); ++it) {
        auto found = std::find(it->shakes.begin(), it->shakes.end(), shakeInfo);
        if (found == it->shakes.end()) continue;
        it->shakes.erase(found);
        if (it->shakes.empty()) {
            if (it->target) PlaceAt(*shakeInfo, shakeInfo->OriginPosition);
            m_shakeDictionary.erase(it);
        }
        return;
    }
}

void ShakeManager::Clear() {
    // One shake per target is enough to restore it, as the rest position is shared.
    for (auto& entry : m_shakeDictionary)
        if (entry.target && !entry.shakes.empty())
            PlaceAt(*entry.shakes.front(), entry.shakes.front()->OriginPosition);
    m_shakeDictionary.clear();
}

engine::Transform* ShakeManager::MainCamera() const {
    if (engine::Transform* rig = m_mainCamera.Get()) return rig;
    engine::Camera* camera = engine::Camera::main();
    return camera ? &camera->transform() : nullptr;
}

std::vector<std::shared_ptr<ShakeManager::Shake>> ShakeManager::GetShakes(
    const engine::Transform* target) const {
    for (auto& entry : m_shakeDictionary)
        if (entry.target.Get() == target) return entry.shakes;
    return {};
}

void ShakeManager::Update() {
    const float dt = engine::Time::deltaTime();
    for (size_t i = 0; i < m_shakeDictionary.size();) {
        TargetShakes& entry = m_shakeDictionary[i];
        // The target was destroyed, so its shakes go with it. The index stays put because erase
        // moves the next entry into this slot.
        if (!entry.target) {
            m_shakeDictionary.erase(m_shakeDictionary.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        std::shared_ptr<Shake> ended;
        for (auto& shake : entry.shakes) shake->Duration -= dt;
        std::erase_if(entry.shakes, [&ended](const std::shared_ptr<Shake>& s) {
            // A shake that reaches exactly 0 still plays this frame and goes on the next one with
            // positive game time.
            if (s->Duration >= 0) return false;
            // Keeps one expired shake alive past its removal, because its rest position is needed
            // below if the list is now empty.
            ended = s;
            return true;
        });
        if (entry.shakes.empty()) {
            if (ended) PlaceAt(*ended, ended->OriginPosition);
            m_shakeDictionary.erase(m_shakeDictionary.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // The strongest shake wins; max_element keeps the first of equals.
        const Shake& winner =
            **std::max_element(entry.shakes.begin(), entry.shakes.end(),
                               [](const std::shared_ptr<Shake>& a, const std::shared_ptr<Shake>& b) {
                                   return a->Amount < b->Amount;
                               });
        const engine::Vector2 r = InsideUnitCircle();
        // Offsets start from the rest position, never from the last shaken one. An Amount of 0.5
        // with r = (0.6, -0.8) moves the target by (0.3, -0.4); z is left at rest.
        PlaceAt(winner, winner.OriginPosition + engine::Vector3{r.x * winner.Amount, r.y * winner.Amount, 0});
        ++i;
    }
}

void ShakeManager::PlaceAt(const Shake& shake, engine::Vector3 position) {
    engine::Transform* target = shake.Target.Get();
    if (!target) return;
    if (shake.Local)
        target->localPosition = position;
    else
        target->SetPosition(position);
}

// Draws points in the square from -1 to 1 until one lies in the circle, which spreads them evenly
// over its area. (0.9, 0.9) gives 1.62 and is drawn again; about 79 percent of the draws are
// accepted, so the loop is short.
engine::Vector2 ShakeManager::InsideUnitCircle() {
    std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f);
    for (;;) {
        const engine::Vector2 p{coordinate(m_random), coordinate(m_random)};
        if (p.x * p.x + p.y * p.y <= 1.0f) return p;
    }
}
