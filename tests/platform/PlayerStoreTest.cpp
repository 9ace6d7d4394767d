// The player's store on disk: backups in a file of their own, an old single-file store moved over,
// damaged files mended from what still reads, short write-ahead logs, a folder that takes no writes
// (and takes them again), a disk that fills up and frees again.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/PreferenceStore.hpp"
#include "platform/TestSupport.hpp"
#include "support/FaultVfs.hpp"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testbed::FaultVfs;
using testing::LogCapture;
using testing::TempDir;

// Gives a text that can be computed again when checking, so no copy has to be kept. For i = 30 the
// length is 300 + 2 = 302 and the letter is 'a' + 4, so "e" 302 times. Length and letter together
// repeat only after 182 values, so neighbouring records never share a text.
std::string Value(int i) {
    return std::string(300 + i % 7, static_cast<char>('a' + i % 26));
}

// A store as the game wrote it before backups had a file of their own: one table, both copies.
void WriteSingleFileStore(const std::string& path, int keys) {
    sqlite3* db = nullptr;
    // A failed ASSERT returns from this helper only, which is why it must return void; the calling
    // test carries on.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(db,
                     "PRAGMA journal_mode=WAL; CREATE TABLE preferences (key TEXT PRIMARY KEY NOT NULL, "
                     "kind INTEGER NOT NULL, text TEXT, num INTEGER) WITHOUT ROWID",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    // Each record goes in twice with the same text, under its plain key and with ".bac" added, so
    // 7 keys make 14 rows in the one table.
    for (int i = 0; i < keys; ++i) {
        for (const std::string key : {"Record" + std::to_string(i), "Record" + std::to_string(i) + ".bac"}) {
            const std::string sql =
                "INSERT INTO preferences VALUES ('" + key + "', 1, '" + Value(i) + "', NULL)";
            ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        }
    }
    // Closing the last connection makes SQLite fold the write-ahead log into the database, so the
    // test starts from one complete file.
    sqlite3_close(db);
}

// Rows under `key` in the file itself, read with SQLite directly.
int RowsIn(const std::string& path, const std::string& where) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    // Stays -1 if the file cannot be opened or the query fails. A missing file or table therefore
    // cannot pass for the zero rows that some checks expect.
    int count = -1;
    const std::string sql = "SELECT count(*) FROM preferences WHERE " + where;
    sqlite3_exec(
        db, sql.c_str(),
        [](void* out, int, char** values, char**) {
            *static_cast<int*>(out) = std::stoi(values[0]);
            return 0;
        },
        &count, nullptr);
    sqlite3_close(db);
    return count;
}

uintmax_t SizeOr0(const std::string& path) {
    // The error_code form does not throw when the file is missing, which is normal for a log. Its
    // return value is then the largest uintmax_t, so the error has to be tested before the size is
    // used.
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    return ec ? 0 : size;
}

TEST(PlatformPlayerStore, BackupsLiveInTheirOwnFileAndAnOldSingleFileStoreMovesOverWithoutLoss) {
    TempDir dir;
    const std::string path = dir / "prefs.sqlite3";
    WriteSingleFileStore(path, 7);
    {
        auto store = OpenPlayerPreferenceStore(path);
        ASSERT_NE(store, nullptr);
        // Moving an old store over is ordinary work and must not be reported as mending damage.
        EXPECT_FALSE(store->Condition().recovered);
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(store->GetString("Record" + std::to_string(i)), Value(i)) << i;
            EXPECT_EQ(store->GetString("Record" + std::to_string(i) + ".bac"), Value(i)) << i;
        }
        ASSERT_TRUE(store->SetString("New.bac", "b"));
        ASSERT_TRUE(store->SetString("New", "p"));
        ASSERT_TRUE(store->Flush());
    }
    EXPECT_EQ(RowsIn(path, "key LIKE '%.bac'"), 0) << "no backup copy is left beside its primary";
    // The condition "1" matches every row: the 7 old primaries and "New" make 8. The backup file
    // likewise holds the 7 old copies and "New.bac".
    EXPECT_EQ(RowsIn(path, "1"), 8);
    EXPECT_EQ(RowsIn(BackupStorePath(path), "key LIKE '%.bac'"), 8);
    EXPECT_EQ(RowsIn(BackupStorePath(path), "key NOT LIKE '%.bac'"), 0);
}

