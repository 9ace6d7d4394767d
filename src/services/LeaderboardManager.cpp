/*
 * Talks to the score service through form posts and keeps undelivered results for a later try. A
 * request passes through Send to the SendWWW routine, and its handler gets the reply, or null when
 * nothing was delivered. Undelivered scores and totals wait in an outbox in the preference store;
 * a score whose replay was kept is also noted as in flight before it goes. Load restores the
 * profile, moves cut-short submissions to the outbox and starts resending, in that order. Rank
 * lists are cached by period, region and list kind, and GetRankInfo reads them without a request.
 */
#include "services/LeaderboardManager.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <set>

#include "platform/Services.hpp"
#include "services/AESCipher.hpp"
#include "services/LeaderboardReplies.hpp"
#include "services/QuillonCommon.hpp"
#include "services/QuillonRequest.hpp"
#include "services/ScoreReplays.hpp"
#include "services/ServiceLinks.hpp"

namespace {

using namespace std::chrono;
using LeaderboardReplies::ReplyKind;

// The pointer is not checked, so the platform services must be in place before anything here runs.
platform::IPreferenceStore& Prefs() {
    return *platform::Services().prefs;
}

// The form of the player's key that requests carry. ChangeUserName compares rows with the plain
// key instead.
std::string UserID() {
    return QuillonRequest::B64(QuillonCommon::GetUserIndex());
}

// Whole seconds since 1970 in UTC, the unit of "expires" and "dailyEnds" in the stored entries.
int64_t NowSeconds() {
    return floor<seconds>(platform::Services().clock->Now().utc).time_since_epoch().count();
}

// The boards' periods end at 00:00 UTC (daily) and on Monday 00:00 UTC (weekly).
int64_t NextDailyEnd(int64_t now) {
    // Rounds down to midnight, then adds a day: 90000 lies in day 1, so the end is 172800. A time
    // exactly at midnight gives the following midnight, so the result is later than now.
    const sys_days today = floor<days>(sys_seconds{seconds{now}});
    return (sys_seconds{today + days{1}}).time_since_epoch().count();
}
int64_t NextWeeklyEnd(int64_t now) {
    const sys_days today = floor<days>(sys_seconds{seconds{now}});
    const unsigned iso = weekday{today}.iso_encoding();  // Monday 1 .. Sunday 7
    // Monday adds 7 days, Wednesday 5 and Sunday 1. It never adds 0, so a game on Monday at 00:00
    // belongs to the week that has just begun.
    return (sys_seconds{today + days{8 - iso}}).time_since_epoch().count();
}

// Unique per submission: 128 random bits, so two installs never collide.
std::string NewRequestID() {
    static std::mt19937_64 engine{std::random_device{}()};
    char text[40];
    // Each number is padded to 16 hex digits, which makes 32 characters and the closing null,
    // within the 40 reserved. The ID also names the kept replay and the stored entry of its
    // submission.
    std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(engine()),
                  static_cast<unsigned long long>(engine()));
    return text;
}

// Reads the store afresh on each call; there is no copy in memory that could go stale between
// routines. A missing, damaged or non-array text gives an empty array, so callers can loop without
// a check.
nlohmann::json ReadOutbox() {
    const std::string text = Prefs().GetString(LeaderboardManager::OutboxKey, "");
    if (text.empty()) return nlohmann::json::array();
    try {
        auto json = nlohmann::json::parse(text);
        // Valid JSON of another type falls through to the same warning as text that does not
        // parse.
        if (json.is_array()) return json;
    } catch (const std::exception&) {
    }
    spdlog::warn("Leaderboard: the stored outbox is unreadable; starting a new one");
    return nlohmann::json::array();
}

void WriteOutbox(const nlohmann::json& outbox) {
    Prefs().SetString(LeaderboardManager::OutboxKey, outbox.dump());
    // Flushed at once, because the entry matters most when the process ends soon after.
    Prefs().Flush();
}

// The end itself counts as expired: a daily score is too old at 00:00 sharp. An entry without a
// whole-number "expires" never expires, which is the case for the totals.
bool Expired(const nlohmann::json& entry, int64_t now) {
    const auto it = entry.find("expires");
    return it != entry.end() && it->is_number_integer() && it->get<int64_t>() <= now;
}

// Has the shape of the outbox, but damaged text is dropped without a warning.
nlohmann::json ReadInFlight() {
    const std::string text = Prefs().GetString(LeaderboardManager::InFlightKey, "");
    if (text.empty()) return nlohmann::json::array();
    try {
        auto json = nlohmann::json::parse(text);
        if (json.is_array()) return json;
    } catch (const std::exception&) {
    }
    return nlohmann::json::array();
}

