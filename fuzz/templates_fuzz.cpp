// libFuzzer target: arbitrary template and scene text, parsed by the template library and built once
// without waking (every field reader and reference path of the game's registered components runs,
// no hook does), as the game checks its stage and fruit templates before a game.
//
// The first byte picks the form: a template ({"name": ..., "components": [...], "children": [...]})
// or a scene ({"objects": [...]}). Crashes, sanitizer reports and these checks are failures:
// - parsing and building never throw;
// - a build that fails says why.
//
// Build: cmake --preset fuzz && cmake --build build/fuzz --target fuzz_templates
// Run:   VDD_ASSET_DIR=<repo>/assets ./build/fuzz/fuzz_templates -max_len=8192 fuzz/corpus/templates/
#include <spdlog/spdlog.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "BuildInfo.hpp"
#include "engine/Assets.hpp"
#include "engine/Runtime.hpp"
#include "engine/Template.hpp"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

void Build(const nlohmann::json& j, const std::string& file) {
    std::string error;
    auto def = engine::TemplateLibrary::Parse(j, file, &error);
    if (!def) {
        Check(!error.empty());
        spdlog::debug("refused: {}", error);
        return;
    }
    error.clear();
    if (!engine::TemplateLibrary::Validate(*def, file, &error)) {
        Check(!error.empty());
        spdlog::debug("refused: {}", error);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    spdlog::set_level(std::getenv("VDD_FUZZ_LOG") ? spdlog::level::debug : spdlog::level::off);
    const char* env = std::getenv("VDD_ASSET_DIR");
    engine::Assets::SetRoot(env && *env ? env : buildinfo::kSourceAssetDir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false, true);
    if (j.is_discarded()) return 0;
    auto runtime = std::make_unique<engine::Runtime>();
    try {
        if (data[0] % 2 == 0) {
            Build(j, "fuzz/template.json");
        } else if (j.is_object() && j.contains("objects") && j["objects"].is_array()) {
            for (const auto& o : j["objects"]) Build(o, "fuzz/scene.json");
        }
    } catch (...) {
        std::abort();  // content errors are reported, never thrown
    }
    return 0;
}
