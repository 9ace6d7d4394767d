// libFuzzer target: arbitrary SVG text and atlas settings, as the game reads its art.
//
// The first byte picks the form, the second and third a raster size (1 to 64 pixels a side):
// - even: the rest is one SVG, measured and rasterised at that size;
// - odd: the rest is an atlas folder's settings (atlas.json) and one SVG of it, split at the first
//   NUL byte, written to a scratch asset folder and loaded as an atlas, then unloaded.
// Crashes, sanitizer reports and these checks are failures:
// - a raster has exactly width x height pixels;
// - an atlas never holds a sprite whose size is beyond the texture limit.
//
// Build: cmake --preset fuzz && cmake --build build/fuzz --target fuzz_svg_atlas
// Run:   ./build/fuzz/fuzz_svg_atlas -max_len=8192 fuzz/corpus/svg_atlas/
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Assets.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/SvgRaster.hpp"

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

void Svg(const std::string& text, int w, int h) {
    std::string error;
    engine::render::SvgIntrinsicSize(text, &error);
    if (auto pixels = engine::render::RasteriseSvg(text, w, h, &error))
        Check(pixels->size() == static_cast<size_t>(w) * static_cast<size_t>(h));
}

void Atlas(std::string_view rest) {
    const size_t split = rest.find('\0');
    const std::string_view settings = rest.substr(0, split);
    const std::string_view svg =
        split == std::string_view::npos ? std::string_view() : rest.substr(split + 1);
    const fs::path folder = Scratch() / "art" / "Atlas" / "Fuzz";
    Write(folder / "atlas.json", settings);
    Write(folder / "sprite.svg", svg);
    if (auto atlas = engine::SpriteAtlas::Load("Atlas/Fuzz")) {
        for (const auto& name : atlas->spriteNames()) {
            auto sprite = atlas->GetSprite(name);
            Check(sprite != nullptr);
            const auto size = sprite->pixelSize();
            Check(size.x <= engine::render::kMaxSvgSide && size.y <= engine::render::kMaxSvgSide);
        }
    }
    engine::SpriteAtlas::Unload("Fuzz");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    spdlog::set_level(std::getenv("VDD_FUZZ_LOG") ? spdlog::level::debug : spdlog::level::off);
    Scratch() = fs::temp_directory_path() / ("vdd-fuzz-svg-" + std::to_string(getpid()));
    fs::create_directories(Scratch() / "art" / "Atlas" / "Fuzz");
    engine::Assets::SetRoot(Scratch().string());
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(Scratch(), ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const int w = 1 + data[1] % 64, h = 1 + data[2] % 64;
    const std::string rest(reinterpret_cast<const char*>(data) + 3, size - 3);
    try {
        if (data[0] % 2 == 0)
            Svg(rest, w, h);
        else
            Atlas(rest);
    } catch (...) {
        std::abort();  // art that cannot be read is logged and skipped, never thrown
    }
    return 0;
}