void WriteInFlight(const nlohmann::json& entries) {
    Prefs().SetString(LeaderboardManager::InFlightKey, entries.dump());
    Prefs().Flush();
}

// A submission with a replay is noted before it goes, so that one cut short by the end of the
// process goes again, with its replay, at the next start.
void NoteInFlight(nlohmann::json entry) {
    nlohmann::json entries = ReadInFlight();
    // New entries go to the end, so the front is the oldest. Its kept replay is forgotten with it,
    // or the replay would stay behind with no entry pointing to it. The loop stops one below the
    // limit, which leaves room for the new entry.
    while (entries.size() >= LeaderboardManager::OutboxLimit) {
        if (entries.front().is_object()) ScoreReplays::Forget(entries.front().value("id", std::string()));
        entries.erase(entries.begin());
    }
    entries.push_back(std::move(entry));
    WriteInFlight(entries);
}

void ClearInFlight(const std::string& id) {
    nlohmann::json entries = ReadInFlight();
    const auto before = entries.size();
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const nlohmann::json& e) {
                                     // Entries that are not objects go too; calling value() on one
                                     // would throw.
                                     return !e.is_object() || e.value("id", std::string()) == id;
                                 }),
                  entries.end());
    // A changed size is the sign that something was removed; otherwise the store is not written.
    if (entries.size() != before) WriteInFlight(entries);
}

// Works on a fresh copy of the outbox, not on the one the resend routine loops over, so entries
// added while that routine waited for a reply are not overwritten.
void RemoveFromOutbox(const std::string& id) {
    ScoreReplays::Forget(id);
    nlohmann::json outbox = ReadOutbox();
    const auto before = outbox.size();
    outbox.erase(std::remove_if(outbox.begin(), outbox.end(),
                                [&](const nlohmann::json& e) { return e.value("id", std::string()) == id; }),
                 outbox.end());
    if (outbox.size() != before) WriteOutbox(outbox);
}

// A service that refuses a form this large (one of before score replays, with a smaller body
// limit) takes the score without its replay.
bool DropReplayIfTooLarge(const platform::WebRequest& request, platform::FormFields& fields) {
    // 413 is the HTTP status for a body that is too large. Other failures leave the fields
    // untouched.
    if (request.result != platform::WebResult::ProtocolError || request.responseCode != 413) return false;
    const auto before = fields.size();
    fields.erase(
        std::remove_if(fields.begin(), fields.end(), [](const auto& f) { return f.first == "replay"; }),
        fields.end());
    // True is returned only when a replay was really taken out. A second refusal therefore counts
    // as an ordinary failure, and a caller that repeats on true cannot loop for ever.
    if (fields.size() == before) return false;
    spdlog::warn("Leaderboard: the service refuses a score with its replay as too large; it goes without");
    return true;
}

// Reverses the "scoreType" number that RequestSendTotalScore writes into an outbox entry.
RegionType TotalType(int32_t scoreType) {
    return scoreType == 1 ? RegionType::Vexa : RegionType::Score;
}

}  // namespace

void LeaderboardManager::Initialize() {
    SceneSingleton<LeaderboardManager>::Initialize();
    const auto& deployment = *platform::Services().deployment;
    // The deployment's values fill only what is still empty, so an address or key already set on
    // the component wins.
    if (address.empty()) address = deployment.GetString("LeaderboardAddress");
    if (gameKey.empty()) gameKey = deployment.GetString("GameKey");
    if (encryptKey.empty()) encryptKey = deployment.GetString("LeaderboardCipherKey");
    // Paths begin with '/'; a base that ends with one would ask for "//path".
    while (!address.empty() && address.back() == '/') address.pop_back();
}

void LeaderboardManager::Load(std::function<void()> complete) {
    // The profile comes first because resent scores carry its country code. Recovery comes before
    // the resend because the resend routine works on the outbox as it is when it starts. None of
    // the replies is waited for: complete is called straight away, and it must not be empty.
    InitUserInfo();
    RecoverInFlight();
    ResendOutbox();
    complete();
}

// ---- the profile ----

void LeaderboardManager::StoreUserInfo() {
    Prefs().SetString(UserInfoKey, LeaderboardReplies::ProfileToJson(userInfo));
    Prefs().Flush();
}

