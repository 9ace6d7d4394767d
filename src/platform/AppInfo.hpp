// Facts about the application and the device it runs on.
#pragma once

#include <memory>
#include <string>

namespace platform {

enum class NetworkReachability {
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2
};

// The languages the game tells apart; anything else is Unknown.
enum class SystemLanguage { Unknown = 0, English, Korean, Japanese, Other };

class IAppInfo {
public:
    virtual ~IAppInfo() = default;
    virtual std::string Version() const = 0;
    virtual std::string ProductName() const = 0;
    virtual std::string Platform() const = 0;
    // The package that installed the app, as a deployment setting ("" when unknown).
    virtual std::string InstallerName() const = 0;
    virtual NetworkReachability Reachability() const = 0;
    virtual SystemLanguage Language() const = 0;
    // Two-letter language code from the locale ("en", "ko", ...), "" when unknown.
    virtual std::string LanguageCode() const = 0;
};

// Reads the locale from LC_ALL / LC_MESSAGES / LANG and reachability from the network interfaces.
std::unique_ptr<IAppInfo> MakeDesktopAppInfo(std::string installerName);

// Maps a POSIX locale name ("ko_KR.UTF-8", "ja", "C") to the language it names.
SystemLanguage LanguageFromLocale(const std::string& locale);

struct FakeAppInfo final : IAppInfo {
    std::string version = "1.0.0";
    std::string productName = "Vexa Dorrin Dorrin";
    std::string platform = "Linux";
    std::string installerName;
    NetworkReachability reachability = NetworkReachability::NotReachable;
    SystemLanguage language = SystemLanguage::English;
    std::string languageCode = "en";

    std::string Version() const override { return version; }
    std::string ProductName() const override { return productName; }
    std::string Platform() const override { return platform; }
    std::string InstallerName() const override { return installerName; }
    NetworkReachability Reachability() const override { return reachability; }
    SystemLanguage Language() const override { return language; }
    std::string LanguageCode() const override { return languageCode; }
};

}  // namespace platform
