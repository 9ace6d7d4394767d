/*
 * Turns one parsed request into a status and a body. Control runs through Handle: the address
 * limiter, the form parse, then a chain of path tests, each branch decoding its fields with the
 * small helpers, calling the store and joining its answer. The helpers and branches leave early by
 * throwing BadRequest, Refused or TooMany, which the catch blocks at the end of Handle turn into
 * replies. In branches that take a user key, the fields are read first, then the per-user limiter
 * is asked, then the store is touched; a new branch should keep that order, so a malformed request
 * neither spends the user's allowance nor writes.
 */
#include "GameServices.hpp"

#include <spdlog/spdlog.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <cstdlib>

#include "Boards.hpp"
#include "Wire.hpp"

namespace vexa {

namespace {

// Why goes to the debug log only; the client sees 400 and "0" whatever the reason. It is a bare
// pointer, so give it a string literal.
struct BadRequest {
    const char* Why;
};
// An answer decided before the end of a handler: "0" for an unknown game, an implausible score.
struct Refused {};
// Thrown for both limiters, per address and per user; the reply does not tell which one ran out.
struct TooMany {};

using wire::Form;

// The result refers into the form, so it is valid only as long as the form is. A field that is
// present but empty is returned as "", not treated as missing.
const std::string& Need(const Form& form, const char* name) {
    const auto it = form.find(name);
    if (it == form.end()) throw BadRequest{"missing field"};
    return it->second;
}

const std::string* Maybe(const Form& form, const char* name) {
    const auto it = form.find(name);
    return it == form.end() ? nullptr : &it->second;
}

// The explicit move is needed because *decoded is not a plain local name, so returning it would
// otherwise copy the string.
std::string B64Field(const Form& form, const char* name) {
    auto decoded = wire::Base64Decode(Need(form, name));
    if (!decoded) throw BadRequest{"bad Base64"};
    return std::move(*decoded);
}

// Space (0x20) and DEL (0x7F) fail too. Bytes from 0x80 up fail whether char is signed (negative,
// below 0x21) or unsigned (above 0x7E). An empty string passes, so callers test for that
// themselves.
bool IsPrintableAscii(std::string_view s) {
    for (const char c : s)
        if (c < 0x21 || c > 0x7E) return false;
    return true;
}

// User keys are the client's 22-character codes; anything printable up to 64 is let through so a
// future key form still works, nothing else is.
std::string UserKeyField(const Form& form, const char* name) {
    std::string key = B64Field(form, name);
    if (key.empty() || key.size() > 64 || !IsPrintableAscii(key)) throw BadRequest{"bad user key"};
    return key;
}

// Short plain text (versions, platform, ad fields): valid UTF-8 of bounded size, no controls.
std::string ShortText(std::string value, size_t maxBytes) {
    // The length is tested in bytes. Valid UTF-8 never has more code points than bytes, so the
    // same number given to CleanText below does not shorten a text that got this far.
    if (value.size() > maxBytes || !wire::IsValidUtf8(value)) throw BadRequest{"bad text"};
    // Text that cleaning would alter is refused rather than repaired, so what the store gets is
    // exactly what was sent.
    if (wire::CleanText(value, maxBytes) != value) throw BadRequest{"bad text"};
    return value;
}

int64_t IntegerField(const std::string& text) {
    const auto value = wire::ParseInteger(text);
    if (!value) throw BadRequest{"not a number"};
    return *value;
}

// "" and "ETC" are one board: the players whose country is not known.
std::optional<std::string> NormalizeCountry(std::string_view code) {
    // Must come before the length test, which would turn away both "" and the three-letter "ETC".
    // The match is exact: "etc" gives none, while "kr" becomes "KR".
    if (code.empty() || code == "ETC") return std::string("ETC");
    if (code.size() != 2) return std::nullopt;
    std::string out;
    for (const char c : code) {
        if (c >= 'a' && c <= 'z')
            out += static_cast<char>(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z')
            out += c;
        else
            return std::nullopt;
    }
    return out;
}

// "1.10.0" > "1.9.2": compares the numbers of the dotted parts; a missing part is 0.
bool VersionBelow(const std::string& version, const std::string& minimum) {
    // Walks both texts part by part until they differ. For "1.9.2" against "1.10.0", 1 equals 1,
    // then 9 < 10 gives true. "1.2" against "1.2.0" runs out of parts and reads 0 for the last, so
    // they are equal and the result is false. An empty minimum reads as all zeros, which nothing
    // is below.
    size_t i = 0, j = 0;
    while (i < version.size() || j < minimum.size()) {
        const auto part = [](const std::string& s, size_t& at) {
            long long n = 0;
            while (at < s.size() && s[at] != '.') {
                // Characters other than digits are skipped, so "2b" counts as 2. Once n reaches
                // 1,000,000,000 further digits are ignored, which keeps n under ten digits' worth
                // plus one and far from overflowing.
                if (s[at] >= '0' && s[at] <= '9' && n < 1'000'000'000) n = n * 10 + (s[at] - '0');
                ++at;
            }
            // Steps over the dot; at the end of the text the index stays put and later calls
            // return 0.
            if (at < s.size()) ++at;
            return n;
        };
        const long long a = part(version, i);
        const long long b = part(minimum, j);
        if (a != b) return a < b;
    }
    return false;
}

// A store key together with the texts that the rank replies repeat in front of the payload.
struct Board {
    BoardId Id;
    std::string Country;  // echoed in field 2
    std::string Period;
};

// For "Total" the country field does not hold a country but picks the board: "0" is "Score" and
// "1" is "Vexa", the same pairing /sendTotalScore uses for its scoreType. The other periods take
// "All" or a country code.
Board ResolveBoard(const std::string& game, const std::string& countryCode, const std::string& period,
                   int64_t nowSeconds) {
    if (period == "Total") {
        if (countryCode == "0") return {boards::Total(game, "Score"), "All", period};
        if (countryCode == "1") return {boards::Total(game, "Vexa"), "All", period};
        throw BadRequest{"all-time boards are 0 or 1"};
    }
    std::string region = "All";
    // "All" is tested first because NormalizeCountry would refuse it as a three-letter code. The
    // normalized form is what gets echoed: "kr" comes back as "KR" and "" as "ETC".
    if (countryCode != "All") {
        const auto country = NormalizeCountry(countryCode);
        if (!country) throw BadRequest{"bad country"};
        region = *country;
    }
    // The period "Weekly" reads the boards::Daily ids and "Monthly" the boards::Weekly ids, the
    // same ids /sendscore_v3 writes to. nowSeconds is the time of this request, so only the
    // current period can be asked for.
    if (period == "Weekly") return {boards::Daily(game, region, nowSeconds), region, period};
    if (period == "Monthly") return {boards::Weekly(game, region, nowSeconds), region, period};
    throw BadRequest{"bad period"};
}

// Rank, score, player count, in that order: rank 3 with 900 points among 50 players gives
// "3&900&50". /sendTotalScore orders the same values differently and builds its own text.
std::string StandingText(const Standing& s) {
    return std::to_string(s.rank) + "&" + std::to_string(s.score) + "&" + std::to_string(s.playerCount);
}

// Holds the game and the payload encoding of one request. It keeps references to the config and
// the form, so both must outlive it. Game has to succeed before Payload is called, since Payload
// takes the key from the game found there.
class Request {
public:
    Request(const ServerConfig& config, const Form& form) : m_config(config), m_form(form) {}

    const GameSettings& Game(const char* field) {
        const std::string code = B64Field(m_form, field);
        // Read before anything is stored: a bad flag must not leave a stored score behind a 400.
        if (const auto* asked = Maybe(m_form, "encoding")) {
            if (*asked != "0" && *asked != "1") throw BadRequest{"bad encoding"};
            m_encoding = *asked == "0" ? 0 : 1;
        }
        m_game = m_config.FindGame(code);
        if (!m_game) throw Refused{};
        // -1 means the form did not ask, so the game's own setting applies. A form value of "0" or
        // "1" wins over that setting.
        if (m_encoding < 0) m_encoding = m_game->PayloadEncoding;
        return *m_game;
    }

    // The first field tells the client how to read the rest: "0&" before Base64, "1&" before
    // cipher text. It comes after the "1" for success, so an encrypted standing starts "1&1&".
    std::string Payload(const std::string& text) const {
        if (m_encoding == 0) return "0&" + wire::Base64Encode(text);
        return "1&" + wire::AesEncrypt(text, m_game->AesKey);
    }

private:
    const ServerConfig& m_config;
    const Form& m_form;
    const GameSettings* m_game = nullptr;
    int m_encoding = -1;
};

}  // namespace

std::optional<Profile> ParseProfile(std::string_view json, size_t maxNameCodePoints) {
    if (!wire::IsValidUtf8(json)) return std::nullopt;
    // With the last argument false, malformed JSON yields a discarded value instead of an
    // exception, which Handle has no catch block for.
    nlohmann::json parsed = nlohmann::json::parse(json, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
    Profile profile;
    if (const auto it = parsed.find("UserName"); it != parsed.end()) {
        if (!it->is_string()) return std::nullopt;
        profile.UserName = wire::CleanText(it->get<std::string>(), maxNameCodePoints);
    }
    if (const auto it = parsed.find("CountryCode"); it != parsed.end()) {
        if (!it->is_string()) return std::nullopt;
        const std::string code = it->get<std::string>();
        // An empty code stays "" in the profile; NormalizeCountry would have turned it into "ETC".
        if (!code.empty()) {
            const auto country = NormalizeCountry(code);
            if (!country) return std::nullopt;
            profile.CountryCode = *country;
        }
    }
    // The profile is written anew from the two known members, so anything else the client put in
    // is dropped. The ordered type keeps UserName first; plain nlohmann::json would sort
    // CountryCode ahead of it.
    nlohmann::ordered_json out;
    out["UserName"] = profile.UserName;
    out["CountryCode"] = profile.CountryCode;
    // List rows are "&"-separated; inside a JSON string the escape reads back as the same character.
    std::string text = out.dump();
    // Each "&" grows to the six characters of its escape, so the search resumes six further on:
    // "A&B&C" is changed at 1, then at 8.
    for (size_t at = text.find('&'); at != std::string::npos; at = text.find('&', at + 6))
        text.replace(at, 1, "\\u0026");
    profile.Json = std::move(text);
    return profile;
}

// HttpFront registers its POST routes from this list, each also under "/dev", so a branch added to
// Handle is not reachable over HTTP until its path is listed here.
const std::vector<std::string>& GameServices::Paths() {
    static const std::vector<std::string> paths = {
        "/gameInitCheck",     "/getcountryinfo", "/sendRetentionDaily", "/sendLog",      "/sendAdRevenueInfo",
        "/updateuserinfo_v2", "/sendscore_v3",   "/sendTotalScore",     "/getmyrank_v2", "/getranklisttop_v2",
        "/getranklistmy_v2",  "/remoteconfig",   "/sendEvents"};
    return paths;
}

// The config and the store are held by reference and must outlive this object. An empty nowMillis
// selects the system clock; passing one lets a caller fix the time, and with it the day and week
// boards.
GameServices::GameServices(const ServerConfig& config, Store& store, std::function<int64_t()> nowMillis)
    : m_config(config),
      m_store(store),
      m_nowMillis(nowMillis ? std::move(nowMillis)
                            : [] {
                                  return std::chrono::duration_cast<std::chrono::milliseconds>(
                                             std::chrono::system_clock::now().time_since_epoch())
                                      .count();
                              }),
      m_perAddress(config.Limits.PerAddress, config.Limits.MaxTrackedKeys),
      m_perUser(config.Limits.PerUser, config.Limits.MaxTrackedKeys) {
    if (config.ScoreCheck.Enabled) {
        if (ScoreCheckStore* checks = store.Checks())
            m_checks.emplace(config.ScoreCheck, store, *checks);
        else
            spdlog::warn("score checks are on, but this store cannot keep them: scores go unchecked");
    }
}

Reply GameServices::Handle(std::string_view rawPath, std::string_view body,
                           const std::string& clientAddress) {
    // The development address of the game services is the same service under "/dev".
    std::string_view path = rawPath;
    // The test includes the second slash, but only four characters are removed, so "/dev/sendLog"
    // becomes "/sendLog" and keeps its leading slash.
    if (path.starts_with("/dev/")) path.remove_prefix(4);
    const auto& limits = m_config.Limits;
    try {
        // Asked before the body is parsed, so a flood from one address costs little. Unknown paths
        // and malformed forms count as well.
        if (!m_perAddress.Allow(clientAddress)) throw TooMany{};
        const auto parsed = wire::ParseForm(body);
        if (!parsed) throw BadRequest{"bad form"};
        const Form& form = *parsed;
        Request request(m_config, form);
        // The clock is read once, so the boards chosen and the times stored for a request cannot
        // fall on different sides of midnight.
        const int64_t nowMs = m_nowMillis();
        const int64_t nowS = nowMs / 1000;
        // The key joins the game code and the user key, so the same user has a separate allowance
        // in each game.
        const auto perUser = [&](const GameSettings& game, const std::string& userKey) {
            if (!m_perUser.Allow(game.Code + ":" + userKey)) throw TooMany{};
        };

        if (path == "/gameInitCheck") {
            const std::string userKey = UserKeyField(form, "userID");
            const std::string version = ShortText(Need(form, "version"), 32);
            // Without a gameCode field the default game is dereferenced directly, which relies on
            // DefaultGame naming an entry of Games.
            const GameSettings& game =
                Maybe(form, "gameCode") ? request.Game("gameCode") : *m_config.FindGame(m_config.DefaultGame);
            perUser(game, userKey);
            const bool needUpdate = VersionBelow(version, game.MinVersion);
            return {200, wire::Join({"1", needUpdate ? "1" : "0", m_config.CountryOf(clientAddress),
                                     std::to_string(nowMs)})};
        }
        if (path == "/remoteconfig") {
            if (!m_remoteConfig) return {404, "0"};
            const GameSettings& game = request.Game("gameCode");
            const std::string userKey = UserKeyField(form, "userID");
            perUser(game, userKey);
            const HttpReply reply = m_remoteConfig->Get(game.Code, userKey);
            return {reply.status, reply.body, reply.contentType};
        }
        if (path == "/getcountryinfo") {
            // No game is named here, hence no key to encrypt with: the country is Base64 whatever
            // the form's encoding field says.
            return {200, "1&" + wire::Base64Encode(m_config.CountryOf(clientAddress))};
        }
        if (path == "/sendRetentionDaily") {
            const GameSettings& game = request.Game("gameName");
            const std::string userKey = UserKeyField(form, "userKey");
            const std::string version = ShortText(Need(form, "version"), 32);
            // The platform is only checked for form; the store call below does not receive it.
            if (const auto* platform = Maybe(form, "platform")) ShortText(*platform, 16);
            perUser(game, userKey);
            m_store.RecordRetention(game.Code, userKey, boards::DayNumber(nowS), version);
            return {200, "1"};
        }
        if (path == "/sendLog") {
            // Filed under the product name the game sends, which need not be a configured game.
            const std::string gameName = ShortText(B64Field(form, "gameName"), 64);
            const std::string line = B64Field(form, "data");
            if (line.size() > limits.MaxLogBytes || !wire::IsValidUtf8(line))
                throw BadRequest{"bad log line"};
            m_store.AppendLog(gameName, line, nowMs);
            return {200, "1"};
        }
        if (path == "/sendAdRevenueInfo") {
            const GameSettings& game = request.Game("gameName");
            const std::string userKey = UserKeyField(form, "userKey");
            const std::string revenue = ShortText(B64Field(form, "revenue"), 32);
            char* end = nullptr;
            const double amount = std::strtod(revenue.c_str(), &end);
            // strtod stops at the first character it cannot use, so "1.5x" is caught by *end. It
            // also accepts "inf" and "nan", which isfinite turns away. The number serves this
            // check only; the store gets the original text.
            if (revenue.empty() || *end != '\0' || !std::isfinite(amount) || amount < 0)
                throw BadRequest{"bad revenue"};
            const std::string network = ShortText(B64Field(form, "networkName"), 128);
            const std::string unit = ShortText(B64Field(form, "adUnitIdentifier"), 128);
            const std::string placement = ShortText(B64Field(form, "placement"), 128);
            perUser(game, userKey);
            m_store.RecordAdRevenue(game.Code, userKey, revenue, network, unit, placement, nowMs);
            return {200, "1"};
        }
        if (path == "/sendEvents") {
            const GameSettings& game = request.Game("gameCode");
            const std::string userKey = UserKeyField(form, "userID");
            const std::string batchId =
                Maybe(form, "batchID") ? ShortText(B64Field(form, "batchID"), 64) : "";
            const std::string text = B64Field(form, "events");
            // The size is tested on the decoded text and before parsing, so an oversize batch is
            // never built in memory as JSON.
            if (text.size() > limits.MaxEventBatchBytes || !wire::IsValidUtf8(text))
                throw BadRequest{"bad events"};
            const auto parsed = nlohmann::json::parse(text, nullptr, false);
            if (parsed.is_discarded() || !parsed.is_array() || parsed.empty() ||
                parsed.size() > limits.MaxEventsPerBatch)
                throw BadRequest{"bad events"};
            std::vector<std::string> events;
            events.reserve(parsed.size());
            for (const auto& event : parsed) {
                // The loop finishes before anything is stored, so one element that is not an
                // object refuses the whole batch.
                if (!event.is_object()) throw BadRequest{"bad event"};
                events.push_back(event.dump());
            }
            perUser(game, userKey);
            m_store.AppendEvents(game.Code, userKey, batchId, events, nowMs);
            return {200, "1"};
        }

        // ---- leaderboard ----
        if (path == "/updateuserinfo_v2") {
            const GameSettings& game = request.Game("gameCode");
            const std::string userKey = UserKeyField(form, "userID");
            // The profile arrives encrypted under the game's key in every case; the encoding field
            // affects only payloads in replies.
            const auto plain = wire::AesDecrypt(Need(form, "userInfo"), game.AesKey);
            if (!plain) throw BadRequest{"bad cipher text"};
            const auto profile = ParseProfile(*plain, limits.MaxNameCodePoints);
            if (!profile) throw BadRequest{"bad profile"};
            perUser(game, userKey);
            m_store.PutProfile(game.Code, userKey, profile->Json);
            return {200, "1"};
        }
        if (path == "/sendscore_v3") {
            const GameSettings& game = request.Game("gameCode");
            const std::string userKey = UserKeyField(form, "userID");
            const int64_t score = IntegerField(B64Field(form, "score"));
            const auto country = NormalizeCountry(Need(form, "countryCode"));
            const std::string& updateType = Need(form, "updateType");
            const std::string* type = Maybe(form, "type");
            // 1: the daily boards; 2: daily and weekly; 3: the weekly ones only (a late resend whose
            // day is over). The reply is the standing on the first board entered.
            if (updateType != "1" && updateType != "2" && updateType != "3")
                throw BadRequest{"bad updateType"};
            if (type && *type != "0" && *type != "1") throw BadRequest{"bad type"};
            // "All" yields no country and is let through: such a score enters only the "All"
            // boards.
            if (!country && Need(form, "countryCode") != "All") throw BadRequest{"bad country"};
            const bool increment = type && *type == "1";
            perUser(game, userKey);
            // Comes after the per-user limiter, so implausible scores use up the allowance too. A
            // best of 0 is accepted, but adding 0 is refused.
            if (score < 0 || score > limits.MaxScore || (increment && score == 0)) throw Refused{};

            // With updateType "2" and "kr" this holds daily All, daily KR, weekly All, weekly KR.
            // The three accepted update types each add at least one board, so targets[0], which
            // the reply is taken from, exists.
            std::vector<BoardId> targets;
            if (updateType != "3") {
                targets.push_back(boards::Daily(game.Code, "All", nowS));
                if (country) targets.push_back(boards::Daily(game.Code, *country, nowS));
            }
            if (updateType != "1") {
                targets.push_back(boards::Weekly(game.Code, "All", nowS));
                if (country) targets.push_back(boards::Weekly(game.Code, *country, nowS));
            }
            // Increments bypass the checks and go straight to the store below.
            if (m_checks && !increment) {
                // A replay too large or not Base64 counts as none (the reply never says).
                const std::string* replay = Maybe(form, "replay");
                // Decoding is only a test here; SubmitBest receives the field still in Base64. The
                // size limit is compared first, on the encoded length, to avoid decoding something
                // huge.
                if (replay &&
                    (replay->size() > m_config.ScoreCheck.MaxReplayBase64 || !wire::Base64Decode(*replay)))
                    replay = nullptr;
                m_checks->SubmitBest(game.Code, userKey, score, targets, replay, nowMs);
                return {200, "1&" + request.Payload(StandingText(m_store.StandingOf(targets[0], userKey)))};
            }
            Standing daily;
            for (size_t i = 0; i < targets.size(); ++i) {
                const Standing s = increment ? m_store.AddTotal(targets[i], userKey, score, "", nowMs)
                                             : m_store.SubmitBest(targets[i], userKey, score, nowMs);
                if (i == 0) daily = s;
            }
            return {200, "1&" + request.Payload(StandingText(daily))};
        }
        if (path == "/sendTotalScore") {
            const GameSettings& game = request.Game("gameCode");
            const std::string userKey = UserKeyField(form, "userID");
            const std::string& scoreType = Need(form, "scoreType");
            if (scoreType != "0" && scoreType != "1") throw BadRequest{"bad scoreType"};
            const int64_t amount = IntegerField(B64Field(form, "score"));
            std::string requestId;
            if (const auto* id = Maybe(form, "requestID")) {
                // Unlike the user key, the request ID is read as sent, without Base64. A missing
                // field leaves it empty, but a field sent empty is refused.
                if (id->empty() || id->size() > 64 || !IsPrintableAscii(*id))
                    throw BadRequest{"bad requestID"};
                requestId = *id;
            }
            perUser(game, userKey);
            if (amount <= 0 || amount > limits.MaxTotal) throw Refused{};
            const Standing s = m_store.AddTotal(boards::Total(game.Code, scoreType == "0" ? "Score" : "Vexa"),
                                                userKey, amount, requestId, nowMs);
            // Player count comes first here, then rank and score: "50&3&900" where StandingText
            // would give "3&900&50".
            return {200, "1&" + request.Payload(std::to_string(s.playerCount) + "&" + std::to_string(s.rank) +
                                                "&" + std::to_string(s.score))};
        }
        const bool top = path == "/getranklisttop_v2";
        if (path == "/getmyrank_v2" || top || path == "/getranklistmy_v2") {
            const GameSettings& game = request.Game("gameCode");
            const std::string userKey = UserKeyField(form, "userID");
            const Board board =
                ResolveBoard(game.Code, Need(form, "countryCode"), Need(form, "periodType"), nowS);
            // Country and period stay readable outside the payload, in their resolved form;
            // all-time boards answer "All" as the country.
            const std::string head = "1&" + board.Country + "&" + board.Period + "&";
            if (path == "/getmyrank_v2") {
                perUser(game, userKey);
                return {200, head + request.Payload(StandingText(m_store.StandingOf(board.Id, userKey)))};
            }
            const int64_t amount = IntegerField(B64Field(form, "amount"));
            if (amount < 0) throw BadRequest{"negative amount"};
            perUser(game, userKey);
            // A larger request is cut rather than refused: 500 with a limit of 100 gives 100 rows.
            const int64_t rows = std::min(amount, limits.MaxListRows);
            auto entries = top ? m_store.Top(board.Id, rows, game.Code)
                               : m_store.Around(board.Id, userKey, rows, game.Code);
            // Has to run before the text is built, so that its changes to the entries show in the
            // reply and the leading count matches the rows that follow.
            if (m_checks) m_checks->MarkRows(board.Id, entries);
            std::string list = std::to_string(entries.size());
            // Four fields per row after the count, so two rows make nine fields. The reader splits
            // on "&", which is why ParseProfile escapes that character in the stored JSON.
            for (const auto& e : entries)
                list += "&" + e.userKey + "&" + std::to_string(e.rank) + "&" + std::to_string(e.score) + "&" +
                        e.profileJson;
            return {200, head + request.Payload(list)};
        }
        return {404, "0"};
    } catch (const BadRequest& bad) {
        spdlog::debug("{} from {}: 400 ({})", path, clientAddress, bad.Why);
        return {400, "0"};
    } catch (const Refused&) {
        // A refusal is a normal answer with status 200; only the leading "0" sets it apart from
        // success.
        return {200, "0"};
    } catch (const TooMany&) {
        spdlog::debug("{} from {}: 429", path, clientAddress);
        return {429, "0"};
    } catch (const StoreError& e) {
        // The one outcome logged as an error, since it points to the store and not to the request.
        spdlog::error("{}: store failed: {}", path, e.what());
        return {503, "0"};
    }
}

}  // namespace vexa
