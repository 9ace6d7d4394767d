// Reading the leaderboard service's replies, apart from the requests so that tests and the fuzzer
// reach them without a network or a scene.
//
// A reply is an "&"-separated body whose first field is the status: 1 an answer, 0 a refusal. An
// empty body and every status other than 1 are failures (the service has no third meaning, and a
// caller that hears nothing waits for ever). A payload field is decoded by its encoding flag: 0
// Base64, 1 the payload cipher (AESCipher under the game's key), anything else taken as it is; the
// decoded text is "&"-separated again. A field that is missing or not a number makes the reply
// Unreadable with the reason in `error`; the caller logs it under its own name.
//
// The profile JSON is {"UserName":"..","CountryCode":".."} without spaces; reading ignores other
// members and leaves missing ones empty. Nothing here throws.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "services/LeaderboardManager.hpp"

namespace LeaderboardReplies {

enum class ReplyKind { Answer, Failure, Unreadable };

template <class T>
struct Reply {
    ReplyKind kind = ReplyKind::Failure;
    T value{};
    std::string error;
};

struct SendScoreValues {
    int32_t rank = 0;
    int32_t scoreResult = 0;
    int32_t totalUserCount = 0;
};
struct TotalScoreValues {
    int32_t rank = 0;
    int32_t score = 0;
};
struct MyRankValues {
    std::string country;
    int32_t rank = 0;
    int32_t score = 0;
};
struct RankListValues {
    std::string country;
    QuillonGetRankInfo list;
};

// The player's own row shows the local profile whatever the service sent.
struct OwnProfile {
    std::string userKey;
    QuillonRankUserInfo info;
};

// /updateuserinfo_v2: the status number as sent (an empty body answers 0).
Reply<int32_t> ParseUserInfoReply(std::string_view body);
// /sendscore_v3: rank, scoreResult, totalUserCount.
Reply<SendScoreValues> ParseSendScoreReply(std::string_view body, const std::string& key);
// /sendTotalScore: rank and the board's total.
Reply<TotalScoreValues> ParseSendTotalScoreReply(std::string_view body, const std::string& key);
// /getmyrank_v2: the country field, rank and score.
Reply<MyRankValues> ParseMyRankReply(std::string_view body, const std::string& key);
// /getranklisttop_v2 and /getranklistmy_v2: the country field and the rows, fixed up: the own row
// shows `own`, other rows without a name get "Player" and six random digits, without a country "ETC".
// A row whose profile cannot be read is logged ("metainfo parse error <user key>") and kept.
Reply<RankListValues> ParseRankListReply(std::string_view body, const std::string& key,
                                         const OwnProfile& own);
// The list payload alone (after decoding): the row count, then four fields a row. Throws on a
// missing or non-numeric field.
QuillonGetRankInfo ParseRankListPayload(std::string_view payload, const OwnProfile& own);

std::string ProfileToJson(const QuillonRankUserInfo& info);
QuillonRankUserInfo ProfileFromJson(std::string_view json);  // throws on text that is not a profile
// The service's "ScoreCheck" of a row's profile text; None for no such key, another value, or text that
// is not an object. Never throws.
ScoreCheck ScoreCheckFromJson(std::string_view json);
// "Player" and six random digits, as a fresh profile and a nameless row are called.
std::string GeneratedPlayerName();

}  // namespace LeaderboardReplies
