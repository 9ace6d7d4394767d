// vexa-verifier: takes score checks off the queue, replays each in a limited child process with the
// game's own simulation, and decides them (ScoreCheck.hpp has the board rules, README the design).
#include <openssl/sha.h>
#include <spdlog/spdlog.h>
#include <unistd.h>
#include <CLI/CLI.hpp>

#include <atomic>
#include <chrono>
#include <csignal>
#include <sstream>
#include <thread>

#include "Config.hpp"
#include "LimitedChild.hpp"
#include "RedisStore.hpp"
#include "ScoreCheck.hpp"
#include "SqliteStore.hpp"
#include "Wire.hpp"
#include "dev/Replay.hpp"
#include "dev/ReplayVerify.hpp"

namespace {

// Set by the signal handler and read at the head of main's loop, so a stop request takes effect
// between checks and not in the middle of a verdict.
std::atomic<bool> g_stop{false};

// Does nothing but set the flag: logging or allocating in a signal handler could deadlock on a
// lock the interrupted code holds.
void OnStop(int) {
    g_stop = true;
}

// Uses the system clock, not the steady one, because Judge compares the result with a time stored
// in the check.
int64_t NowMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Gives 64 lower-case hex digits. Judge hashes the decoded bytes, so the key depends on the replay
// itself and not on its Base64 text.
std::string Sha256Hex(const std::string& bytes) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned char c : digest) {
        // High half first: byte 0xA7 becomes "a7". The unsigned type keeps both indexes within 0
        // to 15.
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out;
}

std::string ResultText(const replay::Result& r) {
    return "score " + std::to_string(r.score) + ", watermelons " + std::to_string(r.watermelons) +
           ", frames " + std::to_string(r.frames);
}

// The child's answer: "outcome score watermelons merges frames departed" then the detail line.
std::string Serialize(const replay::Verification& v) {
    // The detail goes last because it is free text that may hold spaces or line breaks. A
    // departure of -1 means none, which no uint32_t frame number can be mistaken for.
    std::ostringstream out;
    out << static_cast<int>(v.outcome) << ' ' << v.replayed.score << ' ' << v.replayed.watermelons << ' '
        << v.replayed.merges << ' ' << v.replayed.frames << ' '
        << (v.departedAt ? static_cast<int64_t>(*v.departedAt) : -1) << '\n'
        << v.detail;
    return out.str();
}

// Returns false when a number is missing or the outcome is out of range; v may then be partly
// filled. It does not set v.recorded, which Judge copies from the header.
bool Deserialize(const std::string& text, replay::Verification& v) {
    std::istringstream in(text);
    int outcome = 0;
    int64_t departed = -1;
    if (!(in >> outcome >> v.replayed.score >> v.replayed.watermelons >> v.replayed.merges >>
          v.replayed.frames >> departed))
        return false;
    // Checked before the cast, so the enum only gets a value from 0 to Failed. This relies on
    // Failed staying the last enumerator.
    if (outcome < 0 || outcome > static_cast<int>(replay::Verification::Outcome::Failed)) return false;
    v.outcome = static_cast<replay::Verification::Outcome>(outcome);
    if (departed >= 0) v.departedAt = static_cast<uint32_t>(departed);
    // Skips the line break after the numbers; reading up to a NUL then keeps any further line
    // breaks in the detail. An empty detail is no error.
    in.get();
    std::getline(in, v.detail, '\0');
    return true;
}

// Holds references to the configuration and the store, so both must outlive it. main fills it by
// position: reordering the members means reordering that initializer too.
struct Verifier {
    const vexa::ServerConfig& config;
    vexa::Store& store;
    vexa::ScoreCheckStore& checks;
    vexa::ScoreChecks rules;
    std::string consumer;
    std::string build;
    replay::VerifyOptions options;

    // Decides one check and acknowledges it (a check handed to another build's verifiers throws Forwarded).
    void Process(const vexa::CheckJob& job) {
        const auto check = checks.GetCheck(job.checkId);
        if (!check) {
            spdlog::warn("check {} is gone: acknowledged", job.checkId);
            checks.AckCheck(job);
            return;
        }
        // A check that is delivered again after its verdict is only acknowledged. Judging comes
        // before acknowledging, so an exception from Judge leaves the job on the queue.
        if (check->status == "pending") Judge(job, *check);
        checks.AckCheck(job);
    }

