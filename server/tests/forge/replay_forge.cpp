// Makes forged replays from a real one for the score-check tests: a touch moved, another build named,
// a game that never ends. Usage: replay_forge touch|build|endless IN OUT
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "dev/ReplayFile.hpp"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: replay_forge touch|build|endless IN OUT\n");
        return 2;
    }
    const std::string kind = argv[1];
    std::ifstream in(argv[2], std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    replay::Replay r;
    if (replay::Decode(bytes, r) != replay::LoadError::None) {
        std::fprintf(stderr, "%s is not a replay\n", argv[2]);
        return 1;
    }
    if (kind == "touch") {
        // The fifth touch of the game, from press to release, lands a quarter of the view aside.
        int touch = 0;
        bool moved = false;
        for (auto& e : r.events) {
            if (e.kind != replay::EventKind::Touch) continue;
            if (e.phase == 0) ++touch;
            if (touch != 5) continue;
            const float quarter = static_cast<float>(r.viewWidth) / 4;
            e.x += e.x > static_cast<float>(r.viewWidth) / 2 ? -quarter : quarter;
            moved = true;
        }
        if (!moved) return 1;
    } else if (kind == "build") {
        r.buildId = "0.0.1+000000000000-gcc1-Release";
    } else if (kind == "endless") {
        // No touch after the first second, and a claimed length of four hours.
        std::erase_if(r.events, [](const replay::Event& e) { return e.frame > 60; });
        r.result.frames = replay::Replay::kMaxFrames;
        r.hashes.resize((r.result.frames - 1) / r.hashInterval + 1, r.hashes.empty() ? 0 : r.hashes.back());
    } else {
        return 2;
    }
    return replay::Save(r, argv[3]) ? 0 : 1;
}
