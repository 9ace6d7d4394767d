// The fan-out of game events to the analytics services, and the remote configuration.
//
// The remote configuration comes through IRemoteConfig. Until a source is installed it never becomes
// ready, and start-up applies nothing of it (after its six one-second checks).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/base/SceneSingleton.hpp"

class IRemoteConfig {
public:
    virtual ~IRemoteConfig() = default;
    virtual bool IsReady() const = 0;
    virtual std::optional<std::string> Get(const std::string& key) const = 0;
};

class Analytics : public SceneSingleton<Analytics> {
public:
    using SceneSingleton::Initialize;
    void Initialize(bool appTracking, std::function<void()> finish);
    // Reads the remote configuration; `finishABTest` is called when done, whatever happened.
    void LoadUserGAConfig(bool first, std::function<void()> finishABTest);
    void LogDesignEvent(const std::string& eventName);
    void LogDesignEvent(const std::string& eventName, float eventValue);

    static void SetRemoteConfig(std::shared_ptr<IRemoteConfig> config);

    bool IsAppTracking = false;
    bool iniGA = false;

private:
    engine::Routine LoadUserGAConfigRoutine(bool first, std::function<void()> finishABTest);
    void ApplyRemoteConfig(bool first);
    std::function<void()> m_finish;
};
