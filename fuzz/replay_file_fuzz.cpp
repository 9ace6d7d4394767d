// libFuzzer target: the replay file reader, which reads files and score proofs from outside.
// An input that begins with the file signature is read as a whole file. Any other input is taken as
// a body and wrapped in a correct header, compressed stream and checksum first, so that mutations
// reach the body's checks instead of stopping at the checksum.
//
// Crashes, sanitizer reports and these checks are failures:
// - the reader answers and never throws;
// - a replay it accepts writes back to bytes that read as the same replay, and to the same bytes
//   again (writing is a function of the replay alone);
// - a replay it accepts keeps to the bounds the player relies on: events in frame order within the
//   recorded frames, and one hash per hash interval.
//
// Build: cmake --preset fuzz && cmake --build build/fuzz --target fuzz_replay_file
// Run:   ./build/fuzz/fuzz_replay_file -max_len=65536 fuzz/corpus/replay_file/
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "dev/ReplayFile.hpp"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

std::string Wrap(std::string_view body) {
    uLongf size = compressBound(static_cast<uLong>(body.size()));
    std::string packed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(body.data()),
              static_cast<uLong>(body.size()), Z_BEST_SPEED);
    packed.resize(size);
    const auto crc = static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    std::string file = "VDDR";
    auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) file += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    put(replay::Replay::kVersion, 2);
    put(0, 2);
    put(static_cast<uint32_t>(body.size()), 4);
    put(crc, 4);
    return file + packed;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const bool file = input.size() >= 4 && std::memcmp(input.data(), "VDDR", 4) == 0;
    const std::string bytes = file ? std::string(input) : Wrap(input);

    replay::Replay r;
    std::string detail;
    if (replay::Decode(bytes, r, &detail) != replay::LoadError::None) return 0;

    uint32_t last = 0;
    for (const replay::Event& e : r.events) {
        Check(e.frame >= last && e.frame <= r.result.frames);
        last = e.frame;
    }
    Check(r.hashInterval > 0 && r.hashes.size() == (r.result.frames - 1) / r.hashInterval + 1);

    const std::string again = replay::Encode(r);
    replay::Replay back;
    Check(replay::Decode(again, back) == replay::LoadError::None);
    Check(back == r);
    Check(replay::Encode(back) == again);
    return 0;
}
