#include "engine/Assets.hpp"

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
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    RootRef() = std::move(root);
}
const std::string& Assets::Root() { return RootRef(); }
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
