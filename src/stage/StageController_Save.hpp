// StageController_Save: writes the game in progress into the player's saved-stage record and
// rebuilds the fruits of a saved one.
//
// Rules:
// - Save writes every fruit in play (size, world position, rotation about z in degrees, linear
//   velocity) in drop-list order, with the score, watermelon count, revive flag and the two waiting
//   sizes. With no fruit in play it writes nothing, so the previous record stays.
// - Only a stage in play is saved: once the game has ended nothing is written, so a finished game
//   can never come back as one to continue.
// - Sent to the background while the stage is in play, it saves at once (direct).
// - Load recreates the fruits without spin and releases them with their saved velocity; the rest of
//   a restore is the drop controller's game start.
#pragma once

#include <vector>

#include "player/UserStageData.hpp"
#include "stage/StageController.hpp"

class StageController_Save : public StageController<StageController_Save> {
public:
    void Save(bool direct);
    void Load(const std::vector<ObjectSaveData>& dataList);

    void OnApplicationPause(bool pause) override;
};
