// The leaderboard client against the fake web: the forms it sends, the replies it reads (both
// payload encodings), the row fix-ups, the cache, the one retry, the profile and the outbox.
#include "services/LeaderboardManager.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "player/PlayerLinks.hpp"
#include "services/AESCipher.hpp"
#include "services/Base64.hpp"
#include "services/LeaderboardReplies.hpp"
#include "services/QuillonCommon.hpp"
#include "services/QuillonEvent.hpp"
#include "services/ScoreReplays.hpp"
#include "services/ServiceLinks.hpp"
#include "support/LogCapture.hpp"
#include "support/TestServices.hpp"

namespace {

using namespace std::chrono;
using platform::WebResult;

// This is the player's own key. Forms carry it Base64-encoded as userID, and a list row with this
// key counts as the player's own row and gets the local profile.
constexpr const char* kUser = "ABCDE_00032FBK5N_01234";
constexpr const char* kBoard = "http://127.0.0.1:8650";                 // the development setting
// 32 characters, the key length AES-256 takes. The tests encrypt replies and decrypt uploaded
// profiles with it, so it has to match the key the manager is configured with or the flag 1 cases
// fail.
constexpr const char* kCipherKey = "devLeaderboardKey0123456789abcde";  // the development setting

// Encodes a payload the way the reply's flag announces it: 0 is Base64, 1 is the cipher, and other
// values leave the text alone. The same flag must go into the reply, which is why the two helpers
// below take it once and use it twice.
std::string Encode(int flag, const std::string& payload) {
    if (flag == 0) return Base64::Encode(payload);
    if (flag == 1) return AESCipher::AES256_encrypt(payload, kCipherKey);
    return payload;
}
// A list or my-rank reply: status, country, period, flag, payload.
std::string RankReply(int flag, const std::string& payload, const std::string& country = "KR") {
    // The payload has its own & separators, which encoding hides from the outer split.
    // RankReply(2, "0") gives "1&KR&Weekly&2&0", with the payload in the open. The period is fixed
    // to Weekly even when a test asks for another one.
    return "1&" + country + "&Weekly&" + std::to_string(flag) + "&" + Encode(flag, payload);
}
// Score and total replies carry no country or period, so the flag is the second field here and the
// fourth in RankReply.
std::string ScoreReply(int flag, const std::string& payload) {
    return "1&" + std::to_string(flag) + "&" + Encode(flag, payload);
}
// Builds the JSON by hand, with UserName first and no spaces, because tests compare it as text
// with the stored preference and with decrypted uploads. Nothing is escaped, so names must not
// contain quotes or backslashes.
std::string Profile(const std::string& name, const std::string& country) {
    return R"({"UserName":")" + name + R"(","CountryCode":")" + country + R"("})";
}

// Each test gets fake services, a runtime and a started set of components. The usual pattern is to
// call the manager, look at the newest post, complete it with Answer or Fail, then check the
// callback, the cache or the preferences.
struct LeaderboardTest : ::testing::Test {
    testbed::Services services;
    engine::Runtime runtime;
    LeaderboardManager* board = nullptr;
    // The player record as the links show it.
    std::optional<std::string> recordName, recordCountry;

    // Static state outlives a single test, so it is cleared first. The user key goes into the
    // preferences before the components are added, and the forms are later expected to carry
    // exactly that key.
    LeaderboardTest() {
        ScoreReplays::Reset();
        QuillonCommon::userKey.clear();
        QuillonCommon::commonInfo = {};
        services.prefs->SetString("QuillonUserKey", kUser);
        auto* host = engine::GameObject::Create("GameServices");
        host->AddComponent<QuillonEvent>();
        host->AddComponent<QuillonCommon>();
        board = host->AddComponent<LeaderboardManager>();
        // With a name and a country already in place, the request tests need no profile start-up.
        // Tests of the start-up itself empty this again.
        board->userInfo = {"Local", "KR"};
        // The links are backed by the two optionals above: a test sets them to say what the player
        // record holds, and reads them to see what the manager wrote. An unset optional stands for
        // a record without that value.
        auto& links = ServiceLinks::Get();
        links.UserName = [this] { return recordName; };
        links.SetUserName = [this](const std::string& n) { recordName = n; };
        links.UserCountryCode = [this] { return recordCountry; };
        links.SetUserCountryCode = [this](const std::string& c) { recordCountry = c; };
    }

