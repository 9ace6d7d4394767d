// The Redis store against a redis-server of the test's own: the board rules every store keeps, and what
// only Redis can get wrong (key expiry, Lua number printing, reconnecting, the append-only file).
#include <gtest/gtest.h>
#include <hiredis/hiredis.h>
#include <unistd.h>

#include <atomic>
#include <ctime>
#include <filesystem>
#include <thread>

#include "RedisProcess.hpp"
#include "RedisStore.hpp"

namespace vexa {
namespace {

using test::RedisProcess;

class RedisStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!RedisProcess::Available()) GTEST_SKIP() << "redis-server is not installed";
        m_dir = std::filesystem::temp_directory_path() /
                ("vx-redis-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        m_redis = std::make_unique<RedisProcess>(m_dir.string());
        m_store = std::make_unique<RedisStore>("127.0.0.1", m_redis->Port(), 4);
    }
    void TearDown() override {
        m_store.reset();
        m_redis.reset();
        if (!m_dir.empty()) std::filesystem::remove_all(m_dir);
    }

    // A raw command, for what the store does not show (key expiry).
    long long RawInt(const std::string& command, const std::string& key) {
        redisContext* c = redisConnect("127.0.0.1", m_redis->Port());
        auto* reply =
            static_cast<redisReply*>(redisCommand(c, "%s %b", command.c_str(), key.data(), key.size()));
        const long long value = reply && reply->type == REDIS_REPLY_INTEGER ? reply->integer : -99;
        if (reply) freeReplyObject(reply);
        redisFree(c);
        return value;
    }

    std::filesystem::path m_dir;
    std::unique_ptr<RedisProcess> m_redis;
    std::unique_ptr<RedisStore> m_store;
};

struct Sub {
    const char* user;
    int64_t score;
    int64_t at;
};

const BoardId kDaily{"vexa-dev:daily:All:20261225", 0};
const BoardId kTotal{"vexa-dev:total:Score", 0};

TEST_F(RedisStoreTest, BestScoresRankWithEarlierTimeWinningTies) {
    // alice is passed by bob, lowers herself (ignored), then equals carol later than carol did:
    // carol ranks above her.
    const Sub subs[] = {{"alice", 500, 1000}, {"bob", 700, 2000},  {"alice", 300, 3000}, {"carol", 600, 3500},
                        {"alice", 600, 4000}, {"dave", 600, 4000}, {"erin", 0, 100}};
    for (const Sub& s : subs) m_store->SubmitBest(kDaily, s.user, s.score, s.at);
    // dave and alice share the millisecond too: the user key decides, the smaller key first.
    const struct {
        const char* user;
        int64_t rank, score;
    } expected[] = {{"bob", 1, 700}, {"carol", 2, 600}, {"alice", 3, 600}, {"dave", 4, 600}, {"erin", 5, 0}};
    const auto top = m_store->Top(kDaily, 10, "vexa-dev");
    ASSERT_EQ(top.size(), std::size(expected));
    for (size_t i = 0; i < top.size(); ++i) {
        SCOPED_TRACE(expected[i].user);
        EXPECT_EQ(top[i].userKey, expected[i].user);
        EXPECT_EQ(top[i].rank, expected[i].rank);
        EXPECT_EQ(top[i].score, expected[i].score);
        const Standing s = m_store->StandingOf(kDaily, expected[i].user);
        EXPECT_EQ(s.rank, expected[i].rank);
        EXPECT_EQ(s.score, expected[i].score);
        EXPECT_EQ(s.playerCount, 5);
    }
    // A lower score answers the kept best; an equal one keeps the first time.
    const Standing lower = m_store->SubmitBest(kDaily, "bob", 10, 9000);
    EXPECT_EQ(lower.score, 700);
    EXPECT_EQ(lower.rank, 1);
    EXPECT_EQ(m_store->SubmitBest(kDaily, "carol", 600, 9000).rank, 2);
    const Standing absent = m_store->StandingOf(kDaily, "zed");
    EXPECT_EQ(absent.rank, 0);
    EXPECT_EQ(absent.score, 0);
    EXPECT_EQ(absent.playerCount, 5);
    EXPECT_EQ(m_store->Top(kDaily, 2, "vexa-dev").size(), 2u);
    EXPECT_TRUE(m_store->Top(kDaily, 0, "vexa-dev").empty());
    EXPECT_TRUE(m_store->Top(BoardId{"vexa-dev:daily:All:19990101", 0}, 10, "vexa-dev").empty());
}