    // Runs the tests from cheap to costly and stops at the first that settles the check. Each
    // normal return follows exactly one Decide; a forwarded check leaves by exception, without a
    // verdict.
    void Judge(const vexa::CheckJob& job, const vexa::Check& check) {
        using vexa::CheckVerdict;
        const auto reject = [&](const std::string& why) { rules.Decide(check, CheckVerdict::Rejected, why); };
        const auto& settings = config.ScoreCheck;
        // Seconds are scaled to milliseconds: a limit of 600 allows an age of 600000 ms, and one
        // more millisecond rejects the check without looking at the replay.
        if (NowMillis() - check.atMillis > settings.MaxPendingSeconds * 1000)
            return reject("not verified within " + std::to_string(settings.MaxPendingSeconds) + " s");
        const auto bytes = vexa::wire::Base64Decode(check.replayBase64);
        if (!bytes) return reject("the replay is not Base64");
        const replay::Verification header = replay::Inspect(*bytes);
        if (header.outcome == replay::Verification::Outcome::Malformed)
            return reject("malformed replay (" + header.detail + ")");
        // Compares the score the file claims with the submitted one, which costs no replaying.
        // Whether the claim is true is settled further down.
        if (header.recorded.score != check.score)
            return reject("the replay is of another game: it ends at score " +
                          std::to_string(header.recorded.score) + ", the submission says " +
                          std::to_string(check.score));
        if (header.outcome == replay::Verification::Outcome::OtherBuild) {
            // A replay of another build can't be judged here. It goes to that build's verifiers if
            // the store knows the build, and otherwise ends as Unverified rather than Rejected.
            if (checks.KnownBuild(header.buildId)) {
                spdlog::info("check {}: build {} goes to its own verifiers", check.id, header.buildId);
                checks.ForwardCheck(job, header.buildId);
                // Leaves Process before its AckCheck, as the job has already been handed on.
                throw Forwarded{};
            }
            rules.Decide(check, CheckVerdict::Unverified,
                         "build " + header.buildId + " is played by no verifier");
            return;
        }
        // The owner is game and user together, such as "vexa-dev/ann". The same player's replay
        // passes again, so a check that is retried after a store error is not rejected for its own
        // earlier claim.
        const std::string owner = check.game + "/" + check.user;
        if (checks.ClaimReplay(Sha256Hex(*bytes), owner) != owner)
            return reject("the replay was already used for another player's score");

        // The limits grow with the recorded game: a long honest game is not cut short.
        const double gameSeconds = header.recorded.frames / 60.0;
        vexa::ChildLimits limits;
        // For example, 36000 frames are 600 s of play. With CpuSeconds 10, CpuSecondsPer100s 5 and
        // WallSeconds 30, that gives 10 + 5 * 6 = 40 s of CPU and 2 * 40 + 30 = 110 s of wall
        // time.
        limits.CpuSeconds = settings.CpuSeconds + settings.CpuSecondsPer100s * gameSeconds / 100;
        limits.MemoryBytes = settings.MemoryMegabytes * 1024 * 1024;
        limits.WallSeconds = 2 * limits.CpuSeconds + settings.WallSeconds;
        spdlog::info("check {}: replaying {} {} score {}", check.id, check.game, check.user, check.score);
        const auto started = std::chrono::steady_clock::now();
        // The child has its own memory, so its log level does not change this process and its
        // result must come back as text. Touching the check at a third of the claim idle time,
        // every 20 s for 60, keeps a long replay from looking abandoned.
        const vexa::ChildOutcome child = vexa::RunLimited(
            [&] {
                spdlog::set_level(spdlog::level::err);
                return Serialize(replay::VerifyHeadless(*bytes, options));
            },
            limits, [&] { checks.TouchCheck(job, consumer); },
            static_cast<double>(config.ScoreCheck.ClaimIdleSeconds) / 3);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        replay::Verification v;
        v.recorded = header.recorded;
        if (!child.Answered) return reject("the replay's player was stopped: " + child.Failure);
        if (!Deserialize(child.Output, v)) return reject("the replay's player gave no answer");
        // Cuts the text to five characters without rounding: 12.345678 becomes "12.34".
        const std::string cost = "; " + std::to_string(child.CpuSeconds).substr(0, 5) + " s CPU, " +
                                 std::to_string(wall).substr(0, 5) + " s wall, " +
                                 std::to_string(child.MaxRssBytes / (1024 * 1024)) + " MB";
        // Played says only that the replay ran to a result; whether that result matches the
        // recorded game is the next test.
        if (v.outcome != replay::Verification::Outcome::Played)
            return reject("the replay could not be played: " + v.detail + cost);
        if (!v.Reproduced())
            return reject(
                "the replay does not reproduce the game: it came to " + ResultText(v.replayed) +
                ", the file says " + ResultText(v.recorded) +
                (v.departedAt ? " (it departs at frame " + std::to_string(*v.departedAt) + ")" : "") + cost);
        rules.Decide(check, CheckVerdict::Verified, "reproduced: " + ResultText(v.replayed) + cost);
    }

