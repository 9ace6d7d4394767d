// Replays fuzz corpora without libFuzzer: every fuzz target of the game is linked in under its own
// names, and `fuzz_replay <target> <file or folder>...` feeds each file once to that target's
// LLVMFuzzerTestOneInput, in name order, as libFuzzer does with -runs=0. A crash, sanitizer report or
// failed check ends the process like it would under libFuzzer; an empty corpus is an error too, so
// a target cannot lose its corpus unnoticed.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#define VDD_FUZZ_TARGET(name)                                               \
    extern "C" int vdd_fuzz_##name##_one(const uint8_t* data, size_t size); \
    extern "C" int vdd_fuzz_##name##_init(int* argc, char*** argv);
#include "FuzzTargets.inc"
#undef VDD_FUZZ_TARGET

namespace {

struct Target {
    const char* name;
    int (*one)(const uint8_t*, size_t);
    int (*init)(int*, char***);
};

const Target kTargets[] = {
#define VDD_FUZZ_TARGET(name) {#name, vdd_fuzz_##name##_one, vdd_fuzz_##name##_init},
#include "FuzzTargets.inc"
#undef VDD_FUZZ_TARGET
};

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <target> <file or folder>...\ntargets:", argv[0]);
        for (const Target& t : kTargets) std::fprintf(stderr, " %s", t.name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    const Target* target = nullptr;
    for (const Target& t : kTargets)
        if (std::strcmp(t.name, argv[1]) == 0) target = &t;
    if (!target) {
        std::fprintf(stderr, "no fuzz target '%s'\n", argv[1]);
        return 2;
    }
    std::vector<fs::path> files;
    for (int i = 2; i < argc; ++i) {
        std::error_code ec;
        if (fs::is_directory(argv[i], ec)) {
            for (const auto& entry : fs::recursive_directory_iterator(argv[i], ec))
                if (entry.is_regular_file()) files.push_back(entry.path());
        } else {
            files.emplace_back(argv[i]);
        }
    }
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::fprintf(stderr, "%s: no corpus files\n", target->name);
        return 1;
    }
    target->init(&argc, &argv);
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", file.c_str());
            return 1;
        }
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        target->one(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    std::printf("%s: %zu inputs replayed, 0 failed\n", target->name, files.size());
    return 0;
}
