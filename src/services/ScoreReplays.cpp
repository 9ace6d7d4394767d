/*
 * Holds the replay of the last recorded game in memory until it is taken with its score, and keeps
 * replays on disk, one file per id. The two halves share no state: the game calls and Take work on
 * one static Held, while Keep, Read, Forget and Prune work on the folder and do nothing when there
 * is no data path. Keep and Read must agree on the file layout, the replay bytes followed by eight
 * check bytes.
 */
#include "services/ScoreReplays.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/Paths.hpp"
#include "platform/Services.hpp"

namespace {

namespace fs = std::filesystem;

// `score` has meaning only while `bytes` is set; `awaiting` is true from GameBegan until the game
// is reported recorded or unrecorded.
struct Held {
    bool awaiting = false;
    std::optional<std::string> bytes;
    int32_t score = 0;
};
Held& State() {
    static Held held;
    return held;
}

constexpr size_t kCheckBytes = 8;
// Base64 carries three bytes in four characters.
constexpr size_t kMaxReplayBytes = ScoreReplays::MaxFieldBytes / 4 * 3;

// 64-bit FNV-1a, with the multiplication wrapping as unsigned arithmetic does. Changing it would
// make the files already on disk read as damaged.
uint64_t Check(const std::string& bytes) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : bytes) h = (h ^ c) * 0x100000001b3ull;
    return h;
}

// Ids are our own hex request ids; anything else never names a file.
bool SafeId(const std::string& id) {
    return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](char c) {
        // isxdigit is undefined for negative values, which a plain char can hold.
        return std::isxdigit(static_cast<unsigned char>(c));
    });
}

fs::path PathOf(const std::string& id) {
    return fs::path(ScoreReplays::Folder()) / (id + ".vddr");
}

}  // namespace

void ScoreReplays::GameBegan() {
    // Bytes from an earlier game stay held and can still be taken until the new game is reported.
    State().awaiting = true;
}

void ScoreReplays::GameRecorded(std::string bytes, int32_t score) {
    Held& s = State();
    s.awaiting = false;
    s.bytes = std::move(bytes);
    s.score = score;
}

void ScoreReplays::GameUnrecorded() {
    State() = Held{};
}

bool ScoreReplays::Awaiting() {
    return State().awaiting;
}

std::optional<std::string> ScoreReplays::Take(int32_t score) {
    Held& s = State();
    if (!s.bytes || s.score != score) return std::nullopt;
    // The exchange leaves the optional empty, so a replay is handed out once; a call with another
    // score has returned above and left it in place.
    return std::exchange(s.bytes, std::nullopt);
}

bool ScoreReplays::Attachable(const std::string& bytes) {
    // The second test is on the Base64 length, padding included: 10 bytes become (10 + 2) / 3 * 4
    // = 16 characters.
    return bytes.size() >= 4 && bytes.compare(0, 4, "VDDR") == 0 &&
           (bytes.size() + 2) / 3 * 4 <= MaxFieldBytes;
}

std::string ScoreReplays::Folder() {
    if (!platform::HasServices()) return {};
    const std::string& data = platform::Services().paths.data;
    return data.empty() ? std::string() : (fs::path(data) / "score-replays").string();
}

bool ScoreReplays::Keep(const std::string& id, const std::string& bytes) {
    if (Folder().empty() || !SafeId(id) || !Attachable(bytes)) return false;
    std::error_code ec;
    fs::create_directories(Folder(), ec);
    const fs::path path = PathOf(id);
    // Written under another name and renamed when complete, so an interrupted write does not leave
    // a partial file under the final name.
    const fs::path temporary = path.string() + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        const uint64_t check = Check(bytes);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Lowest byte first, whatever the machine's byte order; Read puts them together the same
        // way.
        for (size_t i = 0; i < kCheckBytes; ++i) out.put(static_cast<char>((check >> (8 * i)) & 0xff));
        // Flushing here brings a full disk to light while it can still be handled; the destructor
        // would swallow the error.
        if (!out.flush()) {
            spdlog::warn("Leaderboard: the replay could not be kept in {}", Folder());
            out.close();
            fs::remove(temporary, ec);
            return false;
        }
    }
    fs::rename(temporary, path, ec);
    if (ec) {
        spdlog::warn("Leaderboard: the replay could not be kept: {}", ec.message());
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

std::optional<std::string> ScoreReplays::Read(const std::string& id) {
    if (Folder().empty() || !SafeId(id)) return std::nullopt;
    std::error_code ec;
    const fs::path path = PathOf(id);
    const auto size = fs::file_size(path, ec);
    // The smallest file is 12 bytes, a 4-byte mark and the check; the upper bound is tested before
    // memory of that size is allocated.
    if (ec || size < kCheckBytes + 4 || size > kMaxReplayBytes + kCheckBytes) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::string bytes(static_cast<size_t>(size), '\0');
    if (!in.read(bytes.data(), static_cast<std::streamsize>(size))) return std::nullopt;
    uint64_t stored = 0;
    for (size_t i = 0; i < kCheckBytes; ++i)
        stored |= static_cast<uint64_t>(static_cast<unsigned char>(bytes[size - kCheckBytes + i])) << (8 * i);
    bytes.resize(size - kCheckBytes);
    if (stored != Check(bytes) || !Attachable(bytes)) {
        spdlog::warn("Leaderboard: the kept replay {} is damaged", id);
        return std::nullopt;
    }
    return bytes;
}

void ScoreReplays::Forget(const std::string& id) {
    if (Folder().empty() || !SafeId(id)) return;
    std::error_code ec;
    fs::remove(PathOf(id), ec);
}

void ScoreReplays::Prune(const std::set<std::string>& live) {
    if (Folder().empty()) return;
    std::error_code ec;
    std::vector<std::pair<fs::file_time_type, fs::path>> kept;
    // With `ec` given, a folder that does not exist yields an empty loop instead of an exception.
    for (const auto& entry : fs::directory_iterator(Folder(), ec)) {
        const fs::path& path = entry.path();
        const bool ours = path.extension() == ".vddr" && live.count(path.stem().string());
        if (!ours) {
            // Also clears ".part" files left by an interrupted Keep, as their extension does not
            // match.
            fs::remove(path, ec);
            continue;
        }
        kept.emplace_back(entry.last_write_time(ec), path);
    }
    if (kept.size() <= FolderLimit) return;
    // Pairs sort by write time first, so the oldest come first.
    std::sort(kept.begin(), kept.end());
    // Removes just the surplus: with 12 files and a limit of 10, i takes 0 and 1.
    for (size_t i = 0; i + FolderLimit < kept.size(); ++i) fs::remove(kept[i].second, ec);
}

void ScoreReplays::Reset() {
    // Clears memory only; kept files stay on disk.
    State() = Held{};
}