// Damaged in the ways a file gets damaged: the store opens all the same, the old file is kept aside
// with a time stamp, and what still reads is carried over.
TEST(PlatformPlayerStore, ADamagedFileIsKeptAsideAndWhatReadsIsCarriedIntoANewStore) {
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> damage;
        bool someRowsRead;  // else as many as the damage spared, perhaps none
    };
    // For a file of 21 pages, 86,016 bytes, the truncation keeps 28,672 + 100 bytes: seven whole
    // pages and a torn eighth. In these first two rows nothing is promised about how many records
    // survive, only that the store opens and that whatever it returns is right.
    const Case cases[] = {
        {"random bytes",
         [](const std::string& path) {
             std::string noise(20000, '\0');
             // A fixed seed gives the same noise on every run, so a failure can be repeated. The
             // unsigned arithmetic wraps by definition, and the top byte of each step is used.
             uint32_t x = 12345;
             for (char& c : noise) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
             testing::WriteFile(path, noise);
         },
         false},
        {"truncated to a third",
         [](const std::string& path) { fs::resize_file(path, fs::file_size(path) / 3 / 4096 * 4096 + 100); },
         false},
        {"a page of zeros in the middle",
         [](const std::string& path) {
             // Opening for both reading and writing keeps the existing content; opening for
             // writing alone would empty the file.
             std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
             // The integer divisions round the middle down to the start of a page, so exactly one
             // page is wiped. With 86,016 bytes the half is 43,008, which gives page 10 and offset
             // 40,960.
             f.seekp(static_cast<std::streamoff>(fs::file_size(path) / 2 / 4096 * 4096));
             f << std::string(4096, '\0');
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir / "prefs.sqlite3";
        {
            auto store = OpenSqlitePreferenceStore(path);
            ASSERT_NE(store, nullptr);
            store->BeginBatch();
            // No key ends in ".bac", so all the rows lie in the file that is about to be damaged.
            // The store is flushed and closed before that happens.
            for (int i = 0; i < 200; ++i) store->SetString("k" + std::to_string(1000 + i), Value(i));
            ASSERT_TRUE(store->CommitBatch());
            ASSERT_TRUE(store->Flush());
        }
        c.damage(path);
        // Taken after the damage, since the copy set aside must match the damaged file byte for
        // byte.
        const std::string damaged = testing::ReadFile(path);

        LogCapture log;
        auto store = OpenPlayerPreferenceStore(path);
        ASSERT_NE(store, nullptr);
        const StoreCondition condition = store->Condition();
        ASSERT_TRUE(condition.recovered);
        EXPECT_FALSE(condition.readOnly);
        EXPECT_NE(condition.keptAt.find(path + ".damaged-"), std::string::npos) << condition.keptAt;
        EXPECT_EQ(testing::ReadFile(condition.keptAt), damaged) << "the damaged file is kept as it was";
        EXPECT_NE(log.All().find(condition.keptAt), std::string::npos) << "the log names where it is";

        int readable = 0;
        // A lost record is tolerated, a wrong one is not: whatever the new store returns must
        // equal the text first written.
        for (int i = 0; i < 200; ++i)
            if (auto v = store->GetString("k" + std::to_string(1000 + i))) {
                EXPECT_EQ(*v, Value(i)) << i;
                ++readable;
            }
        // A page of 4096 bytes holds at most 13 texts of 300 or more characters, so one wiped page
        // should leave far more than half of the 200 records.
        if (c.someRowsRead) EXPECT_GT(readable, 100);
        ASSERT_TRUE(store->SetString("after", "mended"));
        // Closed first, so that the second opening judges the files on disk and not a store still
        // in use.
        store.reset();
        auto again = OpenPlayerPreferenceStore(path);
        ASSERT_NE(again, nullptr);
        EXPECT_FALSE(again->Condition().recovered) << "the mended store opens as it is";
        EXPECT_EQ(again->GetString("after"), "mended");
    }
}

// Twelve games' worth of cadence writes on a small volume: the logs never grow past a few pages
// beside data of the same order, and a flush leaves them empty.
TEST(PlatformPlayerStore, WriteAheadLogsStayWithinASmallMultipleOfTheData) {
    TempDir dir;
    const std::string path = dir / "prefs.sqlite3";
    auto store = OpenPlayerPreferenceStore(path);
    ASSERT_NE(store, nullptr);
    uintmax_t largestLog = 0;
    for (int write = 0; write < 12 * 600; ++write) {
        store->BeginBatch();
        // Every fifth write goes to a backup key, so both files and both logs are exercised. The 7
        // records and their backups are overwritten again and again, so the data stays small while
        // the writes add up to 7200.
        const int record = write % 7;
        const bool backup = write % 5 == 0;
        store->SetString("Record" + std::to_string(record) + (backup ? ".bac" : ""),
                         Value(write) + Value(write));
        ASSERT_TRUE(store->CommitBatch());
        // Measured after every commit, because a look at the end alone would miss a peak that a
        // later checkpoint had cut back.
        largestLog = std::max({largestLog, SizeOr0(path + "-wal"), SizeOr0(BackupStorePath(path) + "-wal")});
    }
    const uintmax_t data = SizeOr0(path) + SizeOr0(BackupStorePath(path));
    RecordProperty("largest_log_bytes", std::to_string(largestLog));
    RecordProperty("data_bytes", std::to_string(data));
    // The limit is 86,016 bytes. Twenty logged pages with SQLite's 24-byte frame headers and
    // 32-byte file header take 82,432, so the extra page leaves room for those headers.
    EXPECT_LE(largestLog, 20u * 4096 + 4096) << "data " << data;
    ASSERT_TRUE(store->Flush());
    // A log that was removed passes as well as one cut to zero length, since SizeOr0 reports 0 for
    // both.
    EXPECT_EQ(SizeOr0(path + "-wal"), 0u);
    EXPECT_EQ(SizeOr0(BackupStorePath(path) + "-wal"), 0u);
}

TEST(PlatformPlayerStore, AReadOnlyFolderIsReadAndTakesWritesAgainOnceItCan) {
    // Comes before any store is opened, because a SQLite connection settles on its VFS when it is
    // opened.
    FaultVfs::Install();
    TempDir dir;
    const std::string path = dir / "prefs.sqlite3";
    {
        auto store = OpenSqlitePreferenceStore(path);
        ASSERT_NE(store, nullptr);
        ASSERT_TRUE(store->SetInt("coins", 40));
        ASSERT_TRUE(store->SetInt("coins.bac", 40));
    }
    // Declared outside the fault's scope so that the same store object outlives the fault; the
    // test is about it recovering without being opened anew by the caller.
    std::unique_ptr<IPreferenceStore> store;
    {
        FaultVfs::ScopedFault readOnly(FaultVfs::ReadOnly);
        store = OpenPlayerPreferenceStore(path);
        ASSERT_NE(store, nullptr);
        EXPECT_TRUE(store->Condition().readOnly);
        EXPECT_EQ(store->GetInt("coins"), 40);
        EXPECT_EQ(store->GetInt("coins.bac"), 40);
        EXPECT_FALSE(store->SetInt("coins", 41));
        // A batch must not hide the refusal: both the write inside it and the commit report
        // failure.
        store->BeginBatch();
        EXPECT_FALSE(store->SetInt("coins", 42));
        EXPECT_FALSE(store->CommitBatch());
    }
    // The refused write above tried once; the next try waits two seconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    EXPECT_TRUE(store->SetInt("coins", 43)) << "writable again: the store reopens by itself";
    EXPECT_FALSE(store->Condition().readOnly);
    store.reset();
    // Read through a new store after the old one is closed, which shows that 43 reached the disk
    // and that the refused 41 and 42 did not.
    EXPECT_EQ(OpenSqlitePreferenceStore(path)->GetInt("coins"), 43);
}

// The same with a real read-only folder, where the system enforces it (not for root).
TEST(PlatformPlayerStore, AFolderWithoutWritePermissionIsReadOnly) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    TempDir dir;
    const std::string path = dir / "prefs.sqlite3";
    {
        auto store = OpenSqlitePreferenceStore(path);
        ASSERT_NE(store, nullptr);
        ASSERT_TRUE(store->SetInt("coins", 40));
    }
    // The database file keeps its own permissions; only the folder loses write access. SQLite
    // needs to create its journal or log files beside the database, so this alone is enough to
    // stop writes.
    fs::permissions(dir.Path(), fs::perms::owner_read | fs::perms::owner_exec);
    auto store = OpenPlayerPreferenceStore(path);
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(store->Condition().readOnly);
    EXPECT_EQ(store->GetInt("coins"), 40);
    EXPECT_FALSE(store->SetInt("coins", 41));
}

