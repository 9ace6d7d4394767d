// libFuzzer target: arbitrary deployment settings files, the shipped one and the player's own, split
// at the first NUL byte, read through the three layers and then by every reader the game uses.
//
// Crashes, sanitizer reports and these checks are failures:
// - loading never throws, whatever the files hold;
// - after loading, every setting the game knows is of its kind (a wrong kind never gets through);
// - the readers never throw.
//
// Build: cmake --preset fuzz && cmake --build build/fuzz --target fuzz_deployment
// Run:   ./build/fuzz/fuzz_deployment -max_len=4096 fuzz/corpus/deployment/
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Deployment.hpp"

namespace fs = std::filesystem;

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

fs::path& Scratch() {
    static fs::path dir;
    return dir;
}

void Write(const fs::path& file, std::string_view text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    spdlog::set_level(std::getenv("VDD_FUZZ_LOG") ? spdlog::level::debug : spdlog::level::off);
    Scratch() = fs::temp_directory_path() / ("vdd-fuzz-deployment-" + std::to_string(getpid()));
    fs::create_directories(Scratch() / "assets" / "config");
    fs::create_directories(Scratch() / "config");
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(Scratch(), ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const size_t split = all.find('\0');
    Write(Scratch() / "assets" / "config" / "deployment.json", all.substr(0, split));
    if (split == std::string_view::npos)
        fs::remove(Scratch() / "config" / "deployment.json");
    else
        Write(Scratch() / "config" / "deployment.json", all.substr(split + 1));
    try {
        const auto settings = platform::DeploymentSettings::Load((Scratch() / "assets").string(),
                                                                 (Scratch() / "config").string());
        nlohmann::json values = settings.Values();
        Check(platform::DeploymentSettings::DropWrongKinds(values, "fuzz") == 0);
        for (const auto& known : platform::KnownSettings()) {
            const std::string key(known.key);
            settings.GetString(key, "fb");
            settings.GetInt(key, -1);
            settings.GetBool(key, true);
            settings.Has(key);
        }
        for (const auto& [key, value] : settings.Values().items()) {
            settings.GetString(key);
            settings.GetInt(key);
            settings.GetBool(key);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "thrown: %s\n", e.what());
        std::abort();
    } catch (...) {
        std::abort();
    }
    return 0;
}
