#include "dev/ReplayFile.hpp"

#include <zlib.h>

#include <bit>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

namespace replay {

namespace {

constexpr char kMagic[4] = {'V', 'D', 'D', 'R'};
constexpr size_t kHeaderSize = 16;
constexpr uint32_t kMaxBody = 16u << 20;
constexpr uint32_t kMaxEvents = 8u << 20;
constexpr uint16_t kMaxTickRate = 1000;
constexpr uint8_t kMaxLook = 63;
constexpr uint8_t kMaxTicks = 60;
constexpr uint8_t kTouchPhases = 5;  // engine::TouchPhase
constexpr uint8_t kKeys = 10;        // engine::KeyCode::Count
constexpr uint8_t kMaxFinger = 15;
constexpr uint32_t kMaxAdvertMs = 3600u * 1000;
constexpr int32_t kMaxCount = 1 << 24;
constexpr uint8_t kModes = 4;  // Mode A..D

class Writer {
public:
    void U8(uint8_t v) { m_out.push_back(static_cast<char>(v)); }
    void U16(uint16_t v) { Raw(v); }
    void U32(uint32_t v) { Raw(v); }
    void U64(uint64_t v) { Raw(v); }
    void I32(int32_t v) { Raw(static_cast<uint32_t>(v)); }
    void I64(int64_t v) { Raw(static_cast<uint64_t>(v)); }
    void F32(float v) { Raw(std::bit_cast<uint32_t>(v)); }
    void F64(double v) { Raw(std::bit_cast<uint64_t>(v)); }
    void Var(uint32_t v) {
        while (v >= 0x80) {
            U8(static_cast<uint8_t>(v | 0x80));
            v >>= 7;
        }
        U8(static_cast<uint8_t>(v));
    }
    void Str(const std::string& s) {
        Var(static_cast<uint32_t>(s.size()));
        m_out += s;
    }
    std::string& Out() { return m_out; }

private:
    template <class T>
    void Raw(T v) {
        for (size_t i = 0; i < sizeof(T); ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
    }
    std::string m_out;
};

// Reads stop at the end of the data: a short read sets the failure and answers zeros from then on.
class Reader {
public:
    explicit Reader(std::string_view data) : m_data(data) {}
    uint8_t U8() {
        if (m_pos >= m_data.size()) {
            m_failed = true;
            return 0;
        }
        return static_cast<uint8_t>(m_data[m_pos++]);
    }
    uint16_t U16() { return Raw<uint16_t>(); }
    uint32_t U32() { return Raw<uint32_t>(); }
    uint64_t U64() { return Raw<uint64_t>(); }
    int32_t I32() { return static_cast<int32_t>(Raw<uint32_t>()); }
    int64_t I64() { return static_cast<int64_t>(Raw<uint64_t>()); }
    float F32() { return std::bit_cast<float>(Raw<uint32_t>()); }
    double F64() { return std::bit_cast<double>(Raw<uint64_t>()); }
    uint32_t Var() {
        uint64_t v = 0;
        for (int i = 0; i < 5; ++i) {
            const uint8_t b = U8();
            v |= static_cast<uint64_t>(b & 0x7f) << (7 * i);
            if (!(b & 0x80)) {
                if (v > std::numeric_limits<uint32_t>::max()) m_failed = true;
                return static_cast<uint32_t>(v);
            }
        }
        m_failed = true;
        return 0;
    }
    bool Str(std::string& s, size_t max) {
        const uint32_t n = Var();
        if (m_failed || n > max || n > m_data.size() - m_pos) return Fail();
        s.assign(m_data.substr(m_pos, n));
        m_pos += n;
        return true;
    }
    bool Fail() {
        m_failed = true;
        return false;
    }
    bool failed() const { return m_failed; }
    bool AtEnd() const { return m_pos == m_data.size(); }

private:
    template <class T>
    T Raw() {
        T v = 0;
        for (size_t i = 0; i < sizeof(T); ++i) v |= static_cast<T>(static_cast<T>(U8()) << (8 * i));
        return v;
    }
    std::string_view m_data;
    size_t m_pos = 0;
    bool m_failed = false;
};

bool Finite(double v) {
    return v == v && v != std::numeric_limits<double>::infinity() &&
           v != -std::numeric_limits<double>::infinity();
}

LoadError Damaged(std::string* detail, const char* why) {
    if (detail) *detail = why;
    return LoadError::Damaged;
}

uint32_t Crc(std::string_view body) {
    return static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
}

}  // namespace

const char* Describe(LoadError error) {
    switch (error) {
        case LoadError::None:
            return "a replay";
        case LoadError::NotReplay:
            return "not a replay file";
        case LoadError::NewerVersion:
            return "a replay of a newer format than this build reads";
        case LoadError::OlderVersion:
            return "a replay of an older format, which this build no longer plays";
        case LoadError::Damaged:
            return "a damaged or truncated replay";
        case LoadError::OtherBuild:
            return "a replay of another build";
        case LoadError::Unreadable:
            return "the file cannot be read";
    }
    return "?";
}

std::string Encode(const Replay& r) {
    Writer w;
    w.Str(r.buildId.substr(0, Replay::kMaxBuildId));
    w.U32(r.seed);
    w.U8(r.skin);
    w.U8(r.bg);
    w.U8(r.items ? 1 : 0);
    w.U8(static_cast<uint8_t>(r.startPhase));
    w.U16(r.tickRate);
    w.U16(r.viewWidth);
    w.U16(r.viewHeight);
    w.F64(r.start.time);
    w.F64(r.start.unscaledTime);
    w.F64(r.start.fixedTime);
    w.F64(r.start.accumulator);
    w.F32(r.start.deltaTime);
    w.F32(r.start.unscaledDeltaTime);
    w.F32(r.start.timeScale);
    w.F32(r.start.fixedDeltaTime);
    w.U64(r.start.frameCount);
    const Adverts& a = r.adverts;
    w.U8(static_cast<uint8_t>(a.provider));
    w.U32(a.rewardedMs);
    w.U32(a.interstitialMs);
    w.U32(a.loadMs);
    for (bool b : {a.autoClose, a.interstitialLoaded, a.rewardedLoaded, a.pacingOn}) w.U8(b ? 1 : 0);
    w.F32(a.pacingClock);
    const PlayerData& p = r.player;
    w.I32(p.fruitRefillCount);
    for (bool b : {p.review, p.gameEndReview, p.inAppReview}) w.U8(b ? 1 : 0);
    w.U8(p.mode);
    for (int32_t n : p.items) w.I32(n);
    w.I32(r.result.score);
    w.I32(r.result.watermelons);
    w.I64(r.result.merges);
    w.U32(r.result.frames);
    w.Var(static_cast<uint32_t>(r.events.size()));
    uint32_t frame = 0;
    for (const Event& e : r.events) {
        w.Var(e.frame - frame);
        frame = e.frame;
        w.U8(static_cast<uint8_t>(e.kind));
        switch (e.kind) {
            case EventKind::Touch:
                w.U8(e.finger);
                w.U8(e.phase);
                w.F32(e.x);
                w.F32(e.y);
                w.F32(e.dx);
                w.F32(e.dy);
                break;
            case EventKind::View:
                w.U16(e.width);
                w.U16(e.height);
                break;
            default:
                w.U8(e.value);
                break;
        }
    }
    w.U16(r.hashInterval);
    w.Var(static_cast<uint32_t>(r.hashes.size()));
    for (uint64_t h : r.hashes) w.U64(h);

    const std::string& body = w.Out();
    uLongf packedSize = compressBound(static_cast<uLong>(body.size()));
    std::string packed(packedSize, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
              reinterpret_cast<const Bytef*>(body.data()), static_cast<uLong>(body.size()),
              Z_BEST_COMPRESSION);
    packed.resize(packedSize);

    Writer head;
    for (char c : kMagic) head.U8(static_cast<uint8_t>(c));
    head.U16(Replay::kVersion);
    head.U16(0);
    head.U32(static_cast<uint32_t>(body.size()));
    head.U32(Crc(body));
    return head.Out() + packed;
}

LoadError Decode(std::string_view bytes, Replay& r, std::string* detail) {
    if (bytes.size() < 4 || std::memcmp(bytes.data(), kMagic, 4) != 0) {
        if (detail) *detail = "no replay signature";
        return LoadError::NotReplay;
    }
    if (bytes.size() < kHeaderSize) return Damaged(detail, "the header is cut short");
    Reader head(bytes.substr(4, kHeaderSize - 4));
    const uint16_t version = head.U16();
    const uint16_t flags = head.U16();
    const uint32_t bodySize = head.U32();
    const uint32_t crc = head.U32();
    if (version > Replay::kVersion) {
        if (detail) *detail = "format version " + std::to_string(version);
        return LoadError::NewerVersion;
    }
    if (version == 0 || flags != 0) return Damaged(detail, "unknown version or flags");
    if (version < Replay::kVersion) {
        if (detail) *detail = "format version " + std::to_string(version);
        return LoadError::OlderVersion;
    }
    if (bodySize > kMaxBody) return Damaged(detail, "the stated size is too large");

    // Exactly the stated size, and the stream must end there: no bomb, no trailing bytes.
    std::string body(bodySize, '\0');
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return Damaged(detail, "zlib could not start");
    const std::string_view packed = bytes.substr(kHeaderSize);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    z.avail_in = static_cast<uInt>(packed.size());
    z.next_out = reinterpret_cast<Bytef*>(body.data());
    z.avail_out = bodySize;
    // More output than stated never reaches the end marker: it is refused like a cut stream.
    const int rc = inflate(&z, Z_FINISH);
    const bool exact = rc == Z_STREAM_END && z.total_out == bodySize && z.avail_in == 0;
    inflateEnd(&z);
    if (!exact) return Damaged(detail, "the compressed body is damaged or cut short");
    if (Crc(body) != crc) return Damaged(detail, "the checksum does not match");

    Reader in(body);
    r = Replay{};
    if (!in.Str(r.buildId, Replay::kMaxBuildId)) return Damaged(detail, "bad build id");
    r.seed = in.U32();
    r.skin = in.U8();
    r.bg = in.U8();
    const uint8_t items = in.U8();
    const uint8_t phase = in.U8();
    r.tickRate = in.U16();
    r.viewWidth = in.U16();
    r.viewHeight = in.U16();
    if (r.skin > kMaxLook || r.bg > kMaxLook || items > 1 || phase > 1)
        return Damaged(detail, "bad settings");
    if (r.tickRate == 0 || r.tickRate > kMaxTickRate) return Damaged(detail, "bad tick rate");
    if (r.viewWidth == 0 || r.viewHeight == 0) return Damaged(detail, "bad view size");
    r.items = items == 1;
    r.startPhase = static_cast<StartPhase>(phase);
    r.start.time = in.F64();
    r.start.unscaledTime = in.F64();
    r.start.fixedTime = in.F64();
    r.start.accumulator = in.F64();
    r.start.deltaTime = in.F32();
    r.start.unscaledDeltaTime = in.F32();
    r.start.timeScale = in.F32();
    r.start.fixedDeltaTime = in.F32();
    r.start.frameCount = in.U64();
    const StartTime& s = r.start;
    for (double v : {s.time, s.unscaledTime, s.fixedTime, s.accumulator, double(s.deltaTime),
                     double(s.unscaledDeltaTime), double(s.timeScale), double(s.fixedDeltaTime)})
        if (!Finite(v) || v < 0 || v > 1e9) return Damaged(detail, "bad start time");
    if (!(s.fixedDeltaTime > 0) || s.timeScale > 100) return Damaged(detail, "bad start time");
    {
        Adverts& a = r.adverts;
        const uint8_t provider = in.U8();
        a.rewardedMs = in.U32();
        a.interstitialMs = in.U32();
        a.loadMs = in.U32();
        uint8_t flagBytes[4];
        for (uint8_t& f : flagBytes) f = in.U8();
        a.pacingClock = in.F32();
        if (provider > 1 || a.rewardedMs > kMaxAdvertMs || a.interstitialMs > kMaxAdvertMs ||
            a.loadMs > kMaxAdvertMs || !Finite(a.pacingClock) || a.pacingClock < 0 || a.pacingClock > 1e9f)
            return Damaged(detail, "bad advert settings");
        for (uint8_t f : flagBytes)
            if (f > 1) return Damaged(detail, "bad advert settings");
        a.provider = static_cast<Adverts::Provider>(provider);
        a.autoClose = flagBytes[0] == 1;
        a.interstitialLoaded = flagBytes[1] == 1;
        a.rewardedLoaded = flagBytes[2] == 1;
        a.pacingOn = flagBytes[3] == 1;
    }
    {
        PlayerData& p = r.player;
        p.fruitRefillCount = in.I32();
        uint8_t flagBytes[3];
        for (uint8_t& f : flagBytes) f = in.U8();
        p.mode = in.U8();
        for (int32_t& n : p.items) n = in.I32();
        if (p.fruitRefillCount < 0 || p.fruitRefillCount > kMaxCount || p.mode >= kModes)
            return Damaged(detail, "bad player data");
        for (uint8_t f : flagBytes)
            if (f > 1) return Damaged(detail, "bad player data");
        for (int32_t n : p.items)
            if (n < -kMaxCount || n > kMaxCount) return Damaged(detail, "bad player data");
        p.review = flagBytes[0] == 1;
        p.gameEndReview = flagBytes[1] == 1;
        p.inAppReview = flagBytes[2] == 1;
    }
    r.result.score = in.I32();
    r.result.watermelons = in.I32();
    r.result.merges = in.I64();
    r.result.frames = in.U32();
    if (r.result.frames == 0 || r.result.frames > Replay::kMaxFrames || r.result.merges < 0 ||
        r.result.watermelons < 0)
        return Damaged(detail, "bad result");

    const uint32_t eventCount = in.Var();
    if (in.failed() || eventCount > kMaxEvents || eventCount > body.size())
        return Damaged(detail, "bad event count");
    r.events.reserve(eventCount);
    uint32_t frame = 0;
    for (uint32_t i = 0; i < eventCount; ++i) {
        Event e;
        const uint32_t step = in.Var();
        if (in.failed() || step > r.result.frames - frame)
            return Damaged(detail, "an event lies past the end");
        frame += step;
        e.frame = frame;
        const uint8_t kind = in.U8();
        if (kind > static_cast<uint8_t>(EventKind::View)) return Damaged(detail, "unknown event");
        e.kind = static_cast<EventKind>(kind);
        switch (e.kind) {
            case EventKind::Touch:
                e.finger = in.U8();
                e.phase = in.U8();
                e.x = in.F32();
                e.y = in.F32();
                e.dx = in.F32();
                e.dy = in.F32();
                if (e.finger > kMaxFinger || e.phase >= kTouchPhases) return Damaged(detail, "bad touch");
                for (float v : {e.x, e.y, e.dx, e.dy})
                    if (!Finite(v) || v > 1e6f || v < -1e6f) return Damaged(detail, "bad touch");
                break;
            case EventKind::Key:
                e.value = in.U8();
                if (e.value >= kKeys) return Damaged(detail, "bad key");
                break;
            case EventKind::Ticks:
                e.value = in.U8();
                if (e.value > kMaxTicks) return Damaged(detail, "bad frame length");
                break;
            case EventKind::Pause:
            case EventKind::Focus:
                e.value = in.U8();
                if (e.value > 1) return Damaged(detail, "bad pause or focus");
                break;
            case EventKind::View:
                e.width = in.U16();
                e.height = in.U16();
                if (e.width == 0 || e.height == 0) return Damaged(detail, "bad view size");
                break;
        }
        if (in.failed()) return Damaged(detail, "the events are cut short");
        r.events.push_back(e);
    }
    r.hashInterval = in.U16();
    if (r.hashInterval == 0) return Damaged(detail, "bad hash interval");
    const uint32_t hashCount = in.Var();
    if (in.failed() || hashCount != (r.result.frames - 1) / r.hashInterval + 1)
        return Damaged(detail, "bad hash count");
    r.hashes.reserve(hashCount);
    for (uint32_t i = 0; i < hashCount; ++i) r.hashes.push_back(in.U64());
    if (in.failed()) return Damaged(detail, "the hashes are cut short");
    if (!in.AtEnd()) return Damaged(detail, "bytes follow the replay");
    return LoadError::None;
}

bool Save(const Replay& replay, const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const std::string bytes = Encode(replay);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

LoadError Load(const std::string& path, Replay& out, std::string* detail) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (detail) *detail = path;
        return LoadError::Unreadable;
    }
    // Bounded: a replay is a few KB; anything near the body limit is not one of ours.
    std::string bytes;
    char buffer[16384];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.append(buffer, static_cast<size_t>(in.gcount()));
        if (bytes.size() > kMaxBody) return Damaged(detail, "the file is too large");
    }
    return Decode(bytes, out, detail);
}

}  // namespace replay
