#include "engine/Assets.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine {
namespace {
std::string& RootRef() {
    static std::string root = "assets";
    return root;
}
}  // namespace

void Assets::SetRoot(std::string root) {
    // A relative root is resolved now, against the working directory, so the paths handed out are
    // full ones: a reader that passes one back (an atlas folder, then a sprite in it) gets it as is.
    std::error_code ec;
    if (!root.empty())
        if (std::filesystem::path absolute = std::filesystem::absolute(root, ec); !ec)
            root = absolute.lexically_normal().string();
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    RootRef() = std::move(root);
}
const std::string& Assets::Root() {
    return RootRef();
}
std::string Assets::Path(const std::string& relative) {
    if (!relative.empty() && relative.front() == '/') return relative;
    return RootRef() + "/" + relative;
}
std::optional<std::string> Assets::ReadText(const std::string& relative) {
    std::ifstream in(Path(relative), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return out.str();
}

}  // namespace engine
