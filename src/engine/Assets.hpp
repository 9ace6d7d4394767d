// Where authored content is read from: one asset folder, paths inside it written with '/'.
// SetRoot resolves a relative folder against the working directory at once, so Path always answers a
// full path, and a full path given to Path comes back unchanged.
#pragma once

#include <optional>
#include <string>

namespace engine {

struct Assets {
    static void SetRoot(std::string root);
    static const std::string& Root();
    static std::string Path(const std::string& relative);
    // The whole file, or none when it is missing or unreadable.
    static std::optional<std::string> ReadText(const std::string& relative);
};

}  // namespace engine