void LeaderboardManager::SendUserInfo(std::function<void(int32_t result)> done) {
    // Encrypted once: the retry sends these very bytes.
    platform::FormFields fields{
        {"gameCode", QuillonRequest::B64(gameKey)},
        {"userID", UserID()},
        {"userInfo", AESCipher::AES256_encrypt(LeaderboardReplies::ProfileToJson(userInfo), encryptKey)}};
    Send("/updateuserinfo_v2", std::move(fields), "Rank Error ",
         [done = std::move(done)](const platform::WebRequest* reply) {
             // No delivery is reported as 0. An unreadable reply is logged and done is not called,
             // so callers must not count on an answer.
             if (!reply) {
                 if (done) done(0);
                 return;
             }
             const auto parsed = LeaderboardReplies::ParseUserInfoReply(reply->text);
             if (parsed.kind == ReplyKind::Unreadable) {
                 spdlog::error("RequestUpdateUserInfoWWW Error {}", parsed.error);
                 return;
             }
             if (done) done(parsed.value);
         });
}

// The record shows the name the player chose; the service learns it when the two differ.
void LeaderboardManager::SyncRecordName() {
    // An absent or empty record name says nothing about the player's choice and changes nothing.
    // ChangeUserName stores the new name before sending, so the two agree from then on even if the
    // request fails.
    const auto recordName = ServiceLinks::CallUserName();
    if (recordName && !recordName->empty() && *recordName != userInfo.UserName)
        ChangeUserName(*recordName, nullptr);
}

void LeaderboardManager::InitUserInfo() {
    QuillonCommon::GetUserIndex();
    // The answers below can arrive after this component is gone, so they hold a Ref and test it
    // before touching a member.
    engine::Ref<LeaderboardManager> self(this);
    // Without a QuillonCommon instance the answer is given at once as a failure. The profile is
    // then still stored and sent, just without a country.
    const auto askCountry = [self](std::function<void(int, std::optional<std::string>)> answer) {
        if (auto* common = QuillonCommon::Instance())
            common->RequestCountryInfo(std::move(answer));
        else
            answer(0, std::nullopt);
    };
    auto& links = ServiceLinks::Get();

    // There are three ways on from here. A stored profile with a country needs no country request,
    // one without a country asks for it and then sends the profile, and with nothing stored a new
    // profile is made.
    const std::string stored = Prefs().GetString(UserInfoKey, "");
    if (!stored.empty()) {
        try {
            // The assignment happens only after parsing has succeeded, so damaged text leaves
            // userInfo as it was.
            userInfo = LeaderboardReplies::ProfileFromJson(stored);
        } catch (const std::exception& e) {
            spdlog::warn("Leaderboard: the stored profile is unreadable ({}); keeping what is known",
                         e.what());
        }
        const auto recordName = ServiceLinks::CallUserName();
        // The record's name has priority: the profile's name is copied over only when the record
        // has none.
        if ((!recordName || recordName->empty()) && links.SetUserName) links.SetUserName(userInfo.UserName);

        if (!userInfo.CountryCode.empty()) {
            SyncRecordName();
            CallLink(links.SetUserCountryCode, userInfo.CountryCode);
            spdlog::info("User CountryCode : {}", userInfo.CountryCode);
            return;
        }
        // If no country comes back, the code stays empty and is stored that way, so the next start
        // takes this path and asks again.
        askCountry([self](int result, std::optional<std::string> country) {
            if (!self) return;
            LeaderboardManager& board = *self.Get();
            if (result == 1 && country) {
                board.userInfo.CountryCode = *country;
                CallLink(ServiceLinks::Get().SetUserCountryCode, *country);
            }
            board.StoreUserInfo();
            board.SendUserInfo([self](int32_t sent) {
                // The record's name follows once the service has accepted the profile with 1.
                // ChangeUserName gets no callback there, so the chain ends after that second
                // request.
                if (sent == 1 && self) self->SyncRecordName();
            });
        });
        return;
    }

    // No profile: a first run gets a generated name until the player picks one. A profile lost with a
    // damaged store, while the player's records came back, keeps the name the records hold.
    const auto recordName = ServiceLinks::CallUserName();
    const bool named = recordName && !recordName->empty();
    userInfo = QuillonRankUserInfo{named ? *recordName : LeaderboardReplies::GeneratedPlayerName(), ""};
    if (!named) CallLink(links.SetUserName, userInfo.UserName);
    // Stored before the country is asked for, so the name survives even if no answer comes before
    // the process ends. The answer then stores the profile again, with the country if there is
    // one.
    StoreUserInfo();
    askCountry([self](int result, std::optional<std::string> country) {
        if (!self) return;
        LeaderboardManager& board = *self.Get();
        if (result == 1 && country) {
            board.userInfo.CountryCode = *country;
            CallLink(ServiceLinks::Get().SetUserCountryCode, *country);
            spdlog::info("User CountryCode : {}", *country);
        }
        board.StoreUserInfo();
        board.SendUserInfo(nullptr);
    });
}

