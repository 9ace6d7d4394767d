// Where the game keeps its files, following the XDG base directories:
// saves in XDG_DATA_HOME, logs and window geometry in XDG_STATE_HOME, settings in XDG_CONFIG_HOME,
// rasterised art in XDG_CACHE_HOME, each under a "vexa-dorrin-dorrin" folder. Any of them may be
// overridden (command line); the asset folder is found beside the executable or from the build.
#pragma once

#include <string>

namespace platform {

struct AppPaths {
    std::string data;
    std::string state;
    std::string config;
    std::string cache;
    std::string assets;
};

struct PathOverrides {
    std::string data, state, config, cache, assets;
};

// Resolves every folder from the overrides, the environment and the defaults. Creates nothing. The
// asset folder comes back as a full path (a relative one is taken from the working directory).
AppPaths ResolveAppPaths(const PathOverrides& overrides);

// Creates the folder and its parents; false (and one log line) when that fails or it is not writable.
bool EnsureWritableDirectory(const std::string& path);

}  // namespace platform