    // Uses at(), so a request that was not made ends the test with an exception instead of a read
    // past the end.
    const platform::FakeWebRequests::Post& Post(size_t i) const { return services.web.Posts().at(i); }
    // Counts the requests made since the test began, answered or not, so Posts() - 1 is the index
    // of the newest one.
    size_t Posts() const { return services.web.Posts().size(); }
    // Completing a request only hands the result to the fake web. The tick lets the manager pick
    // it up, so callbacks, retries and follow-up requests can be checked as soon as this returns.
    // A failed ASSERT here leaves this helper, not the calling test.
    void Answer(size_t i, const std::string& body) {
        ASSERT_TRUE(services.web.Complete(i, WebResult::Success, 200, body));
        runtime.Tick(0.1);
    }
    // A connection that gave no HTTP status and no body, as opposed to an answer with a bad
    // status. The error text matters to the tests that look for it in the log.
    void Fail(size_t i, const char* error = "refused") {
        ASSERT_TRUE(services.web.Complete(i, WebResult::ConnectionError, 0, "", error));
        runtime.Tick(0.1);
    }
    // A missing key reads as an empty string, which the JSON parser would reject, so it becomes an
    // empty array and size() and empty() work in both cases.
    nlohmann::json Outbox() {
        const std::string text = services.prefs->GetString(LeaderboardManager::OutboxKey, "");
        return text.empty() ? nlohmann::json::array() : nlohmann::json::parse(text);
    }
    // Fetches a top list and answers it with `body`; the report, if any.
    std::optional<std::optional<QuillonGetRankInfo>> TopList(RegionType region, PeriodType period,
                                                             const std::string& body,
                                                             std::string* country = nullptr) {
        // Two levels tell three outcomes apart: the outer optional stays empty if the callback did
        // not run, the inner one is empty if a failure was reported, and otherwise there is a
        // list, possibly without rows.
        std::optional<std::optional<QuillonGetRankInfo>> got;
        board->RequestGetRankListTop(
            50, region, period,
            [&](RegionType, const std::string& c, const std::optional<QuillonGetRankInfo>& l) {
                got = l;
                if (country) *country = c;
            });
        // The reply is delivered before this function returns, so the callback's references to
        // locals are still valid when it runs. The list request has to be the newest post for this
        // index to be right.
        Answer(Posts() - 1, body);
        return got;
    }
};

TEST_F(LeaderboardTest, RequestsSendTheServiceFormsWithTheBoardsCountryCode) {
    const std::string game = Base64::Encode("vexa-dev"), user = Base64::Encode(kUser);
    // Compares the whole set of fields, so an extra field fails the test as surely as a missing
    // one. Score and ids travel in Base64, while the country, type and updateType are plain text.
    // Set is sent as type 0.
    board->RequestSendScore(1234, 2, ScoreType::Set, nullptr);
    EXPECT_EQ(Post(0).url, std::string(kBoard) + "/sendscore_v3");
    EXPECT_EQ(Post(0).fields, (platform::FormFields{{"gameCode", game},
                                                    {"countryCode", "KR"},
                                                    {"userID", user},
                                                    {"score", Base64::Encode("1234")},
                                                    {"type", "0"},
                                                    {"updateType", "2"}}));
    // Vexa becomes scoreType 1. The total goes out without a country code but with a requestID,
    // which the plain score form does not have.
    board->RequestSendTotalScore(RegionType::Vexa, 3, nullptr);
    EXPECT_EQ(Post(1).url, std::string(kBoard) + "/sendTotalScore");
    const auto id = Post(1).Field("requestID");
    ASSERT_TRUE(id && id->size() == 32) << "a random id for each submission";
    EXPECT_EQ(Post(1).fields, (platform::FormFields{{"gameCode", game},
                                                    {"userID", user},
                                                    {"scoreType", "1"},
                                                    {"score", Base64::Encode("3")},
                                                    {"requestID", *id}}));
    // The same total submitted again is a new submission and needs a new id. Only a retry or a
    // resend may repeat an id, which the outbox tests check.
    board->RequestSendTotalScore(RegionType::Vexa, 3, nullptr);
    EXPECT_NE(Post(2).Field("requestID"), id);

    struct Case {
        RegionType region;
        PeriodType period;
        const char* country;
        const char* period_name;
    };
    // The region decides what goes into countryCode: All is sent as the word, Country as the code
    // from the local profile (KR here), and the two total boards as the numbers 0 and 1.
    const Case cases[] = {{RegionType::All, PeriodType::Monthly, "All", "Monthly"},
                          {RegionType::Country, PeriodType::Weekly, "KR", "Weekly"},
                          {RegionType::Score, PeriodType::Total, "0", "Total"},
                          {RegionType::Vexa, PeriodType::Total, "1", "Total"}};
    // Both rank requests must translate region and period in the same way. The list form differs
    // only by its amount field.
    for (const auto& c : cases) {
        board->RequestGetMyRank(c.region, c.period, nullptr);
        EXPECT_EQ(Post(Posts() - 1).fields, (platform::FormFields{{"gameCode", game},
                                                                  {"userID", user},
                                                                  {"countryCode", c.country},
                                                                  {"periodType", c.period_name}}));
        board->RequestGetMyRankList(7, c.region, c.period, nullptr);
        EXPECT_EQ(Post(Posts() - 1).url, std::string(kBoard) + "/getranklistmy_v2");
        EXPECT_EQ(Post(Posts() - 1).fields, (platform::FormFields{{"gameCode", game},
                                                                  {"userID", user},
                                                                  {"amount", Base64::Encode("7")},
                                                                  {"countryCode", c.country},
                                                                  {"periodType", c.period_name}}));
    }
}

TEST_F(LeaderboardTest, ListRowsAreFixedUpInEitherEncoding) {
    // The count comes first, then four fields for each row: key, rank, score, profile. Three rows
    // make 1 + 3 * 4 = 13 fields, the last one being the empty text after the final &. The rows
    // cover another player, the player's own key and a row without a profile.
    const std::string payload = "3&KEY_ONE&1&900&" + Profile("Mina", "JP") + "&" + kUser + "&2&800&" +
                                Profile("Remote", "US") + "&KEY_THREE&3&700&";
    for (const int flag : {0, 1}) {
        // Without this reset the second pass could find the list cached by the first one, and the
        // cache checks below would prove nothing about the cipher encoding.
        board->ResetRankInfo(PeriodType::Weekly);
        std::string country;
        const auto got = TopList(RegionType::Country, PeriodType::Weekly, RankReply(flag, payload), &country);
        ASSERT_TRUE(got && *got) << flag;
        EXPECT_EQ(country, "KR");
        const auto& rows = (*got)->userList;
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[0].UserKey, "KEY_ONE");
        EXPECT_EQ(rows[0].Rank, 1);
        EXPECT_EQ(rows[0].Score, 900);
        EXPECT_EQ(rows[0].metaInfo->UserName, "Mina");
        EXPECT_EQ(rows[0].metaInfo->CountryCode, "JP");
        // The service sent Remote and US for this key, so both values must have been replaced by
        // those of userInfo.
        EXPECT_EQ(rows[1].metaInfo->UserName, "Local") << "the own row shows the local profile";
        EXPECT_EQ(rows[1].metaInfo->CountryCode, "KR");
        // A row without a profile still gets something to show: a made-up name of Player and six
        // digits, and the country ETC.
        EXPECT_TRUE(std::regex_match(rows[2].metaInfo->UserName, std::regex("Player[0-9]{6}")));
        EXPECT_EQ(rows[2].metaInfo->CountryCode, "ETC");
        // The last argument picks between two separate cache slots: true for the top list, false
        // for the list around the player's own rank. Filling one must leave the other empty.
        const auto* cached = board->GetRankInfo(PeriodType::Weekly, RegionType::Country, true);
        ASSERT_NE(cached, nullptr);
        EXPECT_EQ(cached->userList.size(), 3u);
        EXPECT_EQ(board->GetRankInfo(PeriodType::Weekly, RegionType::Country, false), nullptr);
    }
}

TEST_F(LeaderboardTest, ListRowsCarryTheServicesScoreCheck) {
    struct Case {
        const char* meta;
        ScoreCheck check;
    };
    // Only the exact lower-case words count. Another case, a number instead of text, JSON that
    // breaks off, or no profile at all must each give None, so a row is not shown as verified by
    // accident.
    const Case cases[] = {
        {R"({"UserName":"A","CountryCode":"JP","ScoreCheck":"verified"})", ScoreCheck::Verified},
        {R"({"UserName":"A","CountryCode":"JP","ScoreCheck":"pending"})", ScoreCheck::Pending},
        {R"({"UserName":"A","CountryCode":"JP","ScoreCheck":"unverified"})", ScoreCheck::Unverified},
        {R"({"UserName":"A","CountryCode":"JP"})", ScoreCheck::None},  // a service that checks nothing
        {R"({"UserName":"A","ScoreCheck":"VERIFIED"})", ScoreCheck::None},
        {R"({"UserName":"A","ScoreCheck":1})", ScoreCheck::None},
        {R"({"UserName":"A","ScoreCheck":)", ScoreCheck::None},
        {"", ScoreCheck::None},
    };
    for (const Case& c : cases) {
        // The check is read for the player's own row too. Its name and country are replaced by the
        // local ones, and this makes sure the service's verdict is not lost in that replacement.
        for (const char* key : {"KEY_ONE", kUser}) {
            board->ResetRankInfo(PeriodType::Weekly);
            const std::string payload = std::string("1&") + key + "&1&900&" + c.meta;
            const auto got = TopList(RegionType::All, PeriodType::Weekly, RankReply(0, payload));
            ASSERT_TRUE(got && *got) << c.meta;
            ASSERT_EQ((*got)->userList.size(), 1u);
            EXPECT_EQ((*got)->userList[0].Check, c.check) << c.meta << " for " << key;
        }
    }
}