void LeaderboardManager::ChangeUserName(const std::string& name, ChangeNameResult sendResult) {
    // The new name is kept locally whatever the service says; a failed request does not bring the
    // old one back. The cached rank rows change only after a result of 1.
    userInfo.UserName = name;
    StoreUserInfo();
    engine::Ref<LeaderboardManager> self(this);
    SendUserInfo([self, name, sendResult = std::move(sendResult)](int32_t result) {
        if (result == 1 && self) {
            const std::string& own = QuillonCommon::GetUserIndex();
            // The cache holds separate copies of the player's row, one in each list that contains
            // it, so all periods, regions and list kinds are searched. A list without the player
            // is skipped.
            for (auto& [period, regions] : self->m_rankInfoDictionary)
                for (auto& [region, lists] : regions)
                    for (auto& [top, list] : lists) {
                        auto row = std::find_if(list.userList.begin(), list.userList.end(),
                                                [&](const QuillonRankInfo& r) { return r.UserKey == own; });
                        if (row == list.userList.end()) continue;
                        // A row may come without profile data; it needs an empty one before the
                        // name can be set.
                        if (!row->metaInfo) row->metaInfo = QuillonRankUserInfo{};
                        row->metaInfo->UserName = name;
                    }
        }
        // Called even if the component has gone, since the callback was captured by value.
        if (sendResult) sendResult(result);
    });
}

// ---- requests ----

void LeaderboardManager::Send(const std::string& path, platform::FormFields fields, const char* failureLog,
                              ReplyHandler handle) {
    // When the request cannot be sent, the handler runs with null before Send returns. Callers
    // must therefore have their state ready before calling Send.
    if (!QuillonRequest::CanSend(*this, address, path)) {
        handle(nullptr);
        return;
    }
    StartRoutine(SendWWW(path, std::move(fields), failureLog, std::move(handle)));
}

// The path, fields and handler are taken by value because the routine outlives the call that
// started it. failureLog is only a pointer, so it must point to text that lasts, such as a string
// literal.
engine::Routine LeaderboardManager::SendWWW(std::string path, platform::FormFields fields,
                                            const char* failureLog, ReplyHandler handle) {
    // Makes two tries at most, plus one if the replay had to be dropped. The handler is called
    // once: with the first successful reply, or with null after the last failure.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The fields are passed without being moved, because the next try needs them again.
        auto request = QuillonRequest::Post(address + path, fields);
        co_await QuillonRequest::Done(request);
        if (request->result == platform::WebResult::Success) {
            handle(request.get());
            co_return;
        }
        if (DropReplayIfTooLarge(*request, fields)) {
            // Cancels the loop's own increment. This can happen once, since the next call finds no
            // replay left to remove.
            --attempt;  // not a failed transfer: the same score, smaller
            continue;
        }
        spdlog::warn("{}{}", failureLog, request->error);
    }
    handle(nullptr);
}

// The two total boards have no country, so the field carries their number instead, the same "0"
// and "1" that TotalScoreFields sends as "scoreType". For the Country board the result is empty
// while the country is unknown.
std::string LeaderboardManager::CountryCodeFor(RegionType region) const {
    switch (region) {
        case RegionType::All:
            return "All";
        case RegionType::Country:
            return userInfo.CountryCode;
        case RegionType::Score:
            return "0";
        case RegionType::Vexa:
            return "1";
    }
    // Reached only by a value outside the enum, for instance one made by a cast.
    return "All";
}

platform::FormFields LeaderboardManager::ScoreFields(int32_t score, int32_t updateType,
                                                     ScoreType type) const {
    // Reads the profile at the time of the call, so a score resent later carries the country known
    // then, not the one from the day of the game.
    platform::FormFields fields{{"gameCode", QuillonRequest::B64(gameKey)},
                                {"countryCode", userInfo.CountryCode},
                                {"userID", UserID()},
                                {"score", QuillonRequest::B64(std::to_string(score))}};
    const auto typeNumber = static_cast<int32_t>(type);
    // For other score types the field is left out altogether.
    if (typeNumber == 0 || typeNumber == 1) fields.emplace_back("type", std::to_string(typeNumber));
    fields.emplace_back("updateType", std::to_string(updateType));
    return fields;
}

