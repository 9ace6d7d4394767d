// ReplayFile: one recorded game as data, and its file form.
//
// A game replays exactly when the same build starts it from the same seed, settings and frame clock,
// and is fed the same input on the same frames. So a replay holds:
// - the build id (a replay is only meaningful to the build that made it), the game seed, the look
//   (skin, background), whether the bot's items were on, the view size the touches are measured in;
// - the start: the frame phase the game was started in and the runtime's time state at that moment
//   (times, the fixed-step accumulator, the time scale), so fixed steps fall on the same frames;
// - what the game meets besides the touches: the advert network's settings (how long a rewarded
//   advert and an interstitial play, how long a load takes, whether a card closes by itself), which
//   full-screen adverts were loaded and the interstitial pacing clock at the start, and the player's
//   data that play reads (the fruit allowance, the review flags, the test group, the owned items).
//   Adverts run on the game's clock, so with these they show, pay and close on the same frames;
// - the frames: frame 0 is the frame the game started in. Each frame lasts a whole number of ticks of
//   1/tickRate s (1 unless an event says otherwise); events carry the touches, keys, pauses and view
//   changes of a frame;
// - a hash of the game's state every hashInterval frames, to tell where a replay departs;
// - the result: score, watermelons, merges and frames.
//
// File form (all integers little-endian):
//   "VDDR"  u16 version (2)  u16 flags (0)  u32 body length  u32 CRC-32 of the body
//   zlib stream of the body:
//     str buildId  u32 seed  u8 skin  u8 bg  u8 items  u8 startPhase  u16 tickRate  u16 view w  u16 view h
//     f64 time  f64 unscaledTime  f64 fixedTime  f64 accumulator  f32 deltaTime  f32 unscaledDeltaTime
//     f32 timeScale  f32 fixedDeltaTime  u64 frameCount
//     u8 advert provider (0 house, 1 none)  u32 rewarded ms  u32 interstitial ms  u32 load ms  u8 auto close
//     u8 interstitial loaded  u8 rewarded loaded  u8 pacing on  f32 pacing clock
//     i32 fruit allowance  u8 review  u8 game-end review  u8 in-app review  u8 mode  i32 × 3 owned items
//     i32 score  i32 watermelons  i64 merges  u32 frames
//     var eventCount, then per event: var frames since the previous event, u8 kind, payload
//       Touch: u8 finger  u8 phase  f32 x  f32 y  f32 dx  f32 dy     Key: u8 key
//       Ticks: u8 ticks (that frame's length)    Pause / Focus: u8 0|1    View: u16 w  u16 h
//     u16 hashInterval  var hashCount  u64 × hashCount (at the end of frames 0, N, 2N, ... before the last)
//   str is a var length (≤ 64) and bytes; var is an unsigned LEB128 of at most 5 bytes.
// Parsing is strict and bounded, as for any outside input: every length, count, enumeration and
// frame number is checked, the body must decompress to exactly its stated length (≤ 16 MB) and CRC,
// and nothing may follow it. A file of another build parses fine and is refused by the player; a file
// of an older format is refused (it lacks what the game met besides the touches).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace replay {

enum class EventKind : uint8_t { Touch = 0, Key = 1, Ticks = 2, Pause = 3, Focus = 4, View = 5 };
enum class StartPhase : uint8_t { FrameStart = 0, Update = 1 };

struct Event {
    uint32_t frame = 0;
    EventKind kind = EventKind::Touch;
    uint8_t finger = 0, phase = 0;  // Touch; phase is engine::TouchPhase
    float x = 0, y = 0, dx = 0, dy = 0;
    uint8_t value = 0;               // Key (engine::KeyCode), Ticks, Pause, Focus
    uint16_t width = 0, height = 0;  // View

    bool operator==(const Event&) const = default;
};

struct StartTime {
    double time = 0, unscaledTime = 0, fixedTime = 0, accumulator = 0;
    float deltaTime = 0, unscaledDeltaTime = 0, timeScale = 1, fixedDeltaTime = 0.02f;
    uint64_t frameCount = 0;

    bool operator==(const StartTime&) const = default;
};

// The advert network and pacing the game met (see AdManager and the house network).
struct Adverts {
    enum class Provider : uint8_t { House = 0, None = 1 };
    Provider provider = Provider::House;
    uint32_t rewardedMs = 15000, interstitialMs = 5000, loadMs = 500;
    bool autoClose = false;
    bool interstitialLoaded = false, rewardedLoaded = false;
    bool pacingOn = false;
    float pacingClock = 0;

    bool operator==(const Adverts&) const = default;
};

// The player's data that play reads.
struct PlayerData {
    int32_t fruitRefillCount = 0;
    bool review = false, gameEndReview = false, inAppReview = false;
    uint8_t mode = 0;
    int32_t items[3] = {0, 0, 0};  // by ItemType: Rotate, Burst, Change

    bool operator==(const PlayerData&) const = default;
};

struct Result {
    int32_t score = 0;
    int32_t watermelons = 0;
    int64_t merges = 0;
    uint32_t frames = 0;

    bool operator==(const Result&) const = default;
};

struct Replay {
    static constexpr uint16_t kVersion = 2;
    static constexpr size_t kMaxBuildId = 64;
    static constexpr uint32_t kMaxFrames = 60u * 60 * 60 * 4;  // four hours at 60 frames a second
    static constexpr uint16_t kDefaultHashInterval = 60;

    std::string buildId;
    uint32_t seed = 0;
    uint8_t skin = 0, bg = 0;
    bool items = false;
    StartPhase startPhase = StartPhase::FrameStart;
    uint16_t tickRate = 60;
    uint16_t viewWidth = 0, viewHeight = 0;
    StartTime start;
    Adverts adverts;
    PlayerData player;
    Result result;
    std::vector<Event> events;  // in frame order
    uint16_t hashInterval = kDefaultHashInterval;
    std::vector<uint64_t> hashes;

    bool operator==(const Replay&) const = default;
};

enum class LoadError { None, NotReplay, NewerVersion, OlderVersion, Damaged, OtherBuild, Unreadable };
const char* Describe(LoadError error);

std::string Encode(const Replay& replay);
// Fills `out` and answers None, or answers why the bytes are not a replay (`out` is then undefined).
LoadError Decode(std::string_view bytes, Replay& out, std::string* detail = nullptr);

bool Save(const Replay& replay, const std::string& path);
LoadError Load(const std::string& path, Replay& out, std::string* detail = nullptr);

}  // namespace replay
