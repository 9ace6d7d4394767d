// The whole protocol through real HTTP, once per store: every reply's form in both payload encodings,
// the board rules, and that unreadable or implausible requests store nothing. Both stores must answer
// these cases the same way.
#include <gtest/gtest.h>

#include <filesystem>

#include "Boards.hpp"
#include "ServerFixture.hpp"
#include "TestStores.hpp"
#include "Wire.hpp"

namespace vexa::test {
namespace {

constexpr int64_t kHour = 3600'000;
constexpr int64_t kDay = 24 * kHour;

// Runs every test once per store name. The helpers send real requests to a fresh server over that
// store, and the tests compare decoded replies or look into the store directly.
class Protocol : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "vexa-server-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        m_store = MakeTestStore(GetParam(), m_dir);
        // Skipping here still runs TearDown, which therefore has to cope with a store and a server
        // that were never made.
        if (!m_store) GTEST_SKIP() << "this build has no " << GetParam() << " store";
        m_server = std::make_unique<Server>(*m_store);
    }
    void TearDown() override {
        m_server.reset();
        m_store.reset();
        // The directory name is empty if mkdtemp failed, and then there is nothing to remove.
        if (!m_dir.empty()) std::filesystem::remove_all(m_dir);
    }

    // The profile travels encrypted under the game's key, unlike the other fields, which are
    // Base64 or plain text.
    Answer Profile(const std::string& user, const std::string& json) {
        return m_server->Post("/updateuserinfo_v2", {{"gameCode", B64("vexa-dev")},
                                                     {"userID", B64(user)},
                                                     {"userInfo", wire::AesEncrypt(json, kDevKey)}});
    }
    // The updateType picks the boards a score enters: "1" the daily ones, "3" the weekly ones and
    // "2" both. The country is sent as plain text, and the score enters that country's board as
    // well as the one for all.
    Answer Score(const std::string& user, int64_t score, const std::string& updateType = "2",
                 const std::string& country = "KR") {
        return m_server->Post("/sendscore_v3", {{"gameCode", B64("vexa-dev")},
                                                {"countryCode", country},
                                                {"userID", B64(user)},
                                                {"score", B64(std::to_string(score))},
                                                {"type", "0"},
                                                {"updateType", updateType}});
    }
    // The scoreType "0" or "1" picks one of two separate all-time boards. The amount is added to
    // the player's total, where Score keeps a maximum.
    Answer Total(const std::string& user, int64_t amount, const std::string& scoreType = "0",
                 const std::string& requestId = "") {
        Fields f{{"gameCode", B64("vexa-dev")},
                 {"userID", B64(user)},
                 {"scoreType", scoreType},
                 {"score", B64(std::to_string(amount))}};
        // An empty id leaves the field out altogether, which is how a request without protection
        // against repeats looks.
        if (!requestId.empty()) f.emplace_back("requestID", requestId);
        return m_server->Post("/sendTotalScore", f);
    }
    // rank & score & players of the board, read back with /getmyrank_v2.
    std::vector<std::string> MyRank(const std::string& user, const std::string& country,
                                    const std::string& period) {
        // Mind the period names: "Weekly" reads the daily board and "Monthly" the weekly one, as
        // the test of the midnight and Monday turns shows. For "Total" the country field carries
        // the scoreType instead.
        const Answer a = m_server->Post("/getmyrank_v2", {{"gameCode", B64("vexa-dev")},
                                                          {"userID", B64(user)},
                                                          {"countryCode", country},
                                                          {"periodType", period}});
        // The encoding flag is field 3 here, after the status, country and period, and the payload
        // follows it. Replies to sent scores have the flag in field 1.
        return Server::Payload(a, 3, kDevKey);
    }
    std::vector<std::string> List(const std::string& path, const std::string& user, int amount,
                                  const std::string& country = "All", const std::string& period = "Weekly") {
        const Answer a = m_server->Post(path, {{"gameCode", B64("vexa-dev")},
                                               {"userID", B64(user)},
                                               {"amount", B64(std::to_string(amount))},
                                               {"countryCode", country},
                                               {"periodType", period}});
        return Server::Payload(a, 3, kDevKey);
    }
    using Row = std::vector<std::string>;
    // Splits a list payload into rows of user, rank, score and profile. The first element is the
    // list's own status and is skipped; a payload of just "0" gives no rows.
    static std::vector<Row> Rows(const std::vector<std::string>& payload) {
        std::vector<Row> rows;
        // Written as i + 3 < size so that an empty payload cannot wrap an unsigned subtraction.
        // With five elements i = 1 passes, as 4 < 5, and i = 5 ends the loop.
        for (size_t i = 1; i + 3 < payload.size(); i += 4)
            rows.push_back({payload.begin() + i, payload.begin() + i + 4});
        return rows;
    }
    // Follows the server's clock at the moment of the call, so after NowMs moves past midnight it
    // names another board.
    BoardId DailyAll() const { return boards::Daily("vexa-dev", "All", m_server->NowMs / 1000); }

