// The in-memory preference store: the same rules as the SQLite one, nothing reaches the disk.
#include <spdlog/spdlog.h>

#include <map>
#include <memory>
#include <string>
#include <variant>

#include "platform/PreferenceStore.hpp"

namespace platform {
namespace {

// Keeps strings and ints in one map, so a key has one type at a time: SetInt on a key that held a
// string replaces it, and GetString then answers none. Writes take effect at once, inside a batch
// as well; the batch depth only decides whether Flush and CommitBatch succeed.
class MemoryPreferenceStore final : public IPreferenceStore {
public:
    std::optional<std::string> GetString(std::string_view key) override {
        auto it = m_values.find(key);
        if (it == m_values.end()) return std::nullopt;
        if (const auto* text = std::get_if<std::string>(&it->second)) return *text;
        return std::nullopt;
    }

    std::optional<int32_t> GetInt(std::string_view key) override {
        auto it = m_values.find(key);
        if (it == m_values.end()) return std::nullopt;
        // Nothing is converted: "5" stored with SetString reads as none here, although HasKey
        // answers true.
        if (const auto* number = std::get_if<int32_t>(&it->second)) return *number;
        return std::nullopt;
    }

    bool SetString(std::string_view key, std::string_view value) override {
        Put(key, std::string(value));
        return true;
    }

    bool SetInt(std::string_view key, int32_t value) override {
        Put(key, value);
        return true;
    }

    bool HasKey(std::string_view key) override { return m_values.find(key) != m_values.end(); }

    bool DeleteKey(std::string_view key) override {
        auto it = m_values.find(key);
        if (it != m_values.end()) m_values.erase(it);
        // Deleting a key that does not exist counts as success.
        return true;
    }

    bool DeleteAll() override {
        // Only the values go; a batch that is open stays open and still needs its CommitBatch.
        m_values.clear();
        return true;
    }

    bool Flush() override {
        // Same rule as the disk store, so code that flushes inside a batch fails in tests too.
        if (m_batchDepth > 0) {
            spdlog::error("Preferences: Flush called inside a batch; commit the batch first");
            return false;
        }
        return true;
    }

    void BeginBatch() override { ++m_batchDepth; }

    bool CommitBatch() override {
        if (m_batchDepth == 0) {
            spdlog::error("Preferences: CommitBatch without BeginBatch");
            return false;
        }
        // Batches nest: after two BeginBatch calls the first commit takes the depth from 2 to 1,
        // and Flush keeps failing until the second.
        --m_batchDepth;
        return true;
    }

    bool IsPersistent() const override { return false; }

private:
    using Value = std::variant<std::string, int32_t>;

    void Put(std::string_view key, Value value) {
        auto it = m_values.find(key);
        if (it != m_values.end()) {
            it->second = std::move(value);
        } else {
            m_values.emplace(std::string(key), std::move(value));
        }
    }

    // The transparent std::less<> lets find take a string_view without building a std::string for
    // each lookup.
    std::map<std::string, Value, std::less<>> m_values;
    int m_batchDepth = 0;
};

}  // namespace

std::unique_ptr<IPreferenceStore> MakeMemoryPreferenceStore() {
    return std::make_unique<MemoryPreferenceStore>();
}

}  // namespace platform