TEST_F(RedisStoreTest, TotalsAddOncePerRequestIdAndStayExactBeyondFourteenDigits) {
    EXPECT_EQ(m_store->AddTotal(kTotal, "alice", 40, "r1", 1000).score, 40);
    EXPECT_EQ(m_store->AddTotal(kTotal, "alice", 40, "r1", 1100).score, 40);  // the lost-reply retry
    EXPECT_EQ(m_store->AddTotal(kTotal, "alice", 5, "", 1200).score, 45);
    EXPECT_EQ(m_store->AddTotal(kTotal, "alice", 5, "", 1300).score, 50);  // no id: every call adds
    // The same id on another board is another request.
    const BoardId vexa{"vexa-dev:total:Vexa", 0};
    EXPECT_EQ(m_store->AddTotal(vexa, "alice", 3, "r1", 1400).score, 3);
    // Ids are per board, not per player: a used id adds nothing for anyone and answers as it stands.
    const Standing repeat = m_store->AddTotal(kTotal, "bob", 1, "r1", 1500);
    EXPECT_EQ(repeat.rank, 0);
    EXPECT_EQ(repeat.playerCount, 1);

    // Totals tie on the time the total was reached: bob reaches 50 after alice.
    EXPECT_EQ(m_store->AddTotal(kTotal, "bob", 50, "r3", 2000).score, 50);
    EXPECT_EQ(m_store->StandingOf(kTotal, "alice").rank, 1);
    EXPECT_EQ(m_store->StandingOf(kTotal, "bob").rank, 2);

    // Lua prints numbers with 14 digits; the sum must not pass through that.
    const int64_t big = (int64_t{1} << 50) + 3;
    m_store->AddTotal(kTotal, "carol", big, "", 3000);
    EXPECT_EQ(m_store->AddTotal(kTotal, "carol", 2, "", 3100).score, big + 2);
    EXPECT_EQ(m_store->SubmitBest(kDaily, "carol", big, 3200).score, big);
    EXPECT_EQ(m_store->SubmitBest(kDaily, "carol", big - 1, 3300).score, big);
}

TEST_F(RedisStoreTest, TotalsFromManyThreadsAddUpExactly) {
    constexpr int kThreads = 8, kEach = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                // Every request id twice, as retries: each must count once.
                const std::string id = std::to_string(t) + "-" + std::to_string(i);
                m_store->AddTotal(kTotal, "p" + std::to_string(i % 5), 1, id, i);
                m_store->AddTotal(kTotal, "p" + std::to_string(i % 5), 1, id, i);
            }
        });
    for (auto& th : threads) th.join();
    int64_t sum = 0;
    for (const Entry& e : m_store->Top(kTotal, 10, "g")) sum += e.score;
    EXPECT_EQ(sum, kThreads * kEach);
}

TEST_F(RedisStoreTest, PeriodBoardsExpireByThemselves) {
    const int64_t now = std::time(nullptr);
    const BoardId week{"vexa-dev:weekly:All:20261221", now + 3600};
    m_store->SubmitBest(week, "alice", 10, 1);
    m_store->AddTotal(week, "bob", 10, "req", 2);
    for (const std::string& key :
         {RedisStore::BoardSetKey(week.key), "vx:b:" + week.key + ":m", "vx:b:" + week.key + ":q:req"}) {
        SCOPED_TRACE(key);
        const long long ttl = RawInt("TTL", key);
        EXPECT_GT(ttl, 3500);
        EXPECT_LE(ttl, 3600);
    }
    EXPECT_EQ(RawInt("TTL", RedisStore::BoardSetKey(kTotal.key)), -2);  // never made
    m_store->SubmitBest(kTotal, "alice", 1, 1);
    EXPECT_EQ(RawInt("TTL", RedisStore::BoardSetKey(kTotal.key)), -1);  // kept for ever

    // A board whose period is over reads as empty.
    const BoardId over{"vexa-dev:daily:All:20000101", now - 10};
    m_store->SubmitBest(over, "alice", 10, 1);
    EXPECT_TRUE(m_store->Top(over, 10, "vexa-dev").empty());
    EXPECT_EQ(m_store->StandingOf(over, "alice").rank, 0);
}

TEST_F(RedisStoreTest, RowsCarryTheirPlayersProfiles) {
    EXPECT_FALSE(m_store->GetProfile("vexa-dev", "alice").has_value());
    m_store->PutProfile("vexa-dev", "alice", R"({"UserName":"Old","CountryCode":"KR"})");
    m_store->PutProfile("vexa-dev", "alice", R"({"UserName":"Alice","CountryCode":"KR"})");
    m_store->PutProfile("other-game", "bob", R"({"UserName":"Elsewhere","CountryCode":"US"})");
    EXPECT_EQ(*m_store->GetProfile("vexa-dev", "alice"), R"({"UserName":"Alice","CountryCode":"KR"})");
    m_store->SubmitBest(kDaily, "alice", 20, 1);
    m_store->SubmitBest(kDaily, "bob", 10, 1);
    const auto top = m_store->Top(kDaily, 10, "vexa-dev");
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0].profileJson, R"({"UserName":"Alice","CountryCode":"KR"})");
    EXPECT_EQ(top[1].profileJson, "");  // bob's profile is another game's
    const auto around = m_store->Around(kDaily, "alice", 1, "vexa-dev");
    ASSERT_EQ(around.size(), 1u);
    EXPECT_EQ(around[0].profileJson, top[0].profileJson);
}