// The ID is a parameter so that a resend can repeat the one from the first attempt. ScoreFields
// sends no ID.
platform::FormFields LeaderboardManager::TotalScoreFields(RegionType type, int32_t score,
                                                          const std::string& requestID) const {
    return {{"gameCode", QuillonRequest::B64(gameKey)},
            {"userID", UserID()},
            {"scoreType", type == RegionType::Vexa ? "1" : "0"},
            {"score", QuillonRequest::B64(std::to_string(score))},
            {"requestID", requestID}};
}

void LeaderboardManager::RequestSendScore(int32_t score, int32_t updateType, ScoreType type,
                                          SendScoreResult sendResult) {
    ResendOutbox();  // whatever an earlier game could not deliver goes first
    // Only a Set score looks for a replay; the other types go at once without one.
    if (type != ScoreType::Set) {
        SendScore(score, updateType, type, std::nullopt, std::move(sendResult));
        return;
    }
    // The game's replay is finished at the end of the frame its game ended in.
    if (ScoreReplays::Awaiting()) {
        StartRoutine(SendScoreWithReplay(score, updateType, type, std::move(sendResult)));
        return;
    }
    SendScore(score, updateType, type, ScoreReplays::Take(score), std::move(sendResult));
}

engine::Routine LeaderboardManager::SendScoreWithReplay(int32_t score, int32_t updateType, ScoreType type,
                                                        SendScoreResult sendResult) {
    // The wait is limited to kReplayWaitFrames. After that the score goes with whatever Take
    // returns, so a replay that never finishes cannot hold it back.
    for (int frame = 0; frame < kReplayWaitFrames && ScoreReplays::Awaiting(); ++frame)
        co_await engine::NextFrame{};
    SendScore(score, updateType, type, ScoreReplays::Take(score), std::move(sendResult));
}

void LeaderboardManager::SendScore(int32_t score, int32_t updateType, ScoreType type,
                                   std::optional<std::string> replay, SendScoreResult sendResult) {
    // Made before anything is stored, because the kept replay, the in-flight note and a later
    // outbox entry are matched by this ID.
    const std::string id = NewRequestID();
    platform::FormFields fields = ScoreFields(score, updateType, type);
    bool kept = false;
    if (replay && ScoreReplays::Attachable(*replay)) {
        fields.emplace_back("replay", QuillonRequest::B64(*replay));
        // The replay is kept first, the note written next and the request sent last, so a noted
        // entry has its replay in place. If keeping fails, the replay still travels with this
        // request, but nothing is noted and a later resend goes without it.
        kept = ScoreReplays::Keep(id, *replay);
        if (kept) NoteInFlight(ScoreEntry(id, score, updateType, type, true));
    } else if (replay) {
        spdlog::warn("Leaderboard: the game's replay is too large to attach ({} bytes)", replay->size());
    }
    engine::Ref<LeaderboardManager> self(this);
    Send("/sendscore_v3", std::move(fields), "Rank Error ",
         [self, id, kept, score, updateType, type,
          sendResult = std::move(sendResult)](const platform::WebRequest* reply) {
             // The note covers only the time until the transfer ends, whether it succeeded or not.
             // After a failure the outbox entry takes over, and its replay flag tells the resend
             // to look for the kept one.
             if (kept) ClearInFlight(id);
             if (!reply) {
                 if (self) self->AddToOutbox(ScoreEntry(id, score, updateType, type, kept));
                 // Zeros stand for a failed delivery and for a refusal alike, so the caller cannot
                 // tell the two apart.
                 if (sendResult) sendResult(0, 0, 0);
                 return;
             }
             // Answered: the service has what it needs to prove the score.
             ScoreReplays::Forget(id);
             const auto parsed = LeaderboardReplies::ParseSendScoreReply(
                 reply->text, self ? self->encryptKey : std::string());
             if (parsed.kind == ReplyKind::Unreadable) {
                 spdlog::error("RequestSendScoreWWW Error {}", parsed.error);
                 return;
             }
             if (!sendResult) return;
             if (parsed.kind == ReplyKind::Answer)
                 sendResult(parsed.value.rank, parsed.value.scoreResult, parsed.value.totalUserCount);
             else
                 sendResult(0, 0, 0);
         });
}

nlohmann::json LeaderboardManager::ScoreEntry(const std::string& id, int32_t score, int32_t updateType,
                                              ScoreType type, bool replay) {
    // Read once, so that both ends are worked out from the same moment. A game on a Wednesday with
    // updateType 2 expires on Monday at 00:00 UTC, while "dailyEnds" is Thursday at 00:00. For
    // other update types the two are equal.
    const int64_t now = NowSeconds();
    nlohmann::json entry = {{"id", id},
                            {"kind", "score"},
                            {"score", score},
                            {"updateType", updateType},
                            {"type", static_cast<int32_t>(type)},
                            {"expires", updateType == 2 ? NextWeeklyEnd(now) : NextDailyEnd(now)},
                            {"dailyEnds", NextDailyEnd(now)}};
    // Set only when true; readers take a missing flag as false.
    if (replay) entry["replay"] = true;
    return entry;
}