    std::string m_dir;
    std::unique_ptr<Store> m_store;
    std::unique_ptr<Server> m_server;
};

TEST_P(Protocol, GameServiceRepliesHaveTheirForms) {
    struct Case {
        std::string version;
        std::string needUpdate;
    };
    // Versions compare by number and not as text: "1.10.0" sorts before "1.2.0" as text but is
    // newer and needs no update. "0.9" shows that two parts are enough.
    for (const Case& c : {Case{"1.1.9", "1"}, Case{"1.2.0", "0"}, Case{"1.10.0", "0"}, Case{"0.9", "1"}}) {
        const Answer a = m_server->Post(
            "/gameInitCheck",
            {{"userID", B64("AAAAA_BBBBBBBBCC_00001")}, {"version", c.version}, {"platform", "and"}});
        EXPECT_EQ(a.Status, 200);
        // The time in the reply is the fixture's clock, so it can be compared exactly.
        EXPECT_EQ(a.Body, "1&" + c.needUpdate + "&KR&" + std::to_string(m_server->NowMs.load())) << c.version;
    }
    EXPECT_EQ(m_server->Post("/getcountryinfo", {}).Body, "1&S1I=");
    // The development address is the same service.
    EXPECT_EQ(m_server->Post("/dev/getcountryinfo", {}).Body, "1&S1I=");

    const Fields retention{{"gameName", B64("vexa-dev")},
                           {"userKey", B64("ret-user")},
                           {"platform", "and"},
                           {"version", "0.1.0"}};
    EXPECT_EQ(m_server->Post("/sendRetentionDaily", retention).Body, "1");
    // The second ping of the same day succeeds too, so a client that repeats it sees no error.
    EXPECT_EQ(m_server->Post("/sendRetentionDaily", retention).Body, "1");
    // The store returns false for a day it already has, which proves that the HTTP request
    // recorded it under the same game, user and day.
    EXPECT_FALSE(
        m_store->RecordRetention("vexa-dev", "ret-user", boards::DayNumber(m_server->NowMs / 1000), "0.1.0"))
        << "the day's ping was stored";
    EXPECT_EQ(m_server
                  ->Post("/sendLog", {{"gameName", B64("Vexa Dorrin Dorrin")},
                                      {"data", B64("K_aos\tLoad01 Error - x\t0.1.0")}})
                  .Body,
              "1");
    EXPECT_EQ(m_server
                  ->Post("/sendAdRevenueInfo", {{"gameName", B64("vexa-dev")},
                                                {"userKey", B64("ad-user")},
                                                {"platform", "and"},
                                                {"revenue", B64("0.0125")},
                                                {"networkName", B64("house")},
                                                {"adUnitIdentifier", B64("unit-1")},
                                                {"placement", B64("revive")}})
                  .Body,
              "1");
}