TEST_F(RedisStoreTest, AroundKeepsThePlayerInsideAWindowOfCountRows) {
    // Ten players: p1 ranks 1 ... p10 ranks 10.
    for (int i = 1; i <= 10; ++i) m_store->SubmitBest(kDaily, "p" + std::to_string(i), 1000 - i, i);
    const struct {
        const char* user;
        int64_t count;
        int64_t firstRank;
        size_t rows;
    } cases[] = {
        {"p5", 1, 5, 1},    // the player's own row alone
        {"p5", 5, 3, 5},    // two above, two below
        {"p5", 4, 3, 4},    // two above, one below
        {"p5", 2, 4, 2},    // one above
        {"p1", 5, 1, 5},    // at the top the window moves down
        {"p10", 5, 6, 5},   // at the bottom it moves up
        {"p9", 3, 8, 3},    // one above, one below
        {"p3", 50, 1, 10},  // more than the board holds
        {"zed", 5, 0, 0},   // not on the board
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " count " + std::to_string(c.count));
        const auto rows = m_store->Around(kDaily, c.user, c.count, "vexa-dev");
        ASSERT_EQ(rows.size(), c.rows);
        if (rows.empty()) continue;
        EXPECT_EQ(rows[0].rank, c.firstRank);
        bool hasPlayer = false;
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].rank, c.firstRank + static_cast<int64_t>(i));
            EXPECT_EQ(rows[i].userKey, "p" + std::to_string(rows[i].rank));
            hasPlayer = hasPlayer || rows[i].userKey == c.user;
        }
        EXPECT_TRUE(hasPlayer);
    }
}

TEST_F(RedisStoreTest, RetentionCountsAPlayerOncePerDay) {
    EXPECT_TRUE(m_store->RecordRetention("vexa-dev", "alice", 20000, "1.0.0"));
    EXPECT_FALSE(m_store->RecordRetention("vexa-dev", "alice", 20000, "1.0.1"));
    EXPECT_TRUE(m_store->RecordRetention("vexa-dev", "alice", 20001, "1.0.1"));
    EXPECT_TRUE(m_store->RecordRetention("vexa-dev", "bob", 20000, "1.0.0"));
    EXPECT_TRUE(m_store->RecordRetention("other-game", "alice", 20000, "1.0.0"));
}

TEST_F(RedisStoreTest, WarehouseRowsStoreOncePerInsertId) {
    m_store->InsertRows("UserLog", {R"({"UserKey":"a"})", R"({"UserKey":"b"})", R"({"UserKey":"c"})"},
                        {"id-1", "id-2", ""});
    EXPECT_EQ(m_store->CountRows("UserLog"), 3);
    // A repeated insert: the rows with ids are already there, the row without one is new.
    m_store->InsertRows("UserLog", {R"({"UserKey":"a"})", R"({"UserKey":"c"})", R"({"UserKey":"d"})"},
                        {"id-1", "", "id-3"});
    EXPECT_EQ(m_store->CountRows("UserLog"), 5);
    EXPECT_EQ(m_store->CountRows("EventLog"), 0);
    m_store->InsertRows("EventLog", {R"({"UserKey":"a"})"}, {"id-1"});  // ids are per table
    EXPECT_EQ(m_store->CountRows("EventLog"), 1);
    EXPECT_THROW(m_store->InsertRows("UserLog", {"{}"}, {}), StoreError);

    m_store->AppendLog("vexa", "line & more", 1);
    m_store->RecordAdRevenue("vexa-dev", "alice", "0.0123", "house", "unit", "Revive", 2);
    EXPECT_EQ(RawInt("XLEN", "vx:log:vexa"), 1);
    EXPECT_EQ(RawInt("XLEN", "vx:ad:vexa-dev"), 1);
}

TEST_F(RedisStoreTest, AcknowledgedWritesSurviveAKilledRedisAndTheStoreReconnects) {
    m_store->SubmitBest(kDaily, "alice", 321, 1);
    m_store->AddTotal(kTotal, "alice", 7, "r1", 1);
    m_store->PutProfile("vexa-dev", "alice", "{}");
    m_redis->Kill();
    EXPECT_THROW(m_store->StandingOf(kDaily, "alice"), StoreError);
    m_redis->Start();
    // The pooled connections died with the server: the next calls make fresh ones.
    EXPECT_EQ(m_store->StandingOf(kDaily, "alice").score, 321);
    EXPECT_EQ(m_store->AddTotal(kTotal, "alice", 7, "r1", 2).score, 7);  // the id survived too
    EXPECT_EQ(*m_store->GetProfile("vexa-dev", "alice"), "{}");
}

TEST(RedisStoreAddress, MalformedOrUnreachableAddressesThrow) {
    for (const char* address : {"127.0.0.1:", "127.0.0.1:0", "127.0.0.1:99999", ":6380", "127.0.0.1:12x"}) {
        SCOPED_TRACE(address);
        EXPECT_THROW(MakeRedisStore(address), StoreError);
    }
    // Nothing listens on port 1.
    EXPECT_THROW(MakeRedisStore("127.0.0.1:1"), StoreError);
}

}  // namespace
}  // namespace vexa