TEST_F(LeaderboardTest, TotalBoardsAreWorldwideAndAnEmptyListKeepsTheCache) {
    std::string country;
    // The helper's reply names KR, yet the callback must hear All, because a total board has no
    // country of its own.
    const auto first = TopList(RegionType::Vexa, PeriodType::Total, RankReply(0, "1&K&1&5&"), &country);
    EXPECT_EQ(country, "All") << "whatever country the reply names";
    ASSERT_TRUE(first && *first);

    // Flag 2: the payload as it is.
    const auto empty = TopList(RegionType::Vexa, PeriodType::Total, RankReply(2, "0"), &country);
    ASSERT_TRUE(empty && *empty) << "an empty list is a list";
    EXPECT_TRUE((*empty)->userList.empty());
    // The callback got the empty list, but the cache still holds the single row of the first
    // reply. Storing the empty list would wipe what can be shown until the next fetch.
    const auto* cached = board->GetRankInfo(PeriodType::Total, RegionType::Vexa, true);
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached->userList.size(), 1u);

    // The period's reset reaches the cache through the player records' link.
    board->RequestGetMyRankList(5, RegionType::All, PeriodType::Weekly, nullptr);
    // This fills the other slot, the list around the player's own rank, so that the reset below
    // has something to clear.
    Answer(Posts() - 1, RankReply(0, "1&K&4&50&"));
    ASSERT_NE(board->GetRankInfo(PeriodType::Weekly, RegionType::All, false), nullptr);
    // Only the named period is cleared: the Weekly list goes, while the Total list fetched earlier
    // stays.
    CallLink(PlayerLinks::Get().ResetRankInfo, static_cast<int32_t>(PeriodType::Weekly));
    EXPECT_EQ(board->GetRankInfo(PeriodType::Weekly, RegionType::All, false), nullptr);
    EXPECT_NE(board->GetRankInfo(PeriodType::Total, RegionType::Vexa, true), nullptr);
}

TEST_F(LeaderboardTest, UnreadableRowsAndRepliesAreLoggedUnderTheirRequest) {
    testbed::LogCapture log;
    // A profile that is not valid JSON costs the row only its name and country. The row stays in
    // the list with the fallback profile, and the log names its key.
    const auto row = TopList(RegionType::All, PeriodType::Monthly, RankReply(0, "1&BAD_ROW&1&5&{not json"));
    ASSERT_TRUE(row && *row);
    EXPECT_TRUE(log.Contains("metainfo parse error BAD_ROW"));
    EXPECT_EQ((*row)->userList[0].metaInfo->CountryCode, "ETC");

    struct Case {
        std::string body;
        const char* logged;
    };
    // Three ways a reply of status 1 can be unreadable: a payload that is not cipher text, a count
    // of 2 followed by a single row, and a flag that is not a number. Each must reach the callback
    // as a failure rather than as a shorter list.
    const Case cases[] = {
        {"1&KR&Weekly&1&notcipher", "RequestGetRankListTop Error "},
        {RankReply(0, "2&A&1&1&"), "RequestGetRankListTop Error "},  // rows missing: unreadable, not short
        {"1&KR&Weekly&x&" + Base64::Encode("0"), "RequestGetRankListTop Error "},
    };
    for (const auto& c : cases) {
        const auto got = TopList(RegionType::All, PeriodType::Monthly, c.body);
        ASSERT_TRUE(got) << c.body;
        EXPECT_FALSE(*got) << "a failure report: " << c.body;
        EXPECT_TRUE(log.Contains(c.logged)) << c.body;
    }
    // Here the counter must stay at 0: unlike the list request, these two log an unreadable answer
    // and do not call back. Code that waits for their callback has to allow for that.
    int reports = 0;
    board->RequestSendScore(5, 1, ScoreType::Set, [&](int32_t, int32_t, int32_t) { ++reports; });
    // Flag 0 announces Base64, and @ is not in its alphabet, so decoding fails.
    Answer(Posts() - 1, "1&0&@@");
    board->RequestGetMyRank(RegionType::All, PeriodType::Weekly,
                            [&](RegionType, const std::string&, int32_t, int32_t) { ++reports; });
    // The reply ends after the flag, so there is no payload field to read.
    Answer(Posts() - 1, "1&KR&Weekly&0");
    EXPECT_EQ(reports, 0) << "an unreadable answer to these is not reported";
    EXPECT_TRUE(log.Contains("RequestSendScoreWWW Error"));
    EXPECT_TRUE(log.Contains("RequestGetMyRankWWW Error "));
}

