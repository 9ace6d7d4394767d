// The key-value preference store: strings and integers by key, the game's only persistent storage.
//
// Rules:
// - A key holds either a string or an integer. Reading a key as the other kind answers "absent"
//   (the caller's default), never garbage.
// - Every Set/Delete is durable once it returns true in the sense of the implementation: the desktop
//   store commits each write (or each batch) atomically, so a killed process leaves each key with its
//   old or its new value. Flush() makes committed writes reach the disk (a full checkpoint).
// - BeginBatch()/CommitBatch() group writes into one transaction; batches do not nest (a nested Begin
//   only counts, the outermost Commit commits).
// - Failures answer false and are logged by the implementation; they never throw.
// - Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct StoreCondition {
    // The file could not be opened as a store: it was moved to `keptAt` and the rows that could be
    // read were carried into a new store.
    bool recovered = false;
    std::string keptAt;
    // The folder or the disk takes no writes: what was stored reads, changes are refused (the store
    // tries again on later writes and leaves this state by itself when it can write).
    bool readOnly = false;
};

class IPreferenceStore {
public:
    virtual ~IPreferenceStore() = default;

    virtual std::optional<std::string> GetString(std::string_view key) = 0;
    virtual std::optional<int32_t> GetInt(std::string_view key) = 0;
    virtual bool SetString(std::string_view key, std::string_view value) = 0;
    virtual bool SetInt(std::string_view key, int32_t value) = 0;
    virtual bool HasKey(std::string_view key) = 0;
    virtual bool DeleteKey(std::string_view key) = 0;
    virtual bool DeleteAll() = 0;
    virtual bool Flush() = 0;
    virtual void BeginBatch() = 0;
    virtual bool CommitBatch() = 0;

    // True when writes reach persistent storage (false for the in-memory fallback).
    virtual bool IsPersistent() const = 0;

    // How the store stands, for telling the player; the in-memory store answers the default.
    virtual StoreCondition Condition() const { return {}; }

    std::string GetString(std::string_view key, std::string_view fallback) {
        auto v = GetString(key);
        return v ? *v : std::string(fallback);
    }
    int32_t GetInt(std::string_view key, int32_t fallback) {
        auto v = GetInt(key);
        return v ? *v : fallback;
    }
};

// Opens the SQLite store at `path` (WAL mode). Keys ending in ".bac" (the backup copies) live in a
// second file beside it (`path` with "-backup" before its extension), so no damaged page or file takes
// a key and its backup together; a store that still holds backups in its main file has them moved on
// opening. The write-ahead logs are kept small (truncating checkpoints, a journal size limit). Answers
// none when the file cannot be opened or created or is damaged; the file is then left as it is.
std::unique_ptr<IPreferenceStore> OpenSqlitePreferenceStore(const std::string& path);

// The player's store at `path`, opened whatever state the file is in:
// - damaged (not a store, truncated, failing its integrity check): the file is moved aside to
//   `path` + ".damaged-YYYYMMDD-HHMMSS", every row that still reads (each table walked from both
//   ends, so rows on both sides of a bad page come back) is carried into a new store, and the
//   condition says `recovered` and where the old file is;
// - in a folder or on a disk that takes no writes: opened read-only (`readOnly`); a refused write
//   tries to open it for writing again, a second after the first try, then waiting twice as long
//   after each that fails (at most 32 s);
// none only when nothing at `path` can even be read or created (the caller then plays on in memory).
std::unique_ptr<IPreferenceStore> OpenPlayerPreferenceStore(const std::string& path);

// Where the backups of the store at `path` live.
std::string BackupStorePath(const std::string& path);

// A store that lives in memory only: for tests, and for running on when the data directory is unusable.
std::unique_ptr<IPreferenceStore> MakeMemoryPreferenceStore();

}  // namespace platform