void LeaderboardManager::RecoverInFlight() {
    // Every note found here is taken for a submission cut short by the last exit. This must run
    // before the first score of the session, or a request still under way would be queued as well.
    const nlohmann::json cut = ReadInFlight();
    for (const nlohmann::json& entry : cut)
        if (entry.is_object()) AddToOutbox(entry);
    // Cleared after the entries have reached the outbox. If the process ends in between, they are
    // recovered once more and not lost.
    if (!cut.empty()) WriteInFlight(nlohmann::json::array());
    // Collected after the recovery, so that replays of entries just moved to the outbox count as
    // needed. Gathering the IDs earlier would leave those out of the set given to Prune.
    std::set<std::string> live;
    for (const nlohmann::json& entry : ReadOutbox())
        if (entry.is_object() && entry.value("replay", false)) live.insert(entry.value("id", std::string()));
    ScoreReplays::Prune(live);
}

void LeaderboardManager::RequestSendTotalScore(RegionType type, int32_t score,
                                               SendTotalScoreResult resultCallback) {
    // Totals exist only for these two boards. For another one there is a warning, and the callback
    // is not called.
    if (type != RegionType::Score && type != RegionType::Vexa) {
        spdlog::warn("Send TotalScore Type Error {}", engine::EnumName(type));
        return;
    }
    ResendOutbox();
    // A total of zero or less is not worth a request: the callback gets zeros at once. The outbox
    // has already been started by then, so older results still go out.
    if (score <= 0) {
        if (resultCallback) resultCallback(0, type, 0, 0);
        return;
    }
    const std::string requestID = NewRequestID();
    engine::Ref<LeaderboardManager> self(this);
    Send("/sendTotalScore", TotalScoreFields(type, score, requestID), "RequestSendTotalScoreWWW Error ",
         [self, type, score, requestID,
          resultCallback = std::move(resultCallback)](const platform::WebRequest* reply) {
             // The entry keeps the ID of this attempt and has no "expires". It waits until it is
             // delivered or until newer entries push it out at OutboxLimit.
             if (!reply) {
                 if (self)
                     self->AddToOutbox({{"id", requestID},
                                        {"kind", "total"},
                                        {"scoreType", type == RegionType::Vexa ? 1 : 0},
                                        {"score", score}});
                 if (resultCallback) resultCallback(0, type, 0, 0);
                 return;
             }
             const auto parsed = LeaderboardReplies::ParseSendTotalScoreReply(
                 reply->text, self ? self->encryptKey : std::string());
             if (parsed.kind == ReplyKind::Unreadable) {
                 spdlog::error("RequestSendTotalScoreWWW Error {}", parsed.error);
                 return;
             }
             if (!resultCallback) return;
             // The first argument tells success from failure: 1 with the rank and score from the
             // reply, 0 with zeros otherwise.
             if (parsed.kind == ReplyKind::Answer)
                 resultCallback(1, type, parsed.value.rank, parsed.value.score);
             else
                 resultCallback(0, type, 0, 0);
         });
}

void LeaderboardManager::RequestGetMyRank(RegionType region, PeriodType period, MyRankResult sendResult) {
    platform::FormFields fields{{"gameCode", QuillonRequest::B64(gameKey)},
                                {"userID", UserID()},
                                {"countryCode", CountryCodeFor(region)},
                                {"periodType", engine::EnumName(period)}};
    engine::Ref<LeaderboardManager> self(this);
    Send("/getmyrank_v2", std::move(fields), "Rank Error ",
         [self, region, sendResult = std::move(sendResult)](const platform::WebRequest* reply) {
             // After a failed transfer this stays as constructed, so its default kind must not be
             // Answer for the zeros below to be reported. A query is not put in the outbox; the
             // caller simply asks again.
             LeaderboardReplies::Reply<LeaderboardReplies::MyRankValues> parsed;
             if (reply) {
                 parsed = LeaderboardReplies::ParseMyRankReply(reply->text,
                                                               self ? self->encryptKey : std::string());
                 if (parsed.kind == ReplyKind::Unreadable) {
                     spdlog::error("RequestGetMyRankWWW Error {}", parsed.error);
                     return;
                 }
             }
             if (!sendResult) return;
             if (parsed.kind == ReplyKind::Answer)
                 sendResult(region, parsed.value.country, parsed.value.rank, parsed.value.score);
             else
                 sendResult(region, "", 0, 0);
         });
}

