// Owner of the player's records. Every other part reads and changes player data through its
// operations; a change marks its record, and marked records are written when saving is enabled
// (from the end of start-up on), at pause and at quit.
//
// This holds the profile record the start-up needs; the other six records and the write cadences
// come with the player-data work.
#pragma once

#include <functional>
#include <string>

#include "app/SceneSingleton.hpp"
#include "player/UserData.hpp"

class UserDataManager : public SceneSingleton<UserDataManager> {
public:
    void Load(std::function<void()> complete) override;
    void LoadComplete() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    // Marks the record `key` changed; with `direct`, also writes its primary copy now.
    void SaveData(const std::string& key, bool direct = false);

    ::Mode GetMode() const { return m_userData.Mode; }
    void SetMode(::Mode mode);
    void SetFruitRefillCount(int32_t count);
    void SetInAppReview(bool value);
    void SetGameEndReview(bool value);
    const UserData& GetUserData() const { return m_userData; }

    bool EnableSave = false;

private:
    void WriteMarked();
    UserData m_userData;
    bool m_loaded = false;
    bool m_userDataDirty = false;
};