TEST_F(LeaderboardTest, RepliesReportTheirValuesAndEveryOtherStatusIsAFailure) {
    struct Case {
        std::string body;
        std::vector<int32_t> score, total,
            rank;  // (rank, result, count); (result, rank, score); (rank, score)
    };
    // Only status 1 is a success. An empty body, 0, 2 and -1 all have to end in a callback with
    // zeros, so a waiting screen gets its answer.
    const Case cases[] = {
        {"", {0, 0, 0}, {0, 0, 0}, {0, 0}},
        {"0", {0, 0, 0}, {0, 0, 0}, {0, 0}},
        {"2", {0, 0, 0}, {0, 0, 0}, {0, 0}},
        {"-1", {0, 0, 0}, {0, 0, 0}, {0, 0}},
    };
    for (const auto& c : cases) {
        std::vector<int32_t> score, total, rank;
        board->RequestSendScore(10, 1, ScoreType::Set, [&](int32_t a, int32_t b, int32_t n) {
            score = {a, b, n};
        });
        Answer(Posts() - 1, c.body);
        // The total must not be 0 here: a total of nothing is reported without a request, and
        // Answer would then complete the wrong post.
        board->RequestSendTotalScore(RegionType::Score, 10,
                                     [&](int32_t r, RegionType t, int32_t a, int32_t b) {
                                         EXPECT_EQ(t, RegionType::Score);
                                         total = {r, a, b};
                                     });
        Answer(Posts() - 1, c.body);
        // Starts as a marker, so the check for an empty country below can pass only if the
        // callback ran and wrote it.
        std::string country = "unset";
        board->RequestGetMyRank(RegionType::Country, PeriodType::Weekly,
                                [&](RegionType, const std::string& k, int32_t a, int32_t b) {
                                    rank = {a, b};
                                    country = k;
                                });
        Answer(Posts() - 1, c.body);
        EXPECT_EQ(score, c.score) << c.body;
        EXPECT_EQ(total, c.total) << c.body;
        EXPECT_EQ(rank, c.rank) << c.body;
        EXPECT_EQ(country, "") << c.body;
        const auto list = TopList(RegionType::All, PeriodType::Weekly, c.body);
        ASSERT_TRUE(list) << "every status is reported: " << c.body;
        EXPECT_FALSE(*list);
    }

    std::vector<int32_t> score, total, rank;
    std::string country;
    board->RequestSendScore(10, 1, ScoreType::Set, [&](int32_t a, int32_t b, int32_t n) {
        score = {a, b, n};
    });
    // The payload's fields reach the callback in the order they are sent: 4 is the rank, 1500 the
    // result and 321 the count.
    Answer(Posts() - 1, ScoreReply(1, "4&1500&321"));
    board->RequestSendTotalScore(RegionType::Vexa, 2, [&](int32_t r, RegionType, int32_t a, int32_t b) {
        total = {r, a, b};
    });
    // The payload's first field is not used for a total, so even an x there does no harm. The
    // reported result 1 is the reply's status, followed by rank 9 and score 88.
    Answer(Posts() - 1, ScoreReply(0, "x&9&88"));
    board->RequestGetMyRank(RegionType::Country, PeriodType::Weekly,
                            [&](RegionType, const std::string& k, int32_t a, int32_t b) {
                                rank = {a, b};
                                country = k;
                            });
    // The third field is ignored here as well. The country comes from the reply, JP, and not from
    // the local profile, which says KR.
    Answer(Posts() - 1, RankReply(1, "12&640&x", "JP"));
    EXPECT_EQ(score, (std::vector<int32_t>{4, 1500, 321}));
    EXPECT_EQ(total, (std::vector<int32_t>{1, 9, 88}));
    EXPECT_EQ(rank, (std::vector<int32_t>{12, 640}));
    EXPECT_EQ(country, "JP");
}

TEST_F(LeaderboardTest, TotalsOfNothingAndOfNoBoardAreNotSent) {
    testbed::LogCapture log;
    std::vector<int32_t> got;
    // A total of 0 is answered inside the call: the result is checked before any tick, and it must
    // already hold result 0 with the board it was asked for.
    board->RequestSendTotalScore(RegionType::Score, 0, [&](int32_t r, RegionType t, int32_t a, int32_t b) {
        got = {r, static_cast<int32_t>(t), a, b};
    });
    EXPECT_EQ(got, (std::vector<int32_t>{0, static_cast<int32_t>(RegionType::Score), 0, 0}));
    int reports = 0;
    // Totals exist for the Score and Vexa boards only. Asking for All is logged and dropped
    // without a callback, and the tick makes sure that none arrives late.
    board->RequestSendTotalScore(RegionType::All, 10,
                                 [&](int32_t, RegionType, int32_t, int32_t) { ++reports; });
    runtime.Tick(0.1);
    EXPECT_EQ(reports, 0);
    EXPECT_TRUE(log.Contains("Send TotalScore Type Error All"));
    EXPECT_EQ(Posts(), 0u);
}

TEST_F(LeaderboardTest, ALostReplyIsAskedOnceMore) {
    struct Case {
        int failures;
        int rankErrors;
        std::vector<int32_t> report;
    };
    // With one failure the retry brings the real values, 5 and 1200. With two, the callback gets
    // zeros and no third request goes out.
    for (const Case& c : {Case{1, 1, {5, 1200}}, Case{2, 2, {0, 0}}}) {
        testbed::LogCapture log;
        std::optional<std::vector<int32_t>> got;
        const size_t first = Posts();
        board->RequestGetMyRank(RegionType::All, PeriodType::Monthly,
                                [&](RegionType, const std::string&, int32_t a, int32_t b) {
                                    got = {{a, b}};
                                });
        // The second failure goes to post first + 1, which exists only if the tick after the first
        // failure has already sent the retry. This way the loop also checks that the retry comes
        // at once.
        for (int i = 0; i < c.failures; ++i) Fail(first + static_cast<size_t>(i));
        if (c.failures < 2) Answer(first + 1, RankReply(0, "5&1200&0"));
        ASSERT_EQ(Posts(), first + 2) << "one retry, no more";
        EXPECT_EQ(Post(first).fields, Post(first + 1).fields);
        ASSERT_TRUE(got);
        EXPECT_EQ(*got, c.report);
        int errors = 0;
        // Each failed attempt writes its own line. The comparison adds 1 for a match and 0
        // otherwise, and the log is opened anew for each case, so the counts do not add up across
        // cases.
        for (const auto& line : log.Lines()) errors += line.text == "Rank Error refused";
        EXPECT_EQ(errors, c.rankErrors);
    }
}

