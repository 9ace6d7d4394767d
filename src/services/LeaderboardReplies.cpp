/*
 * Turns reply bodies into typed values. The score, rank and list reply parsers hand a lambda to
 * ReadAnswer, which splits the body, checks the status and calls the lambda; the lambda picks its
 * fields and has DecodePayload unpack the payload into fields of its own. Rank lists go on to
 * ReadRows, which builds the rows and completes their profiles. Bad input is signalled by
 * throwing, and ReadAnswer turns that into an Unreadable reply. The random engine behind generated
 * names is the only state kept between calls.
 */
#include "services/LeaderboardReplies.hpp"

#include <spdlog/spdlog.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <random>
#include <stdexcept>

#include "services/AESCipher.hpp"
#include "services/QuillonRequest.hpp"

namespace LeaderboardReplies {
namespace {

using Fields = std::vector<std::string>;

const std::string& At(const Fields& fields, size_t index) {
    return QuillonRequest::FieldAt(fields, index);
}
int32_t IntAt(const Fields& fields, size_t index) {
    return QuillonRequest::ParseInt(At(fields, index));
}

// Base64 has no "&" in its alphabet, so such a payload comes through the split of the body whole.
// Flag 0 with MyYxJjI1MA== decodes to 3&1&250 and gives the fields 3, 1 and 250.
Fields DecodePayload(const std::string& flag, const std::string& payload, const std::string& key) {
    const int32_t encoding = QuillonRequest::ParseInt(flag);
    if (encoding == 0) {
        auto text = QuillonRequest::FromB64(payload);
        if (!text) throw std::invalid_argument("payload is not Base64");
        return QuillonRequest::Split(*text);
    }
    // A payload that does not decrypt comes back empty, and its first number then fails to read.
    if (encoding == 1) return QuillonRequest::Split(AESCipher::AES256_decrypt(payload, key));
    return QuillonRequest::Split(payload);
}

// Runs `read` over the fields of an answer (status 1); every other status is a failure.
template <class T, class Read>
Reply<T> ReadAnswer(std::string_view body, Read read) {
    // Starts as Failure, so an empty body or a status other than 1 returns it untouched, and
    // `read` never sees the fields of a refusal.
    Reply<T> reply;
    if (body.empty()) return reply;
    try {
        const Fields fields = QuillonRequest::Split(body);
        if (IntAt(fields, 0) != 1) return reply;
        reply.value = read(fields);
        reply.kind = ReplyKind::Answer;
    } catch (const std::exception& e) {
        reply = {};
        reply.kind = ReplyKind::Unreadable;
        reply.error = e.what();
    }
    return reply;
}

// Seeded once, on the first call; later calls continue the same sequence.
std::mt19937& Random() {
    static std::mt19937 engine{std::random_device{}()};
    return engine;
}

}  // namespace

// Does without ReadAnswer, which would make a Failure of status 0 or an empty body: here both are
// an Answer with value 0, and the caller judges the number.
Reply<int32_t> ParseUserInfoReply(std::string_view body) {
    Reply<int32_t> reply;
    reply.kind = ReplyKind::Answer;
    if (body.empty()) return reply;
    try {
        reply.value = IntAt(QuillonRequest::Split(body), 0);
    } catch (const std::exception& e) {
        reply = {ReplyKind::Unreadable, 0, e.what()};
    }
    return reply;
}

Reply<SendScoreValues> ParseSendScoreReply(std::string_view body, const std::string& key) {
    return ReadAnswer<SendScoreValues>(body, [&](const Fields& fields) {
        const Fields payload = DecodePayload(At(fields, 1), At(fields, 2), key);
        return SendScoreValues{IntAt(payload, 0), IntAt(payload, 1), IntAt(payload, 2)};
    });
}

// Payload field 0 is skipped, yet it must be there: rank is field 1 and the total field 2.
Reply<TotalScoreValues> ParseSendTotalScoreReply(std::string_view body, const std::string& key) {
    return ReadAnswer<TotalScoreValues>(body, [&](const Fields& fields) {
        const Fields payload = DecodePayload(At(fields, 1), At(fields, 2), key);
        return TotalScoreValues{IntAt(payload, 1), IntAt(payload, 2)};
    });
}

Reply<MyRankValues> ParseMyRankReply(std::string_view body, const std::string& key) {
    return ReadAnswer<MyRankValues>(body, [&](const Fields& fields) {
        const Fields payload = DecodePayload(At(fields, 3), At(fields, 4), key);
        return MyRankValues{At(fields, 1), IntAt(payload, 0), IntAt(payload, 1)};
    });
}

static QuillonGetRankInfo ReadRows(const std::vector<std::string>& payload, const OwnProfile& own) {
    QuillonGetRankInfo list;
    const int32_t count = QuillonRequest::ParseInt(QuillonRequest::FieldAt(payload, 0));
    if (count < 0) throw std::invalid_argument("negative row count");
    // Every row must be there before any is kept: a cut reply is unreadable, not short.
    if (static_cast<size_t>(count) > (payload.size() - 1) / 4)
        throw std::out_of_range("reply has " + std::to_string(payload.size()) + " payload fields for " +
                                std::to_string(count) + " rows");
    // The count has passed the check above, so a reply cannot reserve more rows than it has fields
    // for. Nine fields hold (9 - 1) / 4 = 2 rows; a count of 3 has already thrown.
    list.userList.reserve(static_cast<size_t>(count));
    for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
        // Field 0 is the count, so row 0 takes fields 1 to 4 and row 1 fields 5 to 8.
        const size_t at = 4 * i + 1;
        QuillonRankInfo row;
        row.UserKey = payload[at];
        row.Rank = QuillonRequest::ParseInt(payload[at + 1]);
        row.Score = QuillonRequest::ParseInt(payload[at + 2]);
        if (const std::string& meta = payload[at + 3]; !meta.empty()) {
            // Caught for each row, or one bad profile would make the whole list Unreadable. With
            // {"UserName":5,"ScoreCheck":"verified"} the name fails to read, but the row stays and
            // its check is still Verified.
            try {
                row.metaInfo = ProfileFromJson(meta);
            } catch (const std::exception&) {
                spdlog::warn("metainfo parse error {}", QuillonRequest::ForLog(row.UserKey));
            }
            // The service's, even on the player's own row, whose profile is replaced below.
            row.Check = ScoreCheckFromJson(meta);
        }
        if (!row.metaInfo) row.metaInfo = QuillonRankUserInfo{};
        // Without the test for an empty own key, a row with an empty user key would pass for the
        // player's.
        if (!own.userKey.empty() && row.UserKey == own.userKey) {
            row.metaInfo = own.info;
        } else {
            // Drawn anew at each parse, so a nameless row can change its name when the list is
            // read again.
            if (row.metaInfo->UserName.empty()) row.metaInfo->UserName = GeneratedPlayerName();
            if (row.metaInfo->CountryCode.empty()) row.metaInfo->CountryCode = "ETC";
        }
        list.userList.push_back(std::move(row));
    }
    return list;
}