TEST(PlatformPlayerStore, ADiskFullAtStartOrLaterRefusesWritesUntilThereIsRoomAgain) {
    FaultVfs::Install();
    TempDir dir;
    const std::string path = dir / "prefs.sqlite3";
    {
        // A new folder on a full disk: nothing to read, nothing written, the store waits for room.
        FaultVfs::ScopedFault full(FaultVfs::Full);
        auto store = OpenPlayerPreferenceStore(path);
        ASSERT_NE(store, nullptr);
        EXPECT_TRUE(store->Condition().readOnly);
        EXPECT_FALSE(store->SetInt("coins", 1));
    }
    auto store = OpenPlayerPreferenceStore(path);
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(store->SetInt("coins", 2));
    {
        FaultVfs::ScopedFault full(FaultVfs::Full);
        // The batch covers a primary and its backup, which live in separate files. The results of
        // the two sets are not checked, as the commit is what decides, and after it fails the old
        // value 2 must still be read.
        store->BeginBatch();
        store->SetInt("coins", 3);
        store->SetInt("coins.bac", 3);
        EXPECT_FALSE(store->CommitBatch());
        EXPECT_EQ(store->GetInt("coins"), 2) << "the failed batch left nothing half-way";
    }
    // Unlike the read-only case there is no waiting time here: the same store takes the next batch
    // as soon as the fault is gone.
    store->BeginBatch();
    store->SetInt("coins", 4);
    store->SetInt("coins.bac", 4);
    EXPECT_TRUE(store->CommitBatch()) << "room again: the next write goes through";
    store.reset();
    // Both keys are read back from disk, so neither half of the batch may be missing.
    auto reopened = OpenSqlitePreferenceStore(path);
    EXPECT_EQ(reopened->GetInt("coins"), 4);
    EXPECT_EQ(reopened->GetInt("coins.bac"), 4);
}

}  // namespace
}  // namespace platform