TEST_F(LeaderboardTest, ARenameRetriesTheSameCipherTextAndRenamesCachedRowsOnlyWhenAccepted) {
    // The two & in a row after 9 are the empty profile of OTHER, so that row gets a made-up name.
    // The player's own row is second, at index 1, which the checks below rely on.
    TopList(RegionType::All, PeriodType::Monthly,
            RankReply(0, std::string("2&OTHER&1&9&&") + kUser + "&2&5&"));
    // Looks the row up in the cache on each call, so it shows the current name and not a pointer
    // or copy taken before the rename.
    const auto ownName = [&] {
        return board->GetRankInfo(PeriodType::Monthly, RegionType::All, true)->userList[1].metaInfo->UserName;
    };
    ASSERT_EQ(ownName(), "Local");

    std::vector<int32_t> results;
    // The new profile is saved as soon as the change is asked for, before any reply. The cached
    // rows follow only after the service accepts it.
    board->ChangeUserName("Neo", [&](int32_t r) { results.push_back(r); });
    EXPECT_EQ(services.prefs->GetString("QuillonLBUserInfo"), Profile("Neo", "KR"));
    const size_t first = Posts() - 1;
    EXPECT_EQ(Post(first).url, std::string(kBoard) + "/updateuserinfo_v2");
    EXPECT_EQ(AESCipher::AES256_decrypt(*Post(first).Field("userInfo"), kCipherKey), Profile("Neo", "KR"));
    Fail(first);
    // The fields are compared while still encrypted, so the retry has to reuse the first cipher
    // text and not encrypt the profile again.
    EXPECT_EQ(Post(first + 1).fields, Post(first).fields);
    // A refusal is an answer, so it ends the request: one callback with 0, and no further retry.
    Answer(first + 1, "0");
    EXPECT_EQ(results, (std::vector<int32_t>{0}));
    EXPECT_EQ(ownName(), "Local") << "a refused rename keeps the cached name";

    board->ChangeUserName("Trinity", [&](int32_t r) { results.push_back(r); });
    Answer(Posts() - 1, "1");
    EXPECT_EQ(results, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(ownName(), "Trinity");
    // Only the player's own row may be renamed. The other row must still carry its made-up Player
    // name.
    EXPECT_EQ(board->GetRankInfo(PeriodType::Monthly, RegionType::All, true)
                  ->userList[0]
                  .metaInfo->UserName.find("Player"),
              0u);
}

TEST_F(LeaderboardTest, FirstRunMakesAProfileAsksTheCountryAndUploadsIt) {
    // No local profile, no stored one and no name in the player record: the start-up has to make
    // everything itself.
    board->userInfo = {};
    board->InitUserInfo();
    ASSERT_TRUE(recordName);
    EXPECT_TRUE(std::regex_match(*recordName, std::regex("Player[0-9]{6}")));
    // The made-up name is saved at once with an empty country, so it survives if the game ends
    // before the lookup is answered.
    EXPECT_EQ(services.prefs->GetString("QuillonLBUserInfo"), Profile(*recordName, ""));
    // Only the country lookup goes out at first. The profile upload waits until the country is
    // known.
    ASSERT_EQ(Posts(), 1u);
    EXPECT_EQ(Post(0).url, "http://127.0.0.1:8650/getcountryinfo");
    Answer(0, "1&S1I=");
    // The answer reaches three places: the player record, the stored profile and the upload, which
    // all have to agree.
    EXPECT_EQ(recordCountry, "KR");
    EXPECT_EQ(services.prefs->GetString("QuillonLBUserInfo"), Profile(*recordName, "KR"));
    ASSERT_EQ(Posts(), 2u);
    EXPECT_EQ(AESCipher::AES256_decrypt(*Post(1).Field("userInfo"), kCipherKey), Profile(*recordName, "KR"));
}

TEST_F(LeaderboardTest, AProfileLostWithTheStoreKeepsTheNameTheRecordsHold) {
    // The stored profile is gone but the player record still has a name. That name must be taken
    // over instead of a new made-up one, both in the store and in the upload.
    board->userInfo = {};
    recordName = "Mira";
    board->InitUserInfo();
    EXPECT_EQ(recordName, "Mira");
    EXPECT_EQ(services.prefs->GetString("QuillonLBUserInfo"), Profile("Mira", ""));
    ASSERT_EQ(Posts(), 1u);
    Answer(0, "1&S1I=");
    ASSERT_EQ(Posts(), 2u);
    EXPECT_EQ(AESCipher::AES256_decrypt(*Post(1).Field("userInfo"), kCipherKey), Profile("Mira", "KR"));
}

TEST_F(LeaderboardTest, AStoredProfileFollowsTheRecordsName) {
    struct Case {
        std::optional<std::string> record;
        std::string stored;
        const char* countryAnswer;         // none: no lookup expected
        std::vector<std::string> uploads;  // decrypted profiles sent, in order
        const char* recordAfter;
    };
    // The record's name wins over the stored one. If the record has no name, unset or empty, the
    // stored name is written into it instead, as with Kept.
    const Case cases[] = {
        // Known country: the service hears only of a changed name.
        {"Chosen", Profile("Old", "JP"), nullptr, {Profile("Chosen", "JP")}, "Chosen"},
        {"Same", Profile("Same", "JP"), nullptr, {}, "Same"},
        {std::nullopt, Profile("Kept", "JP"), nullptr, {}, "Kept"},
        // Unknown country: asked, and the profile goes up whatever the answer (2 is a failure too),
        // then a changed name follows once the upload is accepted.
        {"", Profile("Kept", ""), "2", {Profile("Kept", "")}, "Kept"},
        {"Chosen", Profile("Old", ""), "1&VVM=", {Profile("Old", "US"), Profile("Chosen", "US")}, "Chosen"},
    };
    for (const auto& c : cases) {
        // The same manager runs through all the cases, so the record, its country and the stored
        // profile are set again before each start-up.
        recordName = c.record;
        recordCountry.reset();
        services.prefs->SetString("QuillonLBUserInfo", c.stored);
        const size_t first = Posts();
        board->InitUserInfo();
        size_t next = first;
        if (c.countryAnswer) {
            ASSERT_EQ(Post(next).url, "http://127.0.0.1:8650/getcountryinfo") << c.stored;
            Answer(next++, c.countryAnswer);
        }
        std::vector<std::string> uploads;
        // Accepting an upload can trigger the next one, so Posts() is read again on each round. In
        // the last case Old with US goes up first, and only its acceptance brings out Chosen with
        // US.
        while (next < Posts()) {
            uploads.push_back(AESCipher::AES256_decrypt(*Post(next).Field("userInfo"), kCipherKey));
            Answer(next++, "1");
        }
        EXPECT_EQ(uploads, c.uploads) << c.stored;
        EXPECT_EQ(recordName, std::optional<std::string>(c.recordAfter)) << c.stored;
        const std::string country = board->userInfo.CountryCode;
        // The country stays unknown when the lookup fails, as with the answer 2, and then there is
        // nothing to compare with the record.
        if (!country.empty()) {
            EXPECT_EQ(recordCountry, country) << c.stored;
        }
    }
}

// ---- the outbox ----

TEST_F(LeaderboardTest, AFailedTotalWaitsInTheOutboxAndKeepsItsRequestID) {
    std::vector<int32_t> got;
    board->RequestSendTotalScore(RegionType::Score, 500, [&](int32_t r, RegionType, int32_t a, int32_t b) {
        got = {r, a, b};
    });
    // The first attempt and its one retry both fail. Only then is the callback told and the total
    // put into the outbox.
    Fail(0);
    Fail(1, "HTTP 502");
    EXPECT_EQ(got, (std::vector<int32_t>{0, 0, 0}));
    const auto id = Post(0).Field("requestID");
    EXPECT_EQ(Post(1).Field("requestID"), id) << "the retry is the same submission";
    ASSERT_EQ(Outbox().size(), 1u);

    // The next start sends it again, with the same id, so the service cannot count it twice.
    bool loaded = false;
    // A complete stored profile whose name matches the record keeps the start-up quiet: no country
    // lookup and no upload, so the third post can only be the resend.
    board->userInfo = {"Local", "KR"};
    services.prefs->SetString("QuillonLBUserInfo", Profile("Local", "KR"));
    recordName = "Local";
    board->Load([&] { loaded = true; });
    // Load reports back without waiting for the resend, so an unreachable service does not hold up
    // the start.
    EXPECT_TRUE(loaded);
    ASSERT_EQ(Posts(), 3u);
    EXPECT_EQ(Post(2).url, std::string(kBoard) + "/sendTotalScore");
    EXPECT_EQ(Post(2).fields, Post(0).fields);
    // A resend gets no retry of its own. The count of 5 posts below, the waiting total plus the
    // new score, would be higher otherwise.
    Fail(2);
    EXPECT_EQ(Outbox().size(), 1u) << "still unreachable: kept";

    // After the next game: sent first, and gone once the service answered.
    board->RequestSendScore(900, 1, ScoreType::Set, nullptr);
    ASSERT_EQ(Posts(), 5u);
    EXPECT_EQ(Post(3).Field("requestID"), id);
    EXPECT_EQ(Post(4).url, std::string(kBoard) + "/sendscore_v3");
    // Post 4 is still open here. Only the answered entry leaves the outbox, and the open score is
    // not in it.
    Answer(3, ScoreReply(0, "x&1&500"));
    EXPECT_TRUE(Outbox().empty());
}

TEST_F(LeaderboardTest, OutboxEntriesEndWithTheirBoardsPeriod) {
    // The fixture's clock: Tuesday 5 March 2024, 12:00 UTC.
    struct Case {
        const char* what;
        int updateType;  // 0: a total
        hours later;
        bool resent;
        const char* resentUpdateType;  // a weekly score whose day is over goes to the weekly boards only
    };
    // The start is Tuesday 12:00 UTC, so 12 hours reach midnight, and 5 days and 12 hours reach
    // Monday 00:00. The end itself already counts as over. A weekly score resent on a later day
    // changes its updateType from 2 to 3, and totals do not expire.
    const Case cases[] = {
        {"daily, before midnight UTC", 1, hours{11}, true, "1"},
        {"daily, at midnight UTC", 1, hours{12}, false, nullptr},
        {"weekly, the same day", 2, hours{11}, true, "2"},
        {"weekly, on Sunday", 2, hours{24 * 5 + 11}, true, "3"},
        {"weekly, at Monday 00:00 UTC", 2, hours{24 * 5 + 12}, false, nullptr},
        {"total, a month on", 0, hours{24 * 30}, true, nullptr},
    };
    for (const auto& c : cases) {
        // The local time is 9 hours ahead, so the local day ends at 15:00 UTC, only 3 hours on.
        // The daily case that is still resent after 11 hours shows that UTC decides, not the
        // player's clock.
        services.clock.Set(platform::UtcTime{sys_days{year{2024} / 3 / 5} + hours{12}}, 9 * 3600);
        services.prefs->DeleteKey(LeaderboardManager::OutboxKey);
        const size_t first = Posts();
        if (c.updateType)
            board->RequestSendScore(700, c.updateType, ScoreType::Set, nullptr);
        else
            board->RequestSendTotalScore(RegionType::Vexa, 2, nullptr);
        Fail(first);
        Fail(first + 1);
        ASSERT_EQ(Outbox().size(), 1u) << c.what;
        services.clock.Advance(c.later);
        board->ResendOutbox();
        // Two posts are the failed attempt and its retry. A third one appears only if the entry is
        // still within its period.
        EXPECT_EQ(Posts(), first + (c.resent ? 3 : 2)) << c.what;
        if (c.resent) {
            // The resend must equal the first form except for updateType, where the case names a
            // new value.
            auto expected = Post(first).fields;
            if (c.resentUpdateType)
                for (auto& [name, value] : expected)
                    if (name == "updateType") value = c.resentUpdateType;
            EXPECT_EQ(Post(first + 2).fields, expected) << c.what;
            Answer(first + 2, "1&0&" + Base64::Encode("1&1&1"));
        }
        // Empty in either case: an entry in time was answered, and one past its period was dropped
        // without being sent.
        EXPECT_TRUE(Outbox().empty()) << c.what;
    }
}

TEST_F(LeaderboardTest, OutboxKeepsTheNewestTwentyAndStopsAtTheFirstFailure) {
    for (int i = 0; i < 25; ++i) {
        const size_t first = Posts();
        board->RequestSendTotalScore(RegionType::Score, 100 + i, nullptr);
        // Each new game also tries what waits; fail everything this frame brought.
        for (size_t p = first; p < Posts(); ++p) services.web.Complete(p, WebResult::ConnectionError, 0, "");
        runtime.Tick(0.1);
        for (size_t p = first; p < Posts(); ++p) services.web.Complete(p, WebResult::ConnectionError, 0, "");
        runtime.Tick(0.1);
    }
    const auto outbox = Outbox();
    ASSERT_EQ(outbox.size(), LeaderboardManager::OutboxLimit);
    // Totals 100 to 124 were submitted and 20 fit, so the five oldest, 100 to 104, are gone and
    // the rest stay in order of submission.
    EXPECT_EQ(outbox.front()["score"], 105) << "the oldest went first";
    EXPECT_EQ(outbox.back()["score"], 124);

    const size_t first = Posts();
    // The second call finds a resend still open and sends nothing. When that one fails, the run
    // stops and all entries stay for a later try.
    board->ResendOutbox();
    board->ResendOutbox();  // one resend at a time
    ASSERT_EQ(Posts(), first + 1);
    Fail(first);
    EXPECT_EQ(Posts(), first + 1) << "an unreachable service is not asked for every entry";
    EXPECT_EQ(Outbox().size(), LeaderboardManager::OutboxLimit);
}

// ---- the replays that prove best scores ----

// A replay file's bytes as the recorder hands them over (the reader is not the leaderboard's).
std::string ReplayBytes(char fill, size_t size = 3000) {
    // The size counts only the filler. With the four bytes in front, the default gives 3004 bytes.
    return "VDDR" + std::string(size, fill);
}

// Adds a data folder of its own to the leaderboard fixture, so replays are really written to and
// read from disk.
struct ScoreReplayTest : LeaderboardTest {
    std::filesystem::path data;

    ScoreReplayTest() {
        // The test's name is part of the path, so tests that run side by side do not see each
        // other's replays. Anything left by an earlier run is removed before use.
        data = std::filesystem::temp_directory_path() /
               ("vdd-score-replays-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(data);
        platform::Services().paths.data = data.string();
    }
    ~ScoreReplayTest() override {
        // The static replay state is cleared before its folder is deleted, so neither a recording
        // nor a file carries over to the next test.
        ScoreReplays::Reset();
        std::filesystem::remove_all(data);
    }
    // Lists all files in the folder, whatever their ending, so half-written ones count too. A
    // missing folder counts as empty, since the iterator would throw on it. The names are sorted
    // because a directory has no fixed order.
    std::vector<std::string> Kept() const {
        std::vector<std::string> names;
        if (!std::filesystem::exists(ScoreReplays::Folder())) return names;
        for (const auto& e : std::filesystem::directory_iterator(ScoreReplays::Folder()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Submissions that were sent and not settled yet. They are kept in the preferences so that the
    // next start can find them if the process ends too early.
    nlohmann::json InFlight() {
        const std::string text = services.prefs->GetString(LeaderboardManager::InFlightKey, "");
        return text.empty() ? nlohmann::json::array() : nlohmann::json::parse(text);
    }
    // The game ends: the score is submitted in the frame its recording is finished in.
    void PlayAndSubmit(int32_t score, const std::string& replay, int32_t recordedScore) {
        ScoreReplays::GameBegan();
        board->RequestSendScore(score, 1, ScoreType::Set, nullptr);
        ScoreReplays::GameRecorded(replay, recordedScore);
        runtime.Tick(0.1);
    }
    // A restart: the manager's start-up, with its profile in place.
    void Restart() {
        services.prefs->SetString("QuillonLBUserInfo", Profile("Local", "KR"));
        recordName = "Local";
        board->Load([] {});
    }
};

TEST_F(ScoreReplayTest, ABestScoreGoesWithTheReplayOfTheGameThatMadeIt) {
    struct Case {
        const char* what;
        int32_t recordedScore;
        size_t size;
        bool attached;
    };
    // Base64 turns 3 bytes into 4 characters, so a field of MaxFieldBytes holds MaxFieldBytes / 4
    // * 3 bytes. ReplayBytes adds 4 bytes to the size, hence the - 4 for the largest that fits.
    // With - 3 the replay is one byte longer and needs another group of 4 characters.
    const Case cases[] = {
        {"the game's own replay", 900, 3000, true},
        {"a replay of another score", 899, 3000, false},
        {"the largest replay the field takes", 900, ScoreReplays::MaxFieldBytes / 4 * 3 - 4, true},
        {"a replay too large for the field", 900, ScoreReplays::MaxFieldBytes / 4 * 3 - 3, false},
    };
    for (const Case& c : cases) {
        const size_t first = Posts();
        const std::string replay = ReplayBytes('r', c.size);
        ScoreReplays::GameBegan();
        board->RequestSendScore(900, 1, ScoreType::Set, nullptr);
        // The send is held back, not merely unanswered: no post exists until the recording is
        // finished and a tick has passed.
        EXPECT_EQ(Posts(), first) << c.what << ": waits for the recording to finish";
        ScoreReplays::GameRecorded(replay, c.recordedScore);
        runtime.Tick(0.1);
        ASSERT_EQ(Posts(), first + 1) << c.what;
        EXPECT_EQ(Post(first).url, std::string(kBoard) + "/sendscore_v3");
        EXPECT_EQ(Post(first).Field("score"), Base64::Encode("900")) << c.what;
        const auto field = Post(first).Field("replay");
        EXPECT_EQ(field.has_value(), c.attached) << c.what;
        // The decoded field must match the recording byte for byte. At this point the replay is on
        // disk as well and the submission is noted as in flight, so both outlive a process that
        // ends now.
        if (field) {
            EXPECT_EQ(Base64::Decode(*field), replay) << c.what;
            EXPECT_EQ(Kept().size(), 1u) << c.what << ": kept until answered";
            EXPECT_EQ(InFlight().size(), 1u) << c.what;
        }
        // Any answer settles the submission, so the file and the in-flight note go together.
        Answer(first, ScoreReply(0, "3&900&40"));
        EXPECT_TRUE(Kept().empty()) << c.what << ": answered, so deleted";
        EXPECT_TRUE(InFlight().empty()) << c.what;
        // Take hands a replay out once. After a send it is used up, and in the case of the 899
        // recording it is refused because the scores differ.
        EXPECT_FALSE(ScoreReplays::Take(900)) << c.what << ": given up once, and only to its own score";
    }

    // No recording on (a continued game, after a game of the same score that sent nothing), or a
    // recording that never finishes: the score goes alone.
    ScoreReplays::GameBegan();
    // This replay has the score 500 and nobody took it. GameUnrecorded must discard it, or the
    // next score of 500 would go out with the replay of another game.
    ScoreReplays::GameRecorded(ReplayBytes('o'), 500);
    ScoreReplays::GameUnrecorded();
    // No recording is open, so the score goes at once, without a tick. It is the fifth post after
    // the four cases above.
    board->RequestSendScore(500, 1, ScoreType::Set, nullptr);
    ASSERT_EQ(Posts(), 5u);
    EXPECT_FALSE(Post(4).Field("replay"));
    ScoreReplays::GameBegan();
    board->RequestSendScore(600, 1, ScoreType::Set, nullptr);
    // The recording is opened but not finished. After kReplayWaitFrames ticks the manager stops
    // waiting and sends the score alone.
    for (int i = 0; i < LeaderboardManager::kReplayWaitFrames; ++i) runtime.Tick(0.1);
    ASSERT_EQ(Posts(), 6u);
    EXPECT_FALSE(Post(5).Field("replay"));
}

TEST_F(ScoreReplayTest, AKeptReplayGoesAgainWithItsScoreThroughTheOutboxAndARestart) {
    const std::string replay = ReplayBytes('a');
    PlayAndSubmit(900, replay, 900);
    Fail(0);
    Fail(1);
    EXPECT_EQ(Post(1).Field("replay"), Base64::Encode(replay)) << "the retry is the same submission";
    ASSERT_EQ(Outbox().size(), 1u);
    // The outbox entry holds only a mark that a replay exists. The bytes stay in the file, which
    // keeps the preferences small.
    EXPECT_EQ(Outbox()[0]["replay"], true);
    // After the second failure the submission has moved from the in-flight list to the outbox. It
    // must not stand in both, or a restart would send it twice.
    EXPECT_TRUE(InFlight().empty());
    ASSERT_EQ(Kept().size(), 1u);

    // Resent at the next start, still with its replay; still unreachable, still kept.
    Restart();
    ASSERT_EQ(Posts(), 3u);
    // The replay has been read back from disk here, and the form must still equal the first one in
    // all fields.
    EXPECT_EQ(Post(2).fields, Post(0).fields);
    Fail(2);
    EXPECT_EQ(Kept().size(), 1u);

    // The process ends while a submission is on its way: the next start sends it again, with its
    // replay, and keeps the replay until that one is answered.
    PlayAndSubmit(950, ReplayBytes('b'), 950);
    ASSERT_EQ(Posts(), 5u) << "what waits goes first";
    Fail(3);
    ASSERT_EQ(Post(4).Field("score"), Base64::Encode("950"));
    ASSERT_EQ(InFlight().size(), 1u);
    ASSERT_EQ(Kept().size(), 2u);
    const size_t before = Posts();
    // The start moves the open submission into the outbox behind the older entry. Only one resend
    // is out at a time, so 950 follows once 900 is answered.
    Restart();
    EXPECT_TRUE(InFlight().empty());
    ASSERT_EQ(Outbox().size(), 2u);
    ASSERT_GT(Posts(), before);
    EXPECT_EQ(Post(before).Field("replay"), Base64::Encode(replay));
    Answer(before, ScoreReply(0, "3&900&40"));
    ASSERT_EQ(Posts(), before + 2);
    EXPECT_EQ(Post(before + 1).Field("score"), Base64::Encode("950"));
    EXPECT_EQ(Post(before + 1).Field("replay"), Base64::Encode(ReplayBytes('b')));
    Answer(before + 1, ScoreReply(0, "2&950&40"));
    EXPECT_TRUE(Outbox().empty());
    EXPECT_TRUE(Kept().empty()) << "every answered submission's replay is deleted";
}

// The replay is optional proof and the score is what counts: whatever happens to the file, the
// resend has to go out with the score and without the replay field.
TEST_F(ScoreReplayTest, ALostOrDamagedReplayNeverHoldsUpItsScore) {
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> harm;
    };
    const Case cases[] = {
        {"deleted", [](const std::filesystem::path& p) { std::filesystem::remove(p); }},
        {"cut short", [](const std::filesystem::path& p) { std::filesystem::resize_file(p, 1000); }},
        {"one byte changed",
         [](const std::filesystem::path& p) {
             // Overwrites one filler byte, a d, with an x in place. The length stays the same, so
             // comparing sizes alone would not notice this.
             std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(100);
             f.put('x');
         }},
        {"the folder is a file",
         [](const std::filesystem::path& p) {
             // Replaces the whole replay folder with a plain file, so even opening a path below it
             // fails.
             std::filesystem::remove_all(p.parent_path());
             std::ofstream(p.parent_path()) << "x";
         }},
    };
    for (const Case& c : cases) {
        // Each case starts with an empty folder and outbox, so the damage done by the one before
        // does not reach it and Kept() holds exactly one file.
        std::filesystem::remove_all(data);
        services.prefs->DeleteKey(LeaderboardManager::OutboxKey);
        const size_t first = Posts();
        PlayAndSubmit(900, ReplayBytes('d'), 900);
        Fail(first);
        Fail(first + 1);
        ASSERT_EQ(Kept().size(), 1u) << c.what;
        c.harm(std::filesystem::path(ScoreReplays::Folder()) / Kept().front());
        board->ResendOutbox();
        ASSERT_EQ(Posts(), first + 3) << c.what;
        EXPECT_EQ(Post(first + 2).Field("score"), Base64::Encode("900")) << c.what;
        EXPECT_FALSE(Post(first + 2).Field("replay")) << c.what;
        Answer(first + 2, ScoreReply(0, "3&900&40"));
        EXPECT_TRUE(Outbox().empty()) << c.what;
    }
    // Without a data folder nothing is kept, and the score still goes with its replay the first time.
    std::filesystem::remove_all(data);
    // With no folder to write to, the first send takes the replay from memory. By the time of the
    // resend there is no copy left, so the score goes alone.
    platform::Services().paths.data.clear();
    const size_t first = Posts();
    PlayAndSubmit(900, ReplayBytes('e'), 900);
    EXPECT_TRUE(Post(first).Field("replay"));
    Fail(first);
    Fail(first + 1);
    board->ResendOutbox();
    ASSERT_EQ(Posts(), first + 3);
    EXPECT_FALSE(Post(first + 2).Field("replay"));
}

TEST_F(ScoreReplayTest, AServiceThatRefusesTheFormsSizeTakesTheScoreWithoutItsReplay) {
    // HTTP 413 means the request body is too large. It arrives as a protocol error with a status,
    // unlike the lost connection that Fail produces, and the manager has to treat the two
    // differently.
    const auto tooLarge = [&](size_t i) {
        ASSERT_TRUE(services.web.Complete(i, WebResult::ProtocolError, 413, "0", "HTTP 413"));
        runtime.Tick(0.1);
    };
    // Sent now: refused for its size, then sent again at once without the replay, no retry spent.
    PlayAndSubmit(900, ReplayBytes('s'), 900);
    tooLarge(0);
    ASSERT_EQ(Posts(), 2u);
    EXPECT_FALSE(Post(1).Field("replay"));
    EXPECT_EQ(Post(1).Field("score"), Base64::Encode("900"));
    // This is the first failure that uses up the retry, so a third post follows. It stays without
    // the replay, since the service has already refused that size.
    Fail(1);
    ASSERT_EQ(Posts(), 3u) << "the one retry still stands";
    EXPECT_FALSE(Post(2).Field("replay"));
    Fail(2);
    // From the outbox: the same.
    ASSERT_EQ(Outbox().size(), 1u);
    board->ResendOutbox();
    ASSERT_EQ(Posts(), 4u);
    // Leaving the replay out applied to that submission only. The file was kept, so the resend
    // tries with it again and drops it after a second refusal.
    EXPECT_TRUE(Post(3).Field("replay"));
    tooLarge(3);
    ASSERT_EQ(Posts(), 5u);
    EXPECT_FALSE(Post(4).Field("replay"));
    Answer(4, ScoreReply(0, "3&900&40"));
    EXPECT_TRUE(Outbox().empty());
    EXPECT_TRUE(Kept().empty());
}

TEST_F(ScoreReplayTest, TheReplayFolderHoldsOnlyTheReplaysOfWaitingScores) {
    // More failed games than the outbox holds: the replays of dropped entries go with them.
    for (int i = 0; i < 25; ++i) {
        const size_t first = Posts();
        // Each game has its own filler byte and score, so no two replays are alike and each
        // belongs to one entry.
        PlayAndSubmit(100 + i, ReplayBytes(static_cast<char>('A' + i)), 100 + i);
        for (size_t p = first; p < Posts(); ++p) services.web.Complete(p, WebResult::ConnectionError, 0, "");
        runtime.Tick(0.1);
        for (size_t p = first; p < Posts(); ++p) services.web.Complete(p, WebResult::ConnectionError, 0, "");
        runtime.Tick(0.1);
    }
    // 25 games failed and 20 entries fit, so five entries were dropped, and their five files must
    // be gone too.
    ASSERT_EQ(Outbox().size(), LeaderboardManager::OutboxLimit);
    EXPECT_EQ(Kept().size(), LeaderboardManager::OutboxLimit);
    // The entry's id is also the name of its file. Equal counts alone would not show that the
    // right files were kept.
    for (const auto& entry : Outbox())
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(ScoreReplays::Folder()) /
                                            (entry["id"].get<std::string>() + ".vddr")));

    // A start deletes what no entry names: a stray file, a half-written one.
    std::ofstream(std::filesystem::path(ScoreReplays::Folder()) / "0123abcd.vddr") << "VDDR";
    std::ofstream(std::filesystem::path(ScoreReplays::Folder()) / "0123abce.vddr.part") << "VDDR";
    // Closes whatever is still open, so no resend under way stands in the way of the restart.
    for (size_t p = 0; p < Posts(); ++p) services.web.Complete(p, WebResult::ConnectionError, 0, "");
    runtime.Tick(0.1);
    Restart();
    // Kept() counts files with any ending, so the count is back at the limit only if both the
    // stray replay and the .part file were deleted and no waiting replay went with them.
    EXPECT_EQ(Kept().size(), LeaderboardManager::OutboxLimit);
}

}  // namespace