    // Thrown as a signal, not an error. It does not derive from std::exception, so main needs its
    // own handler for it.
    struct Forwarded {};
};

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"vexa-verifier: replays submitted games and verifies their scores"};
    std::string db, redis, configPath, assets, name, logLevel = "info";
    bool once = false;
    app.add_option("--config", configPath, "the server's JSON settings (section scoreCheck)")->required();
    app.add_option("--db", db, "SQLite database file of the server");
    app.add_option("--redis", redis, "HOST:PORT of the server's Redis");
    app.add_option("--assets", assets, "the game's asset folder")->required();
    app.add_option("--name", name, "this verifier's consumer name (default host:pid)");
    app.add_option("--log-level", logLevel, "trace, debug, info, warn, error or off")->capture_default_str();
    app.add_flag("--once", once, "stop when no check is waiting");
    CLI11_PARSE(app, argc, argv);
    // True when both are empty and when both are given, so one comparison refuses both mistakes.
    if (db.empty() == redis.empty()) {
        std::fprintf(stderr, "give exactly one of --db and --redis\n");
        return 2;
    }
    spdlog::set_level(spdlog::level::from_str(logLevel));
    // Writing to a closed pipe or connection then returns an error instead of killing the process.
    std::signal(SIGPIPE, SIG_IGN);
    struct sigaction stop {};
    // The flags stay zero, without SA_RESTART, so a signal can interrupt a blocking system call
    // instead of having it restarted.
    stop.sa_handler = OnStop;
    sigaction(SIGTERM, &stop, nullptr);
    sigaction(SIGINT, &stop, nullptr);
    if (name.empty()) {
        // The last byte is kept out of the call and stays zero, so a truncated host name is still
        // terminated.
        char host[256] = {};
        gethostname(host, sizeof host - 1);
        // The process id keeps several verifiers on one host apart as consumers.
        name = std::string(host) + ":" + std::to_string(getpid());
    }
    try {
        const vexa::ServerConfig config = vexa::LoadConfigFile(configPath);
        // No purge thread: the server purges, and this process forks a child per replay.
        std::unique_ptr<vexa::Store> store;
        if (!redis.empty())
            store = vexa::MakeRedisStore(redis);
        else
            store = std::make_unique<vexa::SqliteStore>(db, nullptr, 0);
        vexa::ScoreCheckStore* checks = store->Checks();
        if (!checks) throw vexa::StoreError("this store keeps no score checks");
        Verifier verifier{config,  *store,
                          *checks, vexa::ScoreChecks(config.ScoreCheck, *store, *checks),
                          name,    replay::BuildId(),
                          {}};
        verifier.options.assetDir = assets;
        // Registered before the first check is taken; KnownBuild in Judge is the question this
        // answers for verifiers of other builds.
        checks->RegisterBuild(verifier.build);
        spdlog::info("verifier {} for build {} on {}", name, verifier.build, redis.empty() ? db : redis);
        const int64_t idleMs = config.ScoreCheck.ClaimIdleSeconds * 1000;
        while (!g_stop) {
            std::optional<vexa::CheckJob> job;
            try {
                job = checks->NextCheck(name, verifier.build, idleMs, 1000);
            } catch (const vexa::StoreError& e) {
                // A store failure does not end the process: it waits a second and asks again, even
                // with --once, which stops only on an empty queue.
                spdlog::error("queue: {}", e.what());
                std::this_thread::sleep_for(std::chrono::seconds(1));
                continue;
            }
            if (!job) {
                if (once) break;
                if (!redis.empty()) continue;
                // Keeps an empty SQLite queue from being polled in a busy loop.
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                continue;
            }
            try {
                // Exceptions other than the two caught here reach the outer handler and end the
                // process with code 1, leaving the check unacknowledged.
                verifier.Process(*job);
            } catch (const Verifier::Forwarded&) {
            } catch (const vexa::StoreError& e) {
                // Left unacknowledged: it comes back after the claim idle time.
                spdlog::error("check {}: {}", job->checkId, e.what());
            }
        }
        spdlog::info("verifier {} stopped", name);
        return 0;
    } catch (const std::exception& e) {
        spdlog::error("{}", e.what());
        return 1;
    }
}