TEST_P(Protocol, LeaderboardRepliesHaveTheirFormsInBothEncodings) {
    struct Case {
        const char* name;
        std::string game;
        std::string key;
        std::optional<std::string> encodingField;
        std::string flag;
    };
    // The four cases cross the game's setting with the request's own encoding field. The field
    // wins where it is present, in both directions; without it the game's setting decides.
    const Case cases[] = {
        {"AES by default", "vexa-dev", kDevKey, std::nullopt, "1"},
        {"Base64 when asked", "vexa-dev", kDevKey, "0", "0"},
        {"Base64 by the game's setting", "b64-game", "b64GameKey0123456789abcdefghijkl", std::nullopt, "0"},
        {"AES asked of a Base64 game", "b64-game", "b64GameKey0123456789abcdefghijkl", "1", "1"},
    };
    int fresh = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case on empty boards of its own.
        const std::string dir = m_dir + "/case" + std::to_string(fresh++);
        std::filesystem::create_directory(dir);
        // The server goes first because it refers to the store that the next line replaces.
        m_server.reset();
        m_store = MakeTestStore(GetParam(), dir);
        m_server = std::make_unique<Server>(*m_store);
        const std::string user = std::string("u-") + c.flag + c.game;
        const auto post = [&](const std::string& path, Fields f) {
            // Puts the two common fields in front and adds the encoding only when the case has
            // one, so that the game's default is tested by a field that is really absent.
            f.insert(f.begin(), {{"gameCode", B64(c.game)}, {"userID", B64(user)}});
            if (c.encodingField) f.emplace_back("encoding", *c.encodingField);
            return m_server->Post(path, f);
        };
        // The profile is encrypted in every case, the Base64 ones included: the encoding choice
        // governs the payload of replies, not this field.
        EXPECT_EQ(post("/updateuserinfo_v2",
                       {{"userInfo", wire::AesEncrypt(R"({"UserName":"Ann","CountryCode":"KR"})", c.key)}})
                      .Body,
                  "1");

        Answer a = post("/sendscore_v3",
                        {{"countryCode", "KR"}, {"score", B64("500")}, {"type", "0"}, {"updateType", "2"}});
        // Must stop the case on a wrong count, because the lines below index the fields.
        ASSERT_EQ(a.Fields.size(), 3u) << a.Body;
        EXPECT_EQ(a.Fields[0], "1");
        EXPECT_EQ(a.Fields[1], c.flag);
        // Rank, best score and number of players.
        EXPECT_EQ(Server::Payload(a, 1, c.key), (std::vector<std::string>{"1", "500", "1"}));

        a = post("/sendTotalScore", {{"scoreType", "1"}, {"score", B64("3")}});
        EXPECT_EQ(a.Fields[1], c.flag);
        // The total is the third element here, whereas the reply to a score has the best score
        // second.
        EXPECT_EQ(Server::Payload(a, 1, c.key), (std::vector<std::string>{"1", "1", "3"}));

        a = post("/getmyrank_v2", {{"countryCode", "KR"}, {"periodType", "Monthly"}});
        ASSERT_EQ(a.Fields.size(), 5u) << a.Body;
        EXPECT_EQ((std::vector<std::string>{a.Fields[0], a.Fields[1], a.Fields[2], a.Fields[3]}),
                  (std::vector<std::string>{"1", "KR", "Monthly", c.flag}));
        // The score sent with updateType "2" above is on this board too, so its standing is the
        // same as in the direct reply.
        EXPECT_EQ(Server::Payload(a, 3, c.key), (std::vector<std::string>{"1", "500", "1"}));

        for (const char* path : {"/getranklisttop_v2", "/getranklistmy_v2"}) {
            a = post(path, {{"amount", B64("10")}, {"countryCode", "All"}, {"periodType", "Weekly"}});
            ASSERT_EQ(a.Fields.size(), 5u) << a.Body;
            EXPECT_EQ(a.Fields[1], "All");
            EXPECT_EQ(a.Fields[3], c.flag);
            // One row after the list status: user, rank, score and the profile as stored. Both
            // list paths give the same answer while the board has a single player.
            EXPECT_EQ(
                Server::Payload(a, 3, c.key),
                (std::vector<std::string>{"1", user, "1", "500", R"({"UserName":"Ann","CountryCode":"KR"})"}))
                << path;
        }
        // With the period "Total" the countryCode "1" selects the all-time board of scoreType 1,
        // yet the reply names the country "All".
        a = post("/getranklisttop_v2",
                 {{"amount", B64("10")}, {"countryCode", "1"}, {"periodType", "Total"}});
        EXPECT_EQ(a.Fields[1], "All");
        // Element 3 is the first row's score, the 3 that was added through /sendTotalScore.
        EXPECT_EQ(Server::Payload(a, 3, c.key).at(3), "3");
    }
}

