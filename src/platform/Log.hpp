// One logger for the whole game: the console and a file in the state folder.
#pragma once

#include <string>

namespace platform {

// level: trace, debug, info, warn, error, critical, off. An empty stateDir logs to the console only.
// Safe to call more than once (the last call wins).
void InitLogging(const std::string& level, const std::string& stateDir);

}  // namespace platform