Reply<RankListValues> ParseRankListReply(std::string_view body, const std::string& key,
                                         const OwnProfile& own) {
    return ReadAnswer<RankListValues>(body, [&](const Fields& fields) {
        const Fields payload = DecodePayload(At(fields, 3), At(fields, 4), key);
        return RankListValues{At(fields, 1), ReadRows(payload, own)};
    });
}

QuillonGetRankInfo ParseRankListPayload(std::string_view payload, const OwnProfile& own) {
    return ReadRows(QuillonRequest::Split(payload), own);
}

std::string ProfileToJson(const QuillonRankUserInfo& info) {
    // Keeps the order of insertion; plain nlohmann::json would sort the keys and put CountryCode
    // first.
    nlohmann::ordered_json json;
    json["UserName"] = info.UserName;
    json["CountryCode"] = info.CountryCode;
    // A name typed by the player may carry broken UTF-8; it must still be stored and sent.
    return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

QuillonRankUserInfo ProfileFromJson(std::string_view text) {
    const auto json = nlohmann::json::parse(text);
    if (!json.is_object()) throw std::invalid_argument("profile is not an object");
    QuillonRankUserInfo info;
    const auto read = [&](const char* name, std::string& into) {
        const auto it = json.find(name);
        // A missing or null member stays empty, while one of another type throws in the get below.
        if (it == json.end() || it->is_null()) return;
        into = it->get<std::string>();
    };
    read("UserName", info.UserName);
    read("CountryCode", info.CountryCode);
    return info;
}

std::string GeneratedPlayerName() {
    std::uniform_int_distribution<int> digits(0, 999999);
    char text[16];
    // Padded with zeros, so 42 gives Player000042; the 12 characters and the terminator fit the
    // buffer.
    std::snprintf(text, sizeof text, "Player%06d", digits(Random()));
    return text;
}

ScoreCheck ScoreCheckFromJson(std::string_view text) {
    // With exceptions off, broken text gives a discarded value, which is no object and so ends as
    // None.
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object()) return ScoreCheck::None;
    const auto it = json.find("ScoreCheck");
    if (it == json.end() || !it->is_string()) return ScoreCheck::None;
    const std::string& value = it->get_ref<const std::string&>();
    if (value == "verified") return ScoreCheck::Verified;
    if (value == "pending") return ScoreCheck::Pending;
    if (value == "unverified") return ScoreCheck::Unverified;
    return ScoreCheck::None;
}

}  // namespace LeaderboardReplies