TEST_P(Protocol, BestScoreIsKeptAndNeverLowered) {
    struct Step {
        int64_t score;
        std::string expectedBest;
    };
    // Covers a first score, a lower one, an equal one and a higher one. The best goes 500, 500,
    // 500, 900, and the reply gives the best, not the score just sent.
    for (const Step& s : {Step{500, "500"}, Step{300, "500"}, Step{500, "500"}, Step{900, "900"}}) {
        const Answer a = Score("best", s.score);
        EXPECT_EQ(Server::Payload(a, 1, kDevKey), (std::vector<std::string>{"1", s.expectedBest, "1"}))
            << s.score;
        // One score updates four boards, daily and weekly for all and for the country, and each
        // must keep the maximum.
        for (const char* country : {"All", "KR"})
            for (const char* period : {"Weekly", "Monthly"})
                EXPECT_EQ(MyRank("best", country, period).at(1), s.expectedBest) << country << period;
    }
}

TEST_P(Protocol, UpdateTypeOneEntersTheDailyBoardsOnlyAndCountryBoardsAreApart) {
    Score("kr-player", 100, "1", "KR");
    // The country is sent in lower case and must land on the board that is read as "US" below.
    Score("us-player", 200, "2", "us");
    Score("late-player", 300, "3", "KR");  // a late resend: the weekly boards only
    struct Case {
        std::string user, country, period;
        std::vector<std::string> standing;  // rank, score, players
    };
    // The daily board for all holds 100 and 200, so kr-player is second of 2; the weekly one holds
    // 200 and 300, so us-player is second of 2. A player who is not on a board gets rank 0 and
    // score 0, but still the true number of players.
    const Case cases[] = {
        {"kr-player", "All", "Weekly", {"2", "100", "2"}},
        {"kr-player", "KR", "Weekly", {"1", "100", "1"}},
        {"kr-player", "All", "Monthly", {"0", "0", "2"}},
        {"kr-player", "KR", "Monthly", {"0", "0", "1"}},
        {"us-player", "All", "Monthly", {"2", "200", "2"}},
        {"us-player", "US", "Monthly", {"1", "200", "1"}},
        {"us-player", "KR", "Weekly", {"0", "0", "1"}},
        {"late-player", "All", "Weekly", {"0", "0", "2"}},
        {"late-player", "KR", "Monthly", {"1", "300", "1"}},
        {"late-player", "All", "Monthly", {"1", "300", "2"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MyRank(c.user, c.country, c.period), c.standing)
            << c.user << " " << c.country << " " << c.period;
}

TEST_P(Protocol, EqualScoresRankWhoeverGotThereFirst) {
    Score("early", 100);
    // Moves the clock by a millisecond so that the two equal scores have different times to rank
    // by.
    m_server->NowMs += 1;
    Score("late", 100);
    m_server->NowMs += 1;
    // If this lower score renewed the time, early's 100 would count as later than late's and the
    // two would change places.
    Score("early", 90);  // not a new best: keeps its time
    // The asking player "x" is on no board; the top list does not need them to be.
    const auto rows = Rows(List("/getranklisttop_v2", "x", 10));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], "early");
    EXPECT_EQ(rows[1][0], "late");
    // Equal scores do not share a rank: the later one is second.
    EXPECT_EQ(rows[1][1], "2");
    EXPECT_EQ(MyRank("late", "All", "Weekly").at(0), "2");
    m_server->NowMs += 1;
    // A single point more outweighs the earlier time.
    Score("late", 101);
    EXPECT_EQ(MyRank("late", "All", "Weekly").at(0), "1");
}

