// XDG base directories for the game's files, and the asset folder.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <spdlog/spdlog.h>

#include "BuildInfo.hpp"
#include "platform/Paths.hpp"
#include "platform/desktop/DesktopDetail.hpp"

namespace fs = std::filesystem;

namespace platform {
namespace {

constexpr const char* kAppFolder = "vexa-dorrin-dorrin";

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

fs::path HomeDir() {
    std::string home = Env("HOME");
    if (!home.empty() && fs::path(home).is_absolute()) return home;
    // No usable HOME (a service account, a stripped environment): ask the password database.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        fs::path(found->pw_dir).is_absolute())
        return found->pw_dir;
    spdlog::warn("Paths: no home folder known; keeping files under {}", fs::temp_directory_path().string());
    return fs::temp_directory_path();
}

// Looks the home folder up only if a folder actually needs it, and only once.
class HomeLookup {
public:
    const fs::path& Get() {
        if (m_home.empty()) m_home = HomeDir();
        return m_home;
    }

private:
    fs::path m_home;
};

// XDG: a relative value in the variable is invalid and is ignored.
std::string Pick(const std::string& override, const char* variable, const char* defaultBelowHome,
                 HomeLookup& home) {
    if (!override.empty()) return override;
    std::string value = Env(variable);
    fs::path base =
        (!value.empty() && fs::path(value).is_absolute()) ? fs::path(value) : home.Get() / defaultBelowHome;
    return (base / kAppFolder).lexically_normal().string();
}

std::string ExecutableDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

}  // namespace

namespace detail {

std::string AssetDirBesideExecutable(const std::string& exeDir) {
    if (exeDir.empty()) return "";
    // Installed (<prefix>/bin beside <prefix>/share/vexa-dorrin-dorrin), installed beside the binary,
    // or run from a build tree one or two levels below the source.
    for (const char* relative :
         {"../share/vexa-dorrin-dorrin/assets", "assets", "../assets", "../../assets"}) {
        fs::path candidate = (fs::path(exeDir) / relative).lexically_normal();
        std::error_code ec;
        if (fs::is_directory(candidate, ec)) return candidate.string();
    }
    return "";
}

}  // namespace detail

AppPaths ResolveAppPaths(const PathOverrides& overrides) {
    AppPaths paths;
    HomeLookup home;
    paths.data = Pick(overrides.data, "XDG_DATA_HOME", ".local/share", home);
    paths.state = Pick(overrides.state, "XDG_STATE_HOME", ".local/state", home);
    paths.config = Pick(overrides.config, "XDG_CONFIG_HOME", ".config", home);
    paths.cache = Pick(overrides.cache, "XDG_CACHE_HOME", ".cache", home);

    paths.assets = overrides.assets;
    if (paths.assets.empty()) paths.assets = Env("VDD_ASSET_DIR");
    if (paths.assets.empty()) paths.assets = detail::AssetDirBesideExecutable(ExecutableDir());
    if (paths.assets.empty()) paths.assets = buildinfo::kSourceAssetDir;
    // Resolved here, once, against the folder the game was started from: every later reader gets a
    // full path and cannot put the relative folder in front a second time.
    std::error_code ec;
    if (fs::path absolute = fs::absolute(paths.assets, ec); !ec)
        paths.assets = absolute.lexically_normal().string();
    while (paths.assets.size() > 1 && paths.assets.back() == '/') paths.assets.pop_back();
    return paths;
}

bool EnsureWritableDirectory(const std::string& path) {
    if (path.empty()) {
        spdlog::error("Paths: no folder given");
        return false;
    }
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) {
        spdlog::error("Paths: cannot create {}: {}", path, ec.message());
        return false;
    }
    if (!fs::is_directory(path, ec)) {
        spdlog::error("Paths: {} is not a folder", path);
        return false;
    }
    if (access(path.c_str(), W_OK | X_OK) != 0) {
        spdlog::error("Paths: {} is not writable", path);
        return false;
    }
    return true;
}

}  // namespace platform
