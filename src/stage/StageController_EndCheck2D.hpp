// StageController_EndCheck2D / StageController_EndCheck3D: the danger zone at the top of the
// container, watched in the 2D and the 3D physics world. Each sits on the zone's trigger volume.
//
// Rules:
// - m_enterList holds the fruits whose collider of that world overlaps the zone, once each, in order
//   of entry; a fruit leaves the list when its collider leaves (or is destroyed or switched off).
// - Every frame while m_enableCheck is set, the first listed fruit that has landed (IsDrop) ends the
//   check: both checks are switched off and the camera's end sequence starts on that fruit. A fruit
//   falling through the zone has not landed and does not count; there is no grace period.
// - A listed fruit counts only while its live collider really overlaps the zone's volume: the physics
//   reports a leaving fruit a step late, and a fast fruit that lands just under the line in that step
//   must not end the game from below the line.
// - Fruits destroyed while listed are skipped and dropped from the list.
// - GameStart switches the check on, GameEnd off. Items (Rotate) switch both off and on directly.
#pragma once

#include <vector>

#include "engine/Object.hpp"
#include "engine/physics/Bounds.hpp"
#include "stage/StageController.hpp"

class ObjectStep;

class StageController_EndCheck2D : public StageController<StageController_EndCheck2D> {
public:
    std::vector<engine::Ref<ObjectStep>> m_enterList;
    bool m_enableCheck = false;

    void ActiveEndCheck(bool check) { m_enableCheck = check; }

    void Initialize(const Parameters& parameters = {}) override;
    void Clear(const Parameters& parameters = {}) override;
    void GameStart() override;
    void GameEnd() override;

    void Update() override;
    void OnTriggerEnter2D(engine::Collider2D& other) override;
    void OnTriggerExit2D(engine::Collider2D& other) override;
};

// Switches both danger-zone checks of the current stage (whichever exist).
void ActiveEndChecks(bool check);
// The shared step of both checks: prunes dead entries, answers the first landed fruit or none. With
// `zone` (the trigger's world box), only a fruit whose collider overlaps it counts.
ObjectStep* FindLandedFruit(std::vector<engine::Ref<ObjectStep>>& enterList,
                            const engine::Bounds* zone = nullptr);
// Whether the fruit's live collider (circle or sphere, either world) overlaps `zone` in the plane.
bool OverlapsZone(const ObjectStep& fruit, const engine::Bounds& zone);
// Ends both checks and hands `fruit` to the camera's end sequence (or ends the game without one).
void ReportEndFruit(ObjectStep& fruit);
