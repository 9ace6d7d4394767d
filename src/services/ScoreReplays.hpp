// ScoreReplays: the replays that prove submitted best scores. Every game is recorded as it is
// played; a best score goes to the leaderboard with the replay of the game that made it, and the
// replay is kept in the player's data folder until the service has answered that submission, so a
// score the service accepted can always be proven.
//
// Rules:
// - The recorder says when a game's recording begins (GameBegan) and hands over its finished replay
//   (GameRecorded, the file's bytes and the score it came to). One finished replay is held at a time;
//   the next game's replaces it, and a game that is not recorded drops it. Take gives it up once, and
//   only for the score it came to.
// - A kept replay is one file per submission id, "<id>.vddr", under Folder(): the replay's bytes
//   and an 8-byte check of them, written whole (a temporary file renamed) so that a crash leaves no
//   half file. Read answers none for a lost, damaged or oversized file: the score then goes without.
// - The folder is bounded: Prune removes every file of no live submission and keeps at most
//   FolderLimit files, the newest. No data folder: nothing is kept (the replay still goes with the
//   first send and its retry).
// - Bytes are strings; nothing here parses a replay (that is the dev layer's reader). Main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>

class ScoreReplays {
public:
    // The largest replay that is attached, as the Base64 the form carries.
    static constexpr size_t MaxFieldBytes = 512 * 1024;
    static constexpr size_t FolderLimit = 24;

    static void GameBegan();
    static void GameRecorded(std::string bytes, int32_t score);
    // A game began that is not recorded (a continued one): no earlier game's replay may go with its score.
    static void GameUnrecorded();
    // A game is being recorded and its replay has not come yet.
    static bool Awaiting();
    static std::optional<std::string> Take(int32_t score);

    // Whether a replay fits the form field.
    static bool Attachable(const std::string& bytes);

    static std::string Folder();
    static bool Keep(const std::string& id, const std::string& bytes);
    static std::optional<std::string> Read(const std::string& id);
    static void Forget(const std::string& id);
    static void Prune(const std::set<std::string>& live);

    // Forgets the held replay and the recording state (tests).
    static void Reset();
};
