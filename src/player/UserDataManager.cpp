#include "player/UserDataManager.hpp"

#include <spdlog/spdlog.h>

#include "platform/Services.hpp"
#include "services/QuillonSaveLoad.hpp"

void SaveData::Save(bool direct) {
    if (auto* users = UserDataManager::Instance()) users->SaveData(TypeName(), direct);
}

void UserDataManager::Load(std::function<void()> complete) {
    auto* store = QuillonSaveLoad::Instance();
    if (!store) {
        m_userData.Initialize();
        m_userData.AfterLoad();
        m_loaded = true;
        complete();
        return;
    }
    store->Load([this, store, complete] {
        m_userData = store->LoadData<UserData>("UserData", false);
        m_userData.AfterLoad();
        m_loaded = true;
        complete();
    });
}

void UserDataManager::LoadComplete() {
    EnableSave = true;
    WriteMarked();
}

void UserDataManager::SaveData(const std::string& key, bool direct) {
    if (key == "UserData") m_userDataDirty = true;
    if (direct) WriteMarked();
}

void UserDataManager::WriteMarked() {
    if (!EnableSave || !m_userDataDirty) return;
    auto* store = QuillonSaveLoad::Instance();
    if (!store) return;
    if (store->SaveData(m_userData, false)) m_userDataDirty = false;
}

void UserDataManager::Update() { WriteMarked(); }

void UserDataManager::OnApplicationPause(bool paused) {
    if (!paused) return;
    WriteMarked();
    platform::Services().prefs->Flush();
}

void UserDataManager::OnApplicationQuit() {
    WriteMarked();
    platform::Services().prefs->Flush();
}

void UserDataManager::SetMode(::Mode mode) {
    m_userData.Mode = mode;
    m_userData.Save();
}

void UserDataManager::SetFruitRefillCount(int32_t count) {
    m_userData.FruitRefillCount = count;
    m_userData.Save();
}

void UserDataManager::SetInAppReview(bool value) {
    m_userData.InAppReview = value;
    m_userData.Save();
}

void UserDataManager::SetGameEndReview(bool value) {
    m_userData.GameEndReview = value;
    m_userData.Save();
}

static const bool kRegistered = engine::RegisterComponent<UserDataManager>("UserDataManager");