void LeaderboardManager::RequestGetRankListTop(int32_t amount, RegionType region, PeriodType period,
                                               RankListResult sendResult) {
    // Both list requests share one path through RequestRankList. The flag is also the last key of
    // the cache, so GetRankInfo finds this list with topRank true and the player's own
    // surroundings with false.
    RequestRankList("/getranklisttop_v2", "RequestGetRankListTop Error ", true, amount, region, period,
                    std::move(sendResult));
}

void LeaderboardManager::RequestGetMyRankList(int32_t amount, RegionType region, PeriodType period,
                                              RankListResult sendResult) {
    RequestRankList("/getranklistmy_v2", "RequestGetMyRankList Error ", false, amount, region, period,
                    std::move(sendResult));
}

void LeaderboardManager::RequestRankList(const char* path, const char* errorLog, bool topRank, int32_t amount,
                                         RegionType region, PeriodType period, RankListResult sendResult) {
    platform::FormFields fields{{"gameCode", QuillonRequest::B64(gameKey)},
                                {"userID", UserID()},
                                {"amount", QuillonRequest::B64(std::to_string(amount))},
                                {"countryCode", CountryCodeFor(region)},
                                {"periodType", engine::EnumName(period)}};
    engine::Ref<LeaderboardManager> self(this);
    // The list is stored under the board it was asked for, whatever is on show when it arrives.
    Send(path, std::move(fields), "Rank Error ",
         [self, errorLog, topRank, region, period,
          sendResult = std::move(sendResult)](const platform::WebRequest* reply) {
             // Reports a failure with no list, which differs from an empty list in a good reply.
             const auto fail = [&] {
                 if (sendResult) sendResult(region, "", std::nullopt);
             };
             // Without the component there is neither a key to read the reply with nor a cache to
             // fill.
             if (!reply || !self) return fail();
             spdlog::info("Get Rank Size {}", reply->text.size());
             const LeaderboardReplies::OwnProfile own{QuillonCommon::GetUserIndex(), self->userInfo};
             auto parsed = LeaderboardReplies::ParseRankListReply(reply->text, self->encryptKey, own);
             // Unlike the score requests, an unreadable list is logged and also reported to the
             // caller.
             if (parsed.kind == ReplyKind::Unreadable) spdlog::error("{}{}", errorLog, parsed.error);
             if (parsed.kind != ReplyKind::Answer) return fail();
             // An empty list does not replace one cached earlier. The list is copied here because
             // the callback below takes the original by move.
             if (!parsed.value.list.userList.empty())
                 self->m_rankInfoDictionary[period][region][topRank] = parsed.value.list;
             // The total boards sent their number as the country code, so what comes back in that
             // field is not shown as a country.
             const std::string country = region == RegionType::Score || region == RegionType::Vexa
                                             ? std::string("All")
                                             : parsed.value.country;
             if (sendResult) sendResult(region, country, std::move(parsed.value.list));
         });
}

// ---- the outbox ----

void LeaderboardManager::AddToOutbox(nlohmann::json entry) {
    const int64_t now = NowSeconds();
    nlohmann::json outbox = ReadOutbox();
    // An entry that leaves the outbox undelivered takes its kept replay with it.
    const auto gone = [](const nlohmann::json& e) {
        if (e.is_object()) ScoreReplays::Forget(e.value("id", std::string()));
    };
    // Dead entries are cleared before the limit is applied, so they cannot push out one that could
    // still be delivered.
    outbox.erase(std::remove_if(outbox.begin(), outbox.end(),
                                [&](const nlohmann::json& e) {
                                    const bool drop = !e.is_object() || Expired(e, now);
                                    // Must happen inside the predicate: remove_if moves later
                                    // entries over the dropped ones, and their IDs could not be
                                    // read afterwards.
                                    if (drop) gone(e);
                                    return drop;
                                }),
                 outbox.end());
    // Drops the oldest until there is room for one more, so the outbox holds at most OutboxLimit
    // entries after the push.
    while (outbox.size() >= OutboxLimit) {
        gone(outbox.front());
        outbox.erase(outbox.begin());
    }
    outbox.push_back(std::move(entry));
    WriteOutbox(outbox);
}

void LeaderboardManager::ResendOutbox() {
    // One routine at a time, since a second would send the same entries again. Entries added while
    // it runs are picked up by a later call.
    if (m_outboxRoutine.IsRunning() || address.empty() || !gameObject().activeInHierarchy()) return;
    if (ReadOutbox().empty()) return;
    m_outboxRoutine = StartRoutine(ResendOutboxWWW());
}