TEST_P(Protocol, DailyBoardsTurnAtMidnightAndWeeklyBoardsOnMonday) {
    struct Case {
        const char* name;
        int64_t first;  // from a Monday 00:00 UTC
        int64_t later;
        bool sameDay;
        bool sameWeek;
    };
    // Each case scores at one offset and reads at the other. Together they test both sides of
    // midnight, at kDay - 1 and kDay, and both sides of the week's end, at 7 * kDay - 1 and 7 *
    // kDay.
    const Case cases[] = {
        {"Monday morning to its last millisecond", 10 * kHour, kDay - 1, true, true},
        {"last millisecond of Monday to Tuesday", kDay - 1, kDay, false, true},
        {"Tuesday to Sunday night", kDay + kHour, 7 * kDay - 1, false, true},
        {"last millisecond of Sunday to Monday", 7 * kDay - 1, 7 * kDay, false, false},
    };
    int week = 0;
    for (const Case& c : cases) {
        // A week of its own for each case, so one case's boards are never another's.
        const int64_t monday = FutureMondayMs() + 14 * kDay * week++;
        // Cases start 14 days apart, so one that reads in the following week, as the last does at
        // 7 * kDay, does not reach the week of another case.
        m_server->NowMs = monday + c.first;
        Score("p", 100);
        m_server->NowMs = monday + c.later;
        // Rank 0 means that the player is not on the board of the new day, so the score stayed
        // behind on the old one. "Weekly" is the daily board, hence sameDay here and sameWeek for
        // "Monthly".
        EXPECT_EQ(MyRank("p", "All", "Weekly").at(0), c.sameDay ? "1" : "0") << c.name;
        EXPECT_EQ(MyRank("p", "All", "Monthly").at(0), c.sameWeek ? "1" : "0") << c.name;
    }
}

TEST_P(Protocol, TotalsAddUpAndEachRequestIdCountsOnce) {
    EXPECT_EQ(Server::Payload(Total("t", 30), 1, kDevKey).at(2), "30");
    // The first use of an id counts as usual: 30 + 20 = 50.
    EXPECT_EQ(Server::Payload(Total("t", 20, "0", "req-1"), 1, kDevKey).at(2), "50");
    // The retry of a lost reply answers the same standing and adds nothing.
    EXPECT_EQ(Server::Payload(Total("t", 20, "0", "req-1"), 1, kDevKey),
              (std::vector<std::string>{"1", "1", "50"}));
    // A new id on the same board adds again, 50 + 5 = 55, so it is the id and not the player that
    // blocks a repeat.
    EXPECT_EQ(Server::Payload(Total("t", 5, "0", "req-2"), 1, kDevKey).at(2), "55");
    // Ids are per board: the same id on the other all-time board is a new request.
    EXPECT_EQ(Server::Payload(Total("t", 2, "1", "req-1"), 1, kDevKey).at(2), "2");
    Total("u", 60);
    // The "0" in the country's place selects the board of scoreType 0. The 60 of u is ahead of 55,
    // so t is second of 2; the 2 points on the other board do not show.
    EXPECT_EQ(MyRank("t", "0", "Total"), (std::vector<std::string>{"2", "55", "2"}));
    EXPECT_EQ(MyRank("u", "0", "Total"), (std::vector<std::string>{"1", "60", "2"}));
    // All-time boards outlive the periods.
    m_server->NowMs += 30 * kDay;
    // Thirty days cross many day and week turns, which would have emptied a periodic board.
    EXPECT_EQ(MyRank("t", "0", "Total").at(1), "55");
}

TEST_P(Protocol, ListsRankFromOneWithProfilesAroundThePlayer) {
    // Scores fall from 990 for p1 to 950 for p5, so each player's number is also the rank.
    for (int i = 1; i <= 5; ++i) Score("p" + std::to_string(i), 1000 - i * 10);
    Profile("p1", R"({"UserName":"Tom & Jerry","CountryCode":"KR"})");
    const auto top = Rows(List("/getranklisttop_v2", "p3", 3));
    ASSERT_EQ(top.size(), 3u);
    // The ampersand comes back as a JSON escape, because a bare one would be taken for the
    // separator between payload elements.
    EXPECT_EQ(top[0], (Row{"p1", "1", "990", R"({"UserName":"Tom \u0026 Jerry","CountryCode":"KR"})"}));
    // A player without a profile still has a fourth element, an empty one; without it the rows
    // after it would shift.
    EXPECT_EQ(top[2], (Row{"p3", "3", "970", ""}));

    struct Case {
        std::string user;
        int amount;
        std::vector<std::string> ranks;
    };
    // The window is centred on the player and moves at the ends of the board to stay full: p5 with
    // 3 gets ranks 3 to 5, not 4 and 5. A player without a score has no window at all.
    const Case cases[] = {{"p3", 1, {"3"}},
                          {"p3", 3, {"2", "3", "4"}},
                          {"p5", 3, {"3", "4", "5"}},
                          {"p1", 2, {"1", "2"}},
                          {"nobody", 3, {}}};
    for (const Case& c : cases) {
        std::vector<std::string> ranks;
        for (const auto& row : Rows(List("/getranklistmy_v2", c.user, c.amount))) ranks.push_back(row[1]);
        EXPECT_EQ(ranks, c.ranks) << c.user << " " << c.amount;
    }
    // An empty list is the single element "0", whether the player has no rank or the amount is
    // zero. An amount of zero is valid, unlike a negative one, which gets status 400.
    EXPECT_EQ(List("/getranklistmy_v2", "nobody", 3), (std::vector<std::string>{"0"}));
    EXPECT_EQ(List("/getranklisttop_v2", "p1", 0), (std::vector<std::string>{"0"}));
}

