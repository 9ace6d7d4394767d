/*
 * Exercises preference stores through IPreferenceStore: one parameterised suite runs the same
 * checks on the SQLite store and the in-memory one, and separate tests cover what belongs to just
 * one of them. Contract tests get a newly opened store from the fixture, write through the setters
 * and read back through the getters. The SQLite tests open the database again, through a second
 * handle, after a close or from a copied file, to see what reached the disk. Batches recur
 * throughout: begins and commits must pair up, and the outermost commit is the one that publishes
 * the writes.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "platform/PreferenceStore.hpp"
#include "platform/TestSupport.hpp"

namespace platform {
namespace {

using testing::LogCapture;
using testing::TempDir;

// The rules every store keeps, run against both implementations.
struct StoreKind {
    // Becomes the last part of the generated test name, so it must be unique among the kinds and
    // hold nothing gtest forbids in a name.
    const char* name;
    // Gets the directory so that a file-backed store can place its file there; the memory kind
    // ignores it.
    std::function<std::unique_ptr<IPreferenceStore>(const TempDir&)> open;
};

// gtest finds this by argument-dependent lookup, so it must stay in StoreKind's namespace;
// failures then show the name instead of raw bytes.
void PrintTo(const StoreKind& kind, std::ostream* out) {
    *out << kind.name;
}

// gtest builds a new fixture for each pairing of test and kind, so no test sees keys left by
// another.
class PreferenceStoreContract : public ::testing::TestWithParam<StoreKind> {
protected:
    // A fatal failure here makes gtest skip the test body, which is why the tests dereference
    // m_store without checking it.
    void SetUp() override {
        m_store = GetParam().open(m_dir);
        ASSERT_NE(m_store, nullptr);
    }

    // Declared before m_store and therefore destroyed after it: the store closes while its
    // directory object still exists.
    TempDir m_dir;
    std::unique_ptr<IPreferenceStore> m_store;
};

TEST_P(PreferenceStoreContract, StringsRoundTripByteForByte) {
    struct Case {
        std::string key, value;
    };
    // The pair with embedded nulls gives explicit lengths, 7 and 4, because building a string from
    // a bare literal would stop at the first null.
    const Case cases[] = {
        {"plain", "value"},
        {"quotes", "it's \"quoted\" and `ticked`"},
        {"sql", "'); DROP TABLE preferences; --"},
        {"'; DELETE FROM preferences; --", "key that looks like SQL"},
        {"empty", ""},
        {"", "value under the empty key"},
        {"최고점수", "유니코드 값 🍉"},
        {"ハイスコア", "日本語"},
        {std::string("nul\0key", 7), std::string("a\0b\0", 4)},
        {"long", std::string(200000, 'x')},
    };
    // All writes finish before the first read, so a key that overwrote another one would show up
    // in the second loop.
    for (const auto& c : cases) ASSERT_TRUE(m_store->SetString(c.key, c.value)) << c.key;
    for (const auto& c : cases) {
        auto read = m_store->GetString(c.key);
        ASSERT_TRUE(read.has_value()) << c.key;
        EXPECT_EQ(*read, c.value) << c.key;
        EXPECT_TRUE(m_store->HasKey(c.key)) << c.key;
    }
    // A near miss of a stored key is a different key.
    EXPECT_FALSE(m_store->HasKey("nul"));
    EXPECT_FALSE(m_store->HasKey("Plain"));
}

TEST_P(PreferenceStoreContract, IntegersRoundTripAcrossTheWholeRange) {
    const int32_t values[] = {
        0, 1, -1, 42, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
    for (int32_t v : values) {
        std::string key = "int" + std::to_string(v);
        ASSERT_TRUE(m_store->SetInt(key, v));
        // Without a fallback GetInt answers an optional, and an empty one does not equal 0, so a
        // lost value cannot pass for the stored zero.
        EXPECT_EQ(m_store->GetInt(key), v);
    }
}

TEST_P(PreferenceStoreContract, ReadingTheOtherKindAnswersAbsent) {
    // The text is a valid number on purpose: a store that converted between kinds would answer 12
    // here instead of nothing.
    ASSERT_TRUE(m_store->SetString("s", "12"));
    ASSERT_TRUE(m_store->SetInt("i", 12));
    EXPECT_EQ(m_store->GetInt("s"), std::nullopt);
    EXPECT_EQ(m_store->GetString("i"), std::nullopt);
    // The fallback covers a value of the wrong kind just as it covers a missing key.
    EXPECT_EQ(m_store->GetInt("s", -7), -7);
    EXPECT_EQ(m_store->GetString("i", "fallback"), "fallback");
    EXPECT_TRUE(m_store->HasKey("s"));
    EXPECT_TRUE(m_store->HasKey("i"));

    // Rewriting a key as the other kind replaces it completely.
    ASSERT_TRUE(m_store->SetInt("s", 5));
    EXPECT_EQ(m_store->GetInt("s"), 5);
    EXPECT_EQ(m_store->GetString("s"), std::nullopt);
}

TEST_P(PreferenceStoreContract, MissingKeysAnswerTheFallback) {
    EXPECT_EQ(m_store->GetString("nothing"), std::nullopt);
    EXPECT_EQ(m_store->GetInt("nothing"), std::nullopt);
    EXPECT_EQ(m_store->GetString("nothing", "dflt"), "dflt");
    EXPECT_EQ(m_store->GetInt("nothing", 9), 9);
    EXPECT_FALSE(m_store->HasKey("nothing"));
}

TEST_P(PreferenceStoreContract, DeleteRemovesOneKeyAndDeleteAllEveryKey) {
    ASSERT_TRUE(m_store->SetString("a", "1"));
    ASSERT_TRUE(m_store->SetInt("b", 2));
    ASSERT_TRUE(m_store->SetString("c", "3"));

    EXPECT_TRUE(m_store->DeleteKey("a"));
    EXPECT_FALSE(m_store->HasKey("a"));
    EXPECT_TRUE(m_store->HasKey("b"));
    EXPECT_TRUE(m_store->DeleteKey("a")) << "deleting an absent key is not a failure";

    // What is left is one integer and one string, so clearing a single kind would not be enough.
    EXPECT_TRUE(m_store->DeleteAll());
    EXPECT_FALSE(m_store->HasKey("b"));
    EXPECT_FALSE(m_store->HasKey("c"));
    ASSERT_TRUE(m_store->SetInt("b", 3)) << "the store is usable after DeleteAll";
    EXPECT_EQ(m_store->GetInt("b"), 3);
}

TEST_P(PreferenceStoreContract, BatchesCountNestingAndRefuseMisuse) {
    // Created before the first misuse, so the count at the end takes in all three refusals.
    LogCapture log;
    EXPECT_FALSE(m_store->CommitBatch()) << "commit without begin";

    // Two begins give depth 2. The first commit lowers it to 1, where Flush is refused; the second
    // reaches 0, where Flush works and a further commit is refused. With the unmatched commit at
    // the start that makes three error lines.
    m_store->BeginBatch();
    m_store->BeginBatch();
    ASSERT_TRUE(m_store->SetInt("k", 1));
    EXPECT_TRUE(m_store->CommitBatch());
    EXPECT_FALSE(m_store->Flush()) << "still inside the outer batch";
    EXPECT_TRUE(m_store->CommitBatch());
    EXPECT_TRUE(m_store->Flush());
    EXPECT_FALSE(m_store->CommitBatch()) << "every begin was already matched";
    EXPECT_EQ(m_store->GetInt("k"), 1);
    EXPECT_EQ(log.CountAtLeast(spdlog::level::err), 3u) << "one line per misuse";
}

std::string StorePath(const TempDir& dir) {
    return dir / "prefs.db";
}

// The last lambda supplies the suffix, giving names such as
// Platform/PreferenceStoreContract.MissingKeysAnswerTheFallback/Sqlite.
INSTANTIATE_TEST_SUITE_P(
    Platform, PreferenceStoreContract,
    ::testing::Values(StoreKind{"Sqlite",
                                [](const TempDir& d) { return OpenSqlitePreferenceStore(StorePath(d)); }},
                      StoreKind{"Memory", [](const TempDir&) { return MakeMemoryPreferenceStore(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlatformMemoryPreferenceStore, IsNotPersistent) {
    EXPECT_FALSE(MakeMemoryPreferenceStore()->IsPersistent());
}

TEST(PlatformSqlitePreferenceStore, ValuesSurviveClosingAndReopening) {
    TempDir dir;
    {
        // The inner scope destroys this store before the path is opened again, so the later reads
        // must come from the file.
        auto store = OpenSqlitePreferenceStore(StorePath(dir));
        ASSERT_NE(store, nullptr);
        EXPECT_TRUE(store->IsPersistent());
        ASSERT_TRUE(store->SetString("name", "O'Brien"));
        ASSERT_TRUE(store->SetInt("best", 12345));
        ASSERT_TRUE(store->SetInt("gone", 1));
        ASSERT_TRUE(store->DeleteKey("gone"));
    }
    auto store = OpenSqlitePreferenceStore(StorePath(dir));
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetString("name"), "O'Brien");
    EXPECT_EQ(store->GetInt("best"), 12345);
    EXPECT_FALSE(store->HasKey("gone"));
}

TEST(PlatformSqlitePreferenceStore, BatchIsInvisibleToOthersUntilTheOutermostCommit) {
    TempDir dir;
    // Two handles on one file: the reader can see the writer's data only through what has been
    // committed to the database.
    auto writer = OpenSqlitePreferenceStore(StorePath(dir));
    auto reader = OpenSqlitePreferenceStore(StorePath(dir));
    ASSERT_NE(writer, nullptr);
    ASSERT_NE(reader, nullptr);

    writer->BeginBatch();
    ASSERT_TRUE(writer->SetInt("coins", 10));
    writer->BeginBatch();
    ASSERT_TRUE(writer->SetString("item", "sword"));
    // Succeeds but publishes nothing, since it only closes the inner level; both keys must appear
    // together at the outer commit.
    ASSERT_TRUE(writer->CommitBatch());
    EXPECT_FALSE(reader->HasKey("coins"));
    EXPECT_FALSE(reader->HasKey("item"));
    EXPECT_EQ(writer->GetInt("coins"), 10) << "the writer reads its own batch";

    ASSERT_TRUE(writer->CommitBatch());
    EXPECT_EQ(reader->GetInt("coins"), 10);
    EXPECT_EQ(reader->GetString("item"), "sword");
}

TEST(PlatformSqlitePreferenceStore, ClosingWithAnOpenBatchDropsTheWholeBatch) {
    TempDir dir;
    {
        auto store = OpenSqlitePreferenceStore(StorePath(dir));
        ASSERT_NE(store, nullptr);
        // Written outside a batch, so it is committed on its own and is the value the dropped
        // batch must fall back to.
        ASSERT_TRUE(store->SetInt("kept", 1));
        store->BeginBatch();
        ASSERT_TRUE(store->SetInt("kept", 2));
        ASSERT_TRUE(store->SetInt("half", 1));
    }
    auto store = OpenSqlitePreferenceStore(StorePath(dir));
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetInt("kept"), 1);
    EXPECT_FALSE(store->HasKey("half"));
}

TEST(PlatformSqlitePreferenceStore, FlushPutsCommittedWritesIntoTheMainFile) {
    TempDir dir;
    auto store = OpenSqlitePreferenceStore(StorePath(dir));
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(store->SetString("save", "slot-1"));
    // The store stays open during the copy, so Flush itself has to move the data; SQLite's
    // checkpoint on closing cannot help.
    ASSERT_TRUE(store->Flush());

    // The copy has no write-ahead log beside it, so it holds only what the checkpoint wrote.
    std::string copy = dir / "copy.db";
    std::filesystem::copy_file(StorePath(dir), copy);
    auto reopened = OpenSqlitePreferenceStore(copy);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->GetString("save"), "slot-1");
}

// The child writes and is killed without closing anything: committed writes must be there, the
// batch it never committed must not be, even partly.
TEST(PlatformSqlitePreferenceStore, CommittedWritesSurviveAKilledProcess) {
    TempDir dir;
    const std::string path = StorePath(dir);
    // gtest assertions made in the child would not reach the parent, so the child reports through
    // its exit code: 2 for no store, 3 for a refused write, 4 for outliving the kill.
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        auto store = OpenSqlitePreferenceStore(path);
        if (!store) _exit(2);
        // The value steps through 7 on its own, 8 in the committed batch and 9 in the open one, so
        // reading 8 afterwards proves both halves of the rule.
        bool ok = store->SetInt("single", 7);
        store->BeginBatch();
        ok = ok && store->SetString("batched", "yes") && store->SetInt("single", 8);
        ok = ok && store->CommitBatch();
        store->BeginBatch();
        ok = ok && store->SetInt("single", 9) && store->SetString("uncommitted", "no");
        if (!ok) _exit(3);
        // SIGKILL cannot be caught, so no destructor, rollback or close runs in the child.
        kill(getpid(), SIGKILL);
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
    ASSERT_EQ(WTERMSIG(status), SIGKILL);

    auto store = OpenSqlitePreferenceStore(path);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetInt("single"), 8);
    EXPECT_EQ(store->GetString("batched"), "yes");
    EXPECT_FALSE(store->HasKey("uncommitted"));
}

TEST(PlatformSqlitePreferenceStore, UnusableFilesAnswerNoStoreWithALogLine) {
    TempDir dir;
    testing::WriteFile(dir / "text.db", std::string(4096, 'g'));
    // A valid header over garbage: SQLite only notices when it reads the schema.
    testing::WriteFile(dir / "header.db", std::string("SQLite format 3\0", 16) + std::string(8192, '\x5a'));
    std::filesystem::create_directories(dir / "folder.db");

    struct Case {
        const char* name;
        std::string path;
    };
    const Case cases[] = {
        {"text file", dir / "text.db"},
        {"damaged database", dir / "header.db"},
        {"folder", dir / "folder.db"},
        {"missing parent folder", dir / "no/such/prefs.db"},
        {"empty path", ""},
    };
    for (const auto& c : cases) {
        // A new capture for each case, so a line logged for one path cannot satisfy the next.
        LogCapture log;
        EXPECT_EQ(OpenSqlitePreferenceStore(c.path), nullptr) << c.name;
        EXPECT_GE(log.CountAtLeast(spdlog::level::err), 1u) << c.name;
    }
    EXPECT_EQ(testing::ReadFile(dir / "text.db"), std::string(4096, 'g'))
        << "a foreign file is left as it was";
}

TEST(PlatformSqlitePreferenceStore, AnEmptyFileBecomesAStore) {
    TempDir dir;
    // SQLite takes a zero-length file as a new database, unlike the text file that has to be
    // refused.
    testing::WriteFile(StorePath(dir), "");
    auto store = OpenSqlitePreferenceStore(StorePath(dir));
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(store->SetInt("k", 1));
}

}  // namespace
}  // namespace platform