engine::Routine LeaderboardManager::ResendOutboxWWW() {
    // A copy to loop over: the stored outbox can change at each co_await, and RemoveFromOutbox
    // rewrites it after each settled entry.
    const nlohmann::json outbox = ReadOutbox();
    for (const nlohmann::json& entry : outbox) {
        if (!entry.is_object()) continue;
        const std::string id = entry.value("id", std::string());
        const std::string kind = entry.value("kind", std::string());
        // Checked just before sending, because replies to earlier entries may have taken a while.
        // A missing ID reads as empty, and removing the empty ID clears entries of that kind.
        if (Expired(entry, NowSeconds()) || id.empty()) {
            RemoveFromOutbox(id);
            continue;
        }
        platform::FormFields fields;
        std::string path;
        // at() and get() throw on a missing or mistyped field. The catch clears the path, and the
        // entry is then removed; otherwise it would fail in the same way at each resend.
        try {
            if (kind == "score") {
                path = "/sendscore_v3";
                // A weekly score from Wednesday goes with 2 until midnight and with 3 on Friday.
                // An entry without "dailyEnds" reads as 0, which counts as a day already over.
                int32_t updateType = entry.at("updateType").get<int32_t>();
                // The day it was played is over but not its week: the weekly boards only (3), or
                // the score would land on today's daily boards.
                if (updateType == 2 && NowSeconds() >= entry.value("dailyEnds", int64_t{0})) updateType = 3;
                fields = ScoreFields(entry.at("score").get<int32_t>(), updateType,
                                     static_cast<ScoreType>(entry.at("type").get<int32_t>()));
                if (entry.value("replay", false)) {
                    if (auto kept = ScoreReplays::Read(id))
                        fields.emplace_back("replay", QuillonRequest::B64(*kept));
                    else
                        spdlog::warn(
                            "Leaderboard: the kept replay of a score is lost; the score goes without it");
                }
            } else if (kind == "total") {
                path = "/sendTotalScore";
                fields = TotalScoreFields(TotalType(entry.at("scoreType").get<int32_t>()),
                                          entry.at("score").get<int32_t>(), id);
            }
        } catch (const std::exception&) {
            path.clear();
        }
        // An unknown kind ends here too, because no branch has set a path for it.
        if (path.empty()) {
            RemoveFromOutbox(id);
            continue;
        }
        // There is a single try per entry here, not the two of SendWWW; the store keeps the entry
        // for another time.
        auto request = QuillonRequest::Post(address + path, fields);
        co_await QuillonRequest::Done(request);
        if (DropReplayIfTooLarge(*request, fields)) {
            request = QuillonRequest::Post(address + path, fields);
            co_await QuillonRequest::Done(request);
        }
        // Still unreachable: the rest waits for the next start or game, without a log line per entry.
        if (request->result != platform::WebResult::Success) {
            spdlog::debug("Leaderboard: outbox resend failed: {}", request->error);
            // This entry and those after it are still stored, since removal comes only after a
            // successful transfer.
            co_return;
        }
        // Any answer settles it: a refusal would be refused again.
        RemoveFromOutbox(id);
    }
}

// ---- the cache ----

const QuillonGetRankInfo* LeaderboardManager::GetRankInfo(PeriodType periodType, RegionType regionType,
                                                          bool topRank) const {
    // Uses find and not [], which would add empty lists and is not possible in a const method.
    // Null means that no list was cached for these keys. The pointer leads into the cache, so it
    // must not be used after ResetRankInfo for its period.
    const auto period = m_rankInfoDictionary.find(periodType);
    if (period == m_rankInfoDictionary.end()) return nullptr;
    const auto region = period->second.find(regionType);
    if (region == period->second.end()) return nullptr;
    const auto list = region->second.find(topRank);
    return list == region->second.end() ? nullptr : &list->second;
}

void LeaderboardManager::ResetRankInfo(PeriodType periodType) {
    // Drops the lists of all regions for this period, both kinds; a period that was never loaded
    // is no error.
    m_rankInfoDictionary.erase(periodType);
}

// Initialising this constant is what registers the component; its value is not read here. Fields
// filled through these names count as set when Initialize looks for empty ones.
static const bool kRegistered =
    engine::RegisterComponent<LeaderboardManager>("LeaderboardManager", [](auto& t) {
        t.Field("address", &LeaderboardManager::address)
            .Field("gameKey", &LeaderboardManager::gameKey)
            .Field("encryptKey", &LeaderboardManager::encryptKey);
    });