TEST_P(Protocol, ProfilesAreCleanedAndInjectionTextIsKeptAsText) {
    const std::string injection = "x');DROP/**/TABLE/**/entries;--";
    struct Case {
        std::string sent;
        std::string stored;
    };
    // The first case keeps quotes and SQL text but puts the country in upper case. The second
    // drops the control characters from the name and allows an empty country. The third cuts 26
    // letters to the first 24, a to x.
    const Case cases[] = {
        {R"({"UserName":"';DROP TABLE entries;--","CountryCode":"us"})",
         R"({"UserName":"';DROP TABLE entries;--","CountryCode":"US"})"},
        {"{\"UserName\":\"\\u0007Bell\\nName\",\"CountryCode\":\"\"}",
         R"({"UserName":"BellName","CountryCode":""})"},
        {R"({"UserName":"abcdefghijklmnopqrstuvwxyz","CountryCode":"ETC"})",
         R"({"UserName":"abcdefghijklmnopqrstuvwx","CountryCode":"ETC"})"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Profile("name-user", c.sent).Body, "1");
        // All cases use the same user, so this also shows that a new profile replaces the one
        // before.
        EXPECT_EQ(m_store->GetProfile("vexa-dev", "name-user"), c.stored);
    }
    // Here the text is the user key itself, which takes part in storing and in reading the board.
    // It must come back unchanged, with the board still working.
    Score(injection, 10);
    EXPECT_EQ(Rows(List("/getranklisttop_v2", "x", 5)).at(0).at(0), injection);
}

TEST_P(Protocol, UnreadableRequestsAre400AndStoreNothing) {
    // Well-formed values shared by the cases, so that the defect named in a case is what stands
    // out in its body.
    const std::string g = B64("vexa-dev");
    const std::string u = B64("mal");
    struct Case {
        const char* what;
        std::string path;
        std::string body;
    };
    // Escapes the fields properly. The first two cases write their bodies by hand instead, since
    // the form itself is what is broken there.
    const auto form = [](const Fields& f) { return wire::EncodeForm(f); };
    const Case cases[] = {
        {"form without '='", "/sendscore_v3", "gameCode"},
        {"bad escape", "/sendscore_v3", "gameCode=%G1&userID=" + u},
        {"repeated field", "/sendTotalScore",
         form({{"gameCode", g}, {"userID", u}, {"userID", u}, {"scoreType", "0"}, {"score", B64("5")}})},
        {"missing field", "/sendscore_v3",
         form({{"gameCode", g}, {"userID", u}, {"score", B64("5")}, {"updateType", "2"}})},
        {"score not Base64", "/sendscore_v3",
         form({{"gameCode", g}, {"countryCode", "KR"}, {"userID", u}, {"score", "5"}, {"updateType", "2"}})},
        {"score not a number", "/sendscore_v3",
         form({{"gameCode", g},
               {"countryCode", "KR"},
               {"userID", u},
               {"score", B64("5e3")},
               {"updateType", "2"}})},
        {"user key not Base64", "/sendTotalScore",
         form({{"gameCode", g}, {"userID", "m@l"}, {"scoreType", "0"}, {"score", B64("5")}})},
        {"user key with controls", "/sendTotalScore",
         form({{"gameCode", g}, {"userID", B64("m\nl")}, {"scoreType", "0"}, {"score", B64("5")}})},
        {"bad country", "/sendscore_v3",
         form({{"gameCode", g},
               {"countryCode", "K1"},
               {"userID", u},
               {"score", B64("5")},
               {"updateType", "2"}})},
        {"bad updateType", "/sendscore_v3",
         form({{"gameCode", g},
               {"countryCode", "KR"},
               {"userID", u},
               {"score", B64("5")},
               {"updateType", "4"}})},
        {"bad encoding flag", "/sendscore_v3",
         form({{"gameCode", g},
               {"countryCode", "KR"},
               {"userID", u},
               {"score", B64("5")},
               {"updateType", "2"},
               {"encoding", "2"}})},
        {"profile not AES", "/updateuserinfo_v2",
         form({{"gameCode", g}, {"userID", u}, {"userInfo", B64("{}")}})},
        {"profile under another key", "/updateuserinfo_v2",
         form({{"gameCode", g},
               {"userID", u},
               {"userInfo", wire::AesEncrypt("{}", "otherKey0123456789abcdef01234567")}})},
        {"profile not UTF-8", "/updateuserinfo_v2",
         form({{"gameCode", g},
               {"userID", u},
               {"userInfo", wire::AesEncrypt("{\"UserName\":\"\xc3\x28\"}", kDevKey)}})},
        {"profile not JSON", "/updateuserinfo_v2",
         form({{"gameCode", g}, {"userID", u}, {"userInfo", wire::AesEncrypt("UserName=x", kDevKey)}})},
        {"log line not UTF-8", "/sendLog", form({{"gameName", B64("Vexa")}, {"data", B64("bad \xff line")}})},
        {"revenue not a number", "/sendAdRevenueInfo",
         form({{"gameName", g},
               {"userKey", u},
               {"revenue", B64("lots")},
               {"networkName", B64("n")},
               {"adUnitIdentifier", B64("a")},
               {"placement", B64("p")}})},
        {"unknown period", "/getmyrank_v2",
         form({{"gameCode", g}, {"userID", u}, {"countryCode", "All"}, {"periodType", "Daily"}})},
        {"all-time board by country", "/getmyrank_v2",
         form({{"gameCode", g}, {"userID", u}, {"countryCode", "KR"}, {"periodType", "Total"}})},
        {"negative amount", "/getranklisttop_v2",
         form({{"gameCode", g},
               {"userID", u},
               {"amount", B64("-1")},
               {"countryCode", "All"},
               {"periodType", "Weekly"}})},
        {"bad requestID", "/sendTotalScore",
         form({{"gameCode", g},
               {"userID", u},
               {"scoreType", "0"},
               {"score", B64("5")},
               {"requestID", "a b"}})},
    };
    // PostRaw takes the finished body, which lets broken forms and repeated fields reach the
    // server as written.
    for (const Case& c : cases) EXPECT_EQ(m_server->PostRaw(c.path, c.body).Status, 400) << c.what;
    // playerCount counts everybody on the board, so zero shows that no case stored a score under
    // any key, not just under "mal".
    EXPECT_EQ(m_store->StandingOf(DailyAll(), "mal").playerCount, 0);
    EXPECT_EQ(m_store->StandingOf(boards::Total("vexa-dev", "Score"), "mal").playerCount, 0);
    // Covers the profile cases, whose failures would not show on a board.
    EXPECT_FALSE(m_store->GetProfile("vexa-dev", "mal"));
}

TEST_P(Protocol, ImplausibleScoresAndUnknownGamesAreRefused) {
    struct Case {
        const char* what;
        Answer answer;
    };
    // The requests are sent while this array is being built, in the order written; the loop below
    // only looks at the answers.
    const Case cases[] = {
        {"negative score", Score("mal", -1)},
        {"score over the maximum", Score("mal", 1000001)},
        {"total of zero", Total("mal", 0)},
        {"negative total", Total("mal", -5)},
        {"total over the maximum", Total("mal", 5001)},
        {"unknown game",
         m_server->Post(
             "/sendTotalScore",
             {{"gameCode", B64("nope")}, {"userID", B64("mal")}, {"scoreType", "0"}, {"score", B64("5")}})},
    };
    for (const Case& c : cases) {
        // These requests are readable but refused by the rules, so they get status 200 with the
        // body "0", while unreadable ones get 400. A client can tell the two apart.
        EXPECT_EQ(c.answer.Status, 200) << c.what;
        EXPECT_EQ(c.answer.Body, "0") << c.what;
    }
    // The refused scores must not even have created an entry, so both boards have no players yet.
    EXPECT_EQ(m_store->StandingOf(DailyAll(), "mal").playerCount, 0);
    EXPECT_EQ(m_store->StandingOf(boards::Total("vexa-dev", "Score"), "mal").playerCount, 0);
    // The maximum itself is still accepted: 1000000 passes where 1000001 was refused.
    EXPECT_EQ(Server::Payload(Score("ok", 1000000), 1, kDevKey).at(1), "1000000");
}

TEST_P(Protocol, EventBatchesAreKeptInOrderOnceEachAndMalformedOnesStoreNothing) {
    // The batch id is sent as Base64, while requestID in Total goes as plain text. An empty id
    // leaves the field out.
    auto send = [&](const std::string& user, const std::string& events, const std::string& batch) {
        Fields f{{"gameCode", B64("vexa-dev")}, {"userID", B64(user)}, {"events", B64(events)}};
        if (!batch.empty()) f.emplace_back("batchID", B64(batch));
        return m_server->Post("/sendEvents", f);
    };
    EXPECT_EQ(send("ev-user", R"([{"kind":"design","name":"StageProgress:Start","seq":1}])", "b1").Body, "1");
    EXPECT_EQ(
        send("ev-user", R"([{"kind":"design","name":"Score:2","seq":2},{"kind":"ad","seq":3}])", "b2").Body,
        "1");
    // The game resends a batch whose answer it lost: kept once.
    EXPECT_EQ(
        send("ev-user", R"([{"kind":"design","name":"Score:2","seq":2},{"kind":"ad","seq":3}])", "b2").Body,
        "1");
    // Without an id every batch is kept; another player's events are apart.
    EXPECT_EQ(send("other", R"([{"seq":1}])", "").Body, "1");
    // The same text twice without an id counts as two batches, which is why this player has two
    // events at the end.
    EXPECT_EQ(send("other", R"([{"seq":1}])", "").Body, "1");

    struct Bad {
        const char* why;
        std::string events;
    };
    // Each entry breaks one rule. The long one is valid JSON of 40004 bytes, about 53 KB in
    // Base64, so it stays below 65536 and gets 400 for its own length rather than 413 for the
    // body.
    for (const Bad& bad :
         {Bad{"not JSON", "[{"}, Bad{"not an array", R"({"seq":1})"}, Bad{"empty", "[]"},
          Bad{"not objects", "[1,2]"}, Bad{"too long", "[" + std::string(40000, ' ') + "{}]"},
          Bad{"bad UTF-8", "[{\"n\":\"\xff\"}]"}}) {
        EXPECT_EQ(send("ev-user", bad.events, "bad").Status, 400) << bad.why;
    }
    // Here the events field is missing altogether.
    EXPECT_EQ(
        m_server->Post("/sendEvents", {{"gameCode", B64("vexa-dev")}, {"userID", B64("ev-user")}}).Status,
        400);
    // After all the refusals the player can still add events, and this one must come directly
    // after the third.
    EXPECT_EQ(send("ev-user", R"([{"seq":9}])", "").Status, 200);

    const std::vector<std::string> want = {R"({"kind":"design","name":"StageProgress:Start","seq":1})",
                                           R"({"kind":"design","name":"Score:2","seq":2})",
                                           R"({"kind":"ad","seq":3})", R"({"seq":9})"};
    // Order is that of arrival across batches. The repeated b2 appears once and nothing of the
    // refused batches is there, so the sequence runs 1, 2, 3, 9.
    EXPECT_EQ(m_store->EventsOf("vexa-dev", "ev-user", 100), want);
    // A limit smaller than the number of events gives the oldest ones, not the newest.
    EXPECT_EQ(m_store->EventsOf("vexa-dev", "ev-user", 2),
              std::vector<std::string>(want.begin(), want.begin() + 2));
    EXPECT_EQ(m_store->EventsOf("vexa-dev", "other", 100).size(), 2u);
    // The same user under another game has no events, so they are kept per game as well as per
    // player.
    EXPECT_TRUE(m_store->EventsOf("b64-game", "ev-user", 100).empty());
}

// The store's name becomes the end of each test's name, so a failure shows which store it belongs
// to. GoogleTest allows only letters, digits and underscores there, which a new store name has to
// respect.
INSTANTIATE_TEST_SUITE_P(Stores, Protocol, ::testing::Values("sqlite", "redis"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace vexa::test
