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

    std::string GetString(std::string_view key, std::string_view fallback) {
        auto v = GetString(key);
        return v ? *v : std::string(fallback);
    }
    int32_t GetInt(std::string_view key, int32_t fallback) {
        auto v = GetInt(key);
        return v ? *v : fallback;
    }
};

// Opens the SQLite store at `path` (WAL mode). Answers none when the file cannot be opened or created;
// the caller then falls back to MakeMemoryPreferenceStore() and the game runs on without saving.
std::unique_ptr<IPreferenceStore> OpenSqlitePreferenceStore(const std::string& path);

// A store that lives in memory only: for tests, and for running on when the data directory is unusable.
std::unique_ptr<IPreferenceStore> MakeMemoryPreferenceStore();

}  // namespace platform
