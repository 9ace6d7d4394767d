/*
 * Keeps leaderboards, profiles, events, logs, warehouse rows and a queue of checks in Redis. Calls
 * go through Impl, whose Run and Eval borrow a pooled connection by way of WithRetry and Lease;
 * multi-step board changes are Lua scripts, which Redis runs without other commands in between. A
 * board is a sorted set of members made by BoardMember plus a hash from user key to current
 * member, and the two must change together. Each call states whether it may be sent again after a
 * broken connection. Checks are stored as hashes and handed out through streams with a consumer
 * group.
 */
#include "RedisStore.hpp"

#include <hiredis/hiredis.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace vexa {
namespace {

constexpr int64_t kTieBase = 9999999999999;  // 13 digits of milliseconds: up to the year 2286
constexpr size_t kTieDigits = 13;
constexpr int64_t kRequestIdSeconds = 30 * 24 * 3600;  // request ids of a board that never ends
constexpr int64_t kRetentionSeconds = 40 * 24 * 3600;
constexpr int64_t kInsertIdSeconds = 7 * 24 * 3600;
// A batch id is remembered this long: a game resends an unanswered batch within minutes, not months.
constexpr int64_t kEventBatchIdSeconds = 30 * 86400;
constexpr const char* kStreamCap = "100000";  // per log stream; older lines drop off

// The tail shared by the board scripts: the player's standing as {rank, score, count}.
#define VX_STANDING_LUA                                   \
    "local n = redis.call('ZCARD', KEYS[1])\n"            \
    "if not member then return {0, '0', n} end\n"         \
    "local r = redis.call('ZREVRANK', KEYS[1], member)\n" \
    "if not r then return {0, '0', n} end\n"              \
    "return {r + 1, redis.call('ZSCORE', KEYS[1], member), n}\n"

#define VX_EXPIRE_LUA                         \
    "local at = tonumber(ARGV[4])\n"          \
    "if at > 0 then\n"                        \
    "  redis.call('EXPIREAT', KEYS[1], at)\n" \
    "  redis.call('EXPIREAT', KEYS[2], at)\n" \
    "end\n"

// KEYS: set, members; ARGV: user, score, new member, expiresAt. Equal scores keep the older time.
const char* const kSubmitBestLua =
    "local member = redis.call('HGET', KEYS[2], ARGV[1])\n"
    "local cur = false\n"
    "if member then cur = redis.call('ZSCORE', KEYS[1], member) end\n"
    "if not cur or tonumber(ARGV[2]) > tonumber(cur) then\n"
    "  if member then redis.call('ZREM', KEYS[1], member) end\n"
    "  member = ARGV[3]\n"
    "  redis.call('ZADD', KEYS[1], ARGV[2], member)\n"
    "  redis.call('HSET', KEYS[2], ARGV[1], member)\n"
    "end\n" VX_EXPIRE_LUA VX_STANDING_LUA;

// KEYS: set, members, request id key; ARGV: user, amount, new member, expiresAt, use id, id seconds.
// The sum is made by ZINCRBY, never in Lua numbers, which print with 14 digits only.
const char* const kAddTotalLua =
    "local apply = true\n"
    "if ARGV[5] == '1' then\n"
    "  if tonumber(ARGV[4]) > 0 then\n"
    "    apply = redis.call('SET', KEYS[3], '1', 'NX', 'EXAT', ARGV[4])\n"
    "  else\n"
    "    apply = redis.call('SET', KEYS[3], '1', 'NX', 'EX', ARGV[6])\n"
    "  end\n"
    "end\n"
    "local member = redis.call('HGET', KEYS[2], ARGV[1])\n"
    "if apply then\n"
    "  if not member then\n"
    "    member = ARGV[3]\n"
    "    redis.call('ZADD', KEYS[1], ARGV[2], member)\n"
    "    redis.call('HSET', KEYS[2], ARGV[1], member)\n"
    "  else\n"
    "    local cur = redis.call('ZSCORE', KEYS[1], member) or '0'\n"
    "    redis.call('ZREM', KEYS[1], member)\n"
    "    member = ARGV[3]\n"
    "    redis.call('ZADD', KEYS[1], cur, member)\n"
    "    redis.call('ZINCRBY', KEYS[1], ARGV[2], member)\n"
    "    redis.call('HSET', KEYS[2], ARGV[1], member)\n"
    "  end\n" VX_EXPIRE_LUA "end\n" VX_STANDING_LUA;

// KEYS: set, members; ARGV: user.
const char* const kStandingLua = "local member = redis.call('HGET', KEYS[2], ARGV[1])\n" VX_STANDING_LUA;

// KEYS: set, members; ARGV: user, count. Answers {first rank, member, score, member, score, ...}.
// The rows of a board with their players' profiles, in one round trip: `rows` (member, score pairs,
// best first) become user key, score, profile triples after `first`, the rank of the first row. A
// member is the tie digits, the user key with its bytes complemented, and a closing 0xff byte.
#define VX_ROWS_WITH_PROFILES_LUA                                                     \
    "local users = {}\n"                                                              \
    "for i = 1, #rows, 2 do\n"                                                        \
    "  local m, u = rows[i], {}\n"                                                    \
    "  for j = 14, #m - 1 do u[#u + 1] = string.char(255 - string.byte(m, j)) end\n"  \
    "  users[#users + 1] = table.concat(u)\n"                                         \
    "end\n"                                                                           \
    "local profiles = {}\n"                                                           \
    "if #users > 0 then profiles = redis.call('HMGET', KEYS[3], unpack(users)) end\n" \
    "local out = {first}\n"                                                           \
    "for i = 1, #users do\n"                                                          \
    "  out[#out + 1] = users[i]\n"                                                    \
    "  out[#out + 1] = rows[2 * i]\n"                                                 \
    "  out[#out + 1] = profiles[i] or ''\n"                                           \
    "end\n"                                                                           \
    "return out\n"

// KEYS: board set, board members, profiles; ARGV: count.
const char* const kTopLua =
    "local first = 1\n"
    "local rows = redis.call('ZREVRANGE', KEYS[1], 0, tonumber(ARGV[1]) - 1, "
    "'WITHSCORES')\n" VX_ROWS_WITH_PROFILES_LUA;

// KEYS: board set, board members, profiles; ARGV: user key, count.
const char* const kAroundLua =
    "local member = redis.call('HGET', KEYS[2], ARGV[1])\n"
    "if not member then return {0} end\n"
    "local r = redis.call('ZREVRANK', KEYS[1], member)\n"
    "if not r then return {0} end\n"
    "local count = tonumber(ARGV[2])\n"
    "local n = redis.call('ZCARD', KEYS[1])\n"
    "local start = r - math.floor(count / 2)\n"
    "if start + count > n then start = n - count end\n"
    "if start < 0 then start = 0 end\n"
    "if count == 1 then start = r end\n"
    "local rows = redis.call('ZREVRANGE', KEYS[1], start, start + count - 1, 'WITHSCORES')\n"
    "local first = start + 1\n" VX_ROWS_WITH_PROFILES_LUA;

// KEYS: day key, count key; ARGV: version, seconds.
const char* const kRetentionLua =
    "if not redis.call('SET', KEYS[1], ARGV[1], 'NX', 'EX', ARGV[2]) then return 0 end\n"
    "redis.call('HINCRBY', KEYS[2], ARGV[1], 1)\n"
    "redis.call('EXPIRE', KEYS[2], ARGV[2])\n"
    "return 1\n";

// KEYS: stream, count, then one id key per row ("" for none); ARGV: cap, id seconds, then the rows.
const char* const kInsertRowsLua =
    "local added = 0\n"
    "for i = 3, #KEYS do\n"
    "  local fresh = true\n"
    "  if KEYS[i] ~= '' then fresh = redis.call('SET', KEYS[i], '1', 'NX', 'EX', ARGV[2]) end\n"
    "  if fresh then\n"
    "    redis.call('XADD', KEYS[1], 'MAXLEN', '~', ARGV[1], '*', 'row', ARGV[i])\n"
    "    added = added + 1\n"
    "  end\n"
    "end\n"
    "if added > 0 then redis.call('INCRBY', KEYS[2], added) end\n"
    "return added\n";

// KEYS: the player's event list, the batch's id key; ARGV: id seconds, the batch id, then the events.
const char* const kAppendEventsLua =
    "if ARGV[2] ~= '' and not redis.call('SET', KEYS[2], '1', 'NX', 'EX', ARGV[1]) then return 0 end\n"
    "for i = 3, #ARGV do redis.call('RPUSH', KEYS[1], ARGV[i]) end\n"
    "return 1\n";

// KEYS: set, members; ARGV: user, score, member, expiresAt. Sets the entry exactly.
const char* const kPutEntryLua =
    "local old = redis.call('HGET', KEYS[2], ARGV[1])\n"
    "if old then redis.call('ZREM', KEYS[1], old) end\n"
    "redis.call('ZADD', KEYS[1], ARGV[2], ARGV[3])\n"
    "redis.call('HSET', KEYS[2], ARGV[1], ARGV[3])\n" VX_EXPIRE_LUA "return 1\n";

// KEYS: set, members; ARGV: user.
const char* const kRemoveEntryLua =
    "local old = redis.call('HGET', KEYS[2], ARGV[1])\n"
    "if old then redis.call('ZREM', KEYS[1], old) redis.call('HDEL', KEYS[2], ARGV[1]) end\n"
    "return 1\n";

constexpr int64_t kCheckSeconds = 35 * 86400;
constexpr const char* kCheckGroup = "verifiers";

std::string CheckKey(const std::string& id) {
    return "vx:ck:" + id;
}

std::string QueueOf(const std::string& build);

struct ReplyFree {
    void operator()(redisReply* reply) const { freeReplyObject(reply); }
};
using Reply = std::unique_ptr<redisReply, ReplyFree>;

// EVALSHA finds a script by the hash of its exact text, so sha must be computed from this same
// text.
struct Script {
    const char* text;
    std::string sha;
};

std::string Sha1Hex(const char* text) {
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(text), std::char_traits<char>::length(text), digest);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned char c : digest) {
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out;
}

// Copies by length, not up to a zero byte, since board members hold raw bytes. Nil and array
// answers give an empty string, which is how a missing hash field comes out.
std::string ReplyText(const redisReply* reply) {
    if (!reply) return {};
    if (reply->type == REDIS_REPLY_STRING || reply->type == REDIS_REPLY_STATUS ||
        reply->type == REDIS_REPLY_ERROR)
        return std::string(reply->str, reply->len);
    if (reply->type == REDIS_REPLY_INTEGER) return std::to_string(reply->integer);
    return {};
}

// Nil counts as 0, so a counter that was never written reads as zero.
int64_t ReplyInt(const redisReply* reply) {
    if (!reply) return 0;
    if (reply->type == REDIS_REPLY_INTEGER) return reply->integer;
    if (reply->type == REDIS_REPLY_STRING) {
        // Scores come back as text; totals are whole numbers, so rounding only mends the printing.
        return static_cast<int64_t>(
            std::llround(std::strtod(std::string(reply->str, reply->len).c_str(), nullptr)));
    }
    return 0;
}

// The three elements are rank, score and number of players on the board; rank 0 means the player
// has no entry, as ranks start at 1.
Standing StandingFrom(const redisReply* reply) {
    if (!reply || reply->type != REDIS_REPLY_ARRAY || reply->elements != 3)
        throw StoreError("redis: unexpected answer to a board script");
    return Standing{ReplyInt(reply->element[0]), ReplyInt(reply->element[1]), ReplyInt(reply->element[2])};
}

}  // namespace

// Holds the connection pool and the scripts. The mutex guards idle and open; open counts leased
// connections as well as idle ones and stays at or below poolSize. The group list has its own
// mutex, so looking up a stream does not hold up the pool.
struct RedisStore::Impl {
    std::string host;
    int port = 0;
    int poolSize = 0;
    timeval timeout{};

    std::mutex mutex;
    std::condition_variable freed;
    std::vector<redisContext*> idle;
    int open = 0;  // connections in use or idle

    Script submitBest{kSubmitBestLua, Sha1Hex(kSubmitBestLua)};
    Script addTotal{kAddTotalLua, Sha1Hex(kAddTotalLua)};
    Script standing{kStandingLua, Sha1Hex(kStandingLua)};
    Script top{kTopLua, Sha1Hex(kTopLua)};
    Script around{kAroundLua, Sha1Hex(kAroundLua)};
    Script retention{kRetentionLua, Sha1Hex(kRetentionLua)};
    Script insertRows{kInsertRowsLua, Sha1Hex(kInsertRowsLua)};
    Script appendEvents{kAppendEventsLua, Sha1Hex(kAppendEventsLua)};
    Script putEntry{kPutEntryLua, Sha1Hex(kPutEntryLua)};
    Script removeEntry{kRemoveEntryLua, Sha1Hex(kRemoveEntryLua)};
    std::mutex groupsMutex;
    std::vector<std::string> groups;  // streams whose consumer group is known to exist

    ~Impl() {
        for (redisContext* c : idle) redisFree(c);
    }

    redisContext* Connect() {
        redisContext* c = redisConnectWithTimeout(host.c_str(), port, timeout);
        // hiredis answers null when it cannot allocate, and otherwise a context whose err tells of
        // a failed connect; that context must still be freed.
        if (!c || c->err) {
            std::string why = c ? c->errstr : "out of memory";
            if (c) redisFree(c);
            throw StoreError("redis: cannot connect to " + host + ":" + std::to_string(port) + ": " + why);
        }
        // The timeout given to the connect call does not cover later commands, so it is set for
        // them here.
        redisSetTimeout(c, timeout);
        return c;
    }

    // A connection for one call; given back by Lease's destructor, or dropped when it broke.
    class Lease {
    public:
        // Waits until a connection is idle or there is room for one more. With fresh set, idle
        // connections are passed over, because after a Redis restart they may all be broken in the
        // same way.
        Lease(Impl& impl, bool fresh) : m_impl(impl) {
            std::unique_lock lock(impl.mutex);
            impl.freed.wait(lock, [&] { return !impl.idle.empty() || impl.open < impl.poolSize; });
            if (!fresh && !impl.idle.empty()) {
                m_context = impl.idle.back();
                impl.idle.pop_back();
                return;
            }
            // In a full pool a fresh connection needs a slot, so an idle one is closed for it:
            // with poolSize 4 and open 4, the count goes to 3 and back to 4 below.
            if (fresh && !impl.idle.empty() && impl.open >= impl.poolSize) {
                redisFree(impl.idle.back());
                impl.idle.pop_back();
                --impl.open;
            }
            // The slot is counted before the lock is released, so other threads cannot overfill
            // the pool during the slow connect.
            ++impl.open;
            lock.unlock();
            try {
                m_context = impl.Connect();
            } catch (...) {
                // The destructor does not run for a constructor that throws, so the slot is handed
                // back here and a waiter woken.
                std::lock_guard again(impl.mutex);
                --impl.open;
                impl.freed.notify_one();
                throw;
            }
        }
        ~Lease() {
            std::lock_guard lock(m_impl.mutex);
            // A hiredis context cannot be used again once err is set, so a broken one gives up its
            // slot instead of going back to the pool.
            if (m_context->err) {
                redisFree(m_context);
                --m_impl.open;
            } else {
                m_impl.idle.push_back(m_context);
            }
            m_impl.freed.notify_one();
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        redisContext* operator->() const { return m_context; }
        redisContext* Get() const { return m_context; }

    private:
        Impl& m_impl;
        redisContext* m_context = nullptr;
    };

    // One command; a connection failure throws StoreError (after one more try on a fresh connection
    // when `repeatable`), an error answer from Redis too.
    Reply Run(const std::vector<std::string>& args, bool repeatable) {
        return WithRetry(repeatable, [&](redisContext* c) { return Send(c, args); });
    }

    // Sends the short hash instead of the script text; the key count tells Redis where the keys
    // end and the arguments begin. The NOSCRIPT fallback is no second execution, since Redis
    // answers that before running anything, so it also suits scripts that are not repeatable.
    Reply Eval(const Script& script, const std::vector<std::string>& keys,
               const std::vector<std::string>& argv, bool repeatable) {
        return WithRetry(repeatable, [&](redisContext* c) {
            std::vector<std::string> args{"EVALSHA", script.sha, std::to_string(keys.size())};
            args.insert(args.end(), keys.begin(), keys.end());
            args.insert(args.end(), argv.begin(), argv.end());
            Reply reply = Send(c, args);
            if (reply && reply->type == REDIS_REPLY_ERROR &&
                ReplyText(reply.get()).rfind("NOSCRIPT", 0) == 0) {
                // First use since Redis started: EVAL caches the script for the next EVALSHA.
                args[0] = "EVAL";
                args[1] = script.text;
                reply = Send(c, args);
            }
            return reply;
        });
    }

    // Gives each attempt its own Lease, so the broken connection of the first is dropped before
    // the second is opened. A broken connection leads to another try when repeatable; an error
    // answer throws at once and the working connection goes back to the pool. After a connection
    // failure the caller cannot tell whether Redis carried out the command.
    template <class Call>
    Reply WithRetry(bool repeatable, Call&& call) {
        std::string why;
        for (int attempt = 0; attempt < (repeatable ? 2 : 1); ++attempt) {
            Lease lease(*this, attempt > 0);
            Reply reply = call(lease.Get());
            if (!lease->err) {
                if (reply && reply->type == REDIS_REPLY_ERROR)
                    throw StoreError("redis: " + ReplyText(reply.get()));
                return reply;
            }
            why = lease->errstr;
        }
        throw StoreError("redis: " + why);
    }

    static void Append(redisContext* c, const std::vector<std::string>& args) {
        std::vector<const char*> argv;
        std::vector<size_t> lens;
        for (const auto& a : args) {
            argv.push_back(a.data());
            lens.push_back(a.size());
        }
        redisAppendCommandArgv(c, static_cast<int>(argv.size()), argv.data(), lens.data());
    }

    // Passes lengths beside the pointers so that zero and 0xff bytes arrive intact. The pointers
    // borrow from args, which must stay unchanged until the call returns. A null reply means the
    // connection failed, and c->err is then set for WithRetry to see.
    static Reply Send(redisContext* c, const std::vector<std::string>& args) {
        std::vector<const char*> argv;
        std::vector<size_t> lens;
        for (const auto& a : args) {
            argv.push_back(a.data());
            lens.push_back(a.size());
        }
        return Reply(static_cast<redisReply*>(
            redisCommandArgv(c, static_cast<int>(argv.size()), argv.data(), lens.data())));
    }

    // Rows from a flat [member, score, ...] list with ranks from `firstRank`, profiles in one HMGET.
    // Rows of a top or around script's answer: the first row's rank, then user key, score, profile.
    static std::vector<Entry> Rows(const redisReply* flat) {
        std::vector<Entry> rows;
        if (!flat || flat->type != REDIS_REPLY_ARRAY || flat->elements == 0)
            throw StoreError("redis: unexpected answer to a list script");
        const int64_t firstRank = ReplyInt(flat->element[0]);
        // Rank 0 is the around script's way to say the player is not on the board. An empty
        // board's top list has first rank 1 and no triples, and so gives no rows either.
        if (firstRank == 0) return rows;
        for (size_t i = 1; i + 2 < flat->elements; i += 3) {
            Entry e;
            e.userKey = ReplyText(flat->element[i]);
            e.rank = firstRank + static_cast<int64_t>(rows.size());
            e.score = ReplyInt(flat->element[i + 1]);
            e.profileJson = ReplyText(flat->element[i + 2]);
            rows.push_back(std::move(e));
        }
        return rows;
    }
};

RedisStore::RedisStore(std::string host, int port, int poolSize, std::chrono::milliseconds timeout)
    : m_impl(std::make_unique<Impl>()) {
    m_impl->host = std::move(host);
    m_impl->port = port;
    // With no slot at all, the first Lease would wait for ever.
    m_impl->poolSize = std::max(1, poolSize);
    m_impl->timeout.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    m_impl->timeout.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
    // A wrong address or a server that is down shows up here, in the constructor, not at the first
    // request.
    Reply pong = m_impl->Run({"PING"}, false);
    if (ReplyText(pong.get()) != "PONG") throw StoreError("redis: no answer to PING");
}

RedisStore::~RedisStore() = default;

std::string RedisStore::BoardSetKey(const std::string& boardKey) {
    return "vx:b:" + boardKey + ":z";
}
std::string RedisStore::BoardMembersKey(const std::string& boardKey) {
    return "vx:b:" + boardKey + ":m";
}
std::string RedisStore::ProfilesKey(const std::string& game) {
    return "vx:p:" + game;
}

// Builds the sorted-set member that settles ties. Redis orders equal scores by member bytes and
// the boards are read in reverse, so the larger member ranks first: time 1000 gives 9999999998999
// and time 2000 gives 9999999997999, which puts the older entry ahead. EntryOf reads the time back
// out of it and the list scripts the user key, so the layout must change in all of them together.
std::string RedisStore::BoardMember(const std::string& userKey, int64_t atMillis) {
    char tie[24];
    // Clamping keeps the difference between 0 and kTieBase, so it prints as exactly 13 digits with
    // no sign.
    std::snprintf(tie, sizeof tie, "%013lld",
                  static_cast<long long>(kTieBase - std::clamp<int64_t>(atMillis, 0, kTieBase)));
    std::string member(tie, kTieDigits);
    // Complementing the bytes makes the smaller user key win when score and time are equal. The
    // closing 0xff does the same for prefixes: after "ab" it outranks the 0x9c that stands for the
    // c of "abc".
    for (unsigned char c : userKey) member += static_cast<char>(255 - c);
    member += '\xff';
    return member;
}

void RedisStore::PutProfile(const std::string& game, const std::string& userKey,
                            const std::string& profileJson) {
    m_impl->Run({"HSET", RedisStore::ProfilesKey(game), userKey, profileJson}, true);
}

std::optional<std::string> RedisStore::GetProfile(const std::string& game, const std::string& userKey) {
    Reply reply = m_impl->Run({"HGET", RedisStore::ProfilesKey(game), userKey}, true);
    if (!reply || reply->type != REDIS_REPLY_STRING) return std::nullopt;
    return ReplyText(reply.get());
}

// Keeps the higher of the old and new score, with its time. If the board holds 50, a 40 or another
// 50 leaves the entry alone and still returns its standing. A second run with the same arguments
// therefore changes nothing, which is why it may be repeated.
Standing RedisStore::SubmitBest(const BoardId& board, const std::string& userKey, int64_t score,
                                int64_t atMillis) {
    Reply reply = m_impl->Eval(
        m_impl->submitBest, {BoardSetKey(board.key), RedisStore::BoardMembersKey(board.key)},
        {userKey, std::to_string(score), BoardMember(userKey, atMillis), std::to_string(board.expiresAt)},
        true);
    return StandingFrom(reply.get());
}

// Adds amount to the player's total and moves the entry's time to atMillis, so among equal totals
// the one reached first ranks ahead. A request id seen before adds nothing and just returns the
// current standing.
Standing RedisStore::AddTotal(const BoardId& board, const std::string& userKey, int64_t amount,
                              const std::string& requestId, int64_t atMillis) {
    // Without an id a repeat would add the amount twice, so this one flag turns on both the id
    // check in the script and the retry in Eval. The id's key expires with the board, or after
    // kRequestIdSeconds when the board has no end.
    const bool once = !requestId.empty();
    Reply reply =
        m_impl->Eval(m_impl->addTotal,
                     {BoardSetKey(board.key), RedisStore::BoardMembersKey(board.key),
                      "vx:b:" + board.key + ":q:" + requestId},
                     {userKey, std::to_string(amount), BoardMember(userKey, atMillis),
                      std::to_string(board.expiresAt), once ? "1" : "0", std::to_string(kRequestIdSeconds)},
                     once);
    return StandingFrom(reply.get());
}

Standing RedisStore::StandingOf(const BoardId& board, const std::string& userKey) {
    Reply reply = m_impl->Eval(
        m_impl->standing, {BoardSetKey(board.key), RedisStore::BoardMembersKey(board.key)}, {userKey}, true);
    return StandingFrom(reply.get());
}

std::vector<Entry> RedisStore::Top(const BoardId& board, int64_t count, const std::string& game) {
    // A count of 0 would turn into the range 0 to -1, which Redis reads as the whole board.
    if (count <= 0) return {};
    Reply flat = m_impl->Eval(
        m_impl->top,
        {BoardSetKey(board.key), RedisStore::BoardMembersKey(board.key), RedisStore::ProfilesKey(game)},
        {std::to_string(count)}, true);
    return Impl::Rows(flat.get());
}

// Asks for count rows with the player near the middle, shifted to stay on the board. With 9
// players, the player at rank 8 and count 5, the zero-based start is 7 - 2 = 5; as 5 + 5 passes 9
// it becomes 4, and the rows are ranks 5 to 9. A player not on the board gets an empty list.
std::vector<Entry> RedisStore::Around(const BoardId& board, const std::string& userKey, int64_t count,
                                      const std::string& game) {
    if (count <= 0) return {};
    Reply flat = m_impl->Eval(
        m_impl->around,
        {BoardSetKey(board.key), RedisStore::BoardMembersKey(board.key), RedisStore::ProfilesKey(game)},
        {userKey, std::to_string(count)}, true);
    return Impl::Rows(flat.get());
}

// True when this was the player's first record for the day, which is also when the version's count
// goes up by one. Not repeatable: after a lost answer, a second run would find the day key set and
// return false for a record that was counted.
bool RedisStore::RecordRetention(const std::string& game, const std::string& userKey, int32_t dayNumber,
                                 const std::string& version) {
    const std::string day = std::to_string(dayNumber);
    Reply reply = m_impl->Eval(m_impl->retention,
                               {"vx:ret:" + game + ":" + day + ":" + userKey, "vx:retc:" + game + ":" + day},
                               {version, std::to_string(kRetentionSeconds)}, false);
    return ReplyInt(reply.get()) == 1;
}

// XADD makes a new entry each time, so a repeat could log the line twice. The ~ lets Redis trim
// roughly, so the stream may run somewhat over the cap.
void RedisStore::AppendLog(const std::string& gameName, const std::string& line, int64_t atMillis) {
    m_impl->Run({"XADD", "vx:log:" + gameName, "MAXLEN", "~", kStreamCap, "*", "at", std::to_string(atMillis),
                 "line", line},
                false);
}

void RedisStore::RecordAdRevenue(const std::string& game, const std::string& userKey,
                                 const std::string& revenue, const std::string& networkName,
                                 const std::string& adUnitIdentifier, const std::string& placement,
                                 int64_t atMillis) {
    m_impl->Run({"XADD", "vx:ad:" + game, "MAXLEN", "~", kStreamCap, "*", "at", std::to_string(atMillis),
                 "user", userKey, "revenue", revenue, "network", networkName, "unit", adUnitIdentifier,
                 "placement", placement},
                false);
}

// False means the script found the batch id already stored and added nothing; an empty batch id
// skips that check. Events go to the end of the list in the order given.
bool RedisStore::AppendEvents(const std::string& game, const std::string& userKey, const std::string& batchId,
                              const std::vector<std::string>& eventsJson, int64_t atMillis) {
    const std::string list = "vx:ev:" + game + ":" + userKey;
    std::vector<std::string> argv{std::to_string(kEventBatchIdSeconds), batchId};
    argv.insert(argv.end(), eventsJson.begin(), eventsJson.end());
    // A lost answer can be repeated only when the batch id keeps it from being kept twice.
    Reply reply = m_impl->Eval(m_impl->appendEvents, {list, list + ":b:" + batchId}, argv, !batchId.empty());
    return ReplyInt(reply.get()) == 1;
}

std::vector<std::string> RedisStore::EventsOf(const std::string& game, const std::string& userKey,
                                              int64_t limit) {
    std::vector<std::string> events;
    if (limit <= 0) return events;
    // New events go to the tail, so this reads the oldest ones first; LRANGE includes its end,
    // hence limit - 1.
    Reply reply =
        m_impl->Run({"LRANGE", "vx:ev:" + game + ":" + userKey, "0", std::to_string(limit - 1)}, true);
    if (!reply || reply->type != REDIS_REPLY_ARRAY) throw StoreError("redis: unexpected answer to LRANGE");
    for (size_t i = 0; i < reply->elements; ++i)
        events.emplace_back(reply->element[i]->str, reply->element[i]->len);
    return events;
}

void RedisStore::InsertRows(const std::string& table, const std::vector<std::string>& rowsJson,
                            const std::vector<std::string>& insertIds) {
    if (rowsJson.empty()) return;
    if (insertIds.size() != rowsJson.size()) throw StoreError("InsertRows: one insert id per row");
    // Two keys and two arguments come before the rows, so the script finds row i's id key in
    // KEYS[i] and its text in ARGV[i]. A row without an id still needs its empty key to keep the
    // two lists in step.
    std::vector<std::string> keys{"vx:wh:" + table, "vx:wh:" + table + ":n"};
    bool allIds = true;
    for (const std::string& id : insertIds) {
        keys.push_back(id.empty() ? std::string() : "vx:wh:" + table + ":id:" + id);
        allIds = allIds && !id.empty();
    }
    std::vector<std::string> argv{"1000000", std::to_string(kInsertIdSeconds)};
    argv.insert(argv.end(), rowsJson.begin(), rowsJson.end());
    // A lost answer can be repeated only when every row carries an id.
    m_impl->Eval(m_impl->insertRows, keys, argv, allIds);
}

// Reads the counter the insert script keeps, not the stream's length, so rows trimmed off by the
// cap still count. A table never written gives 0.
int64_t RedisStore::CountRows(const std::string& table) {
    Reply reply = m_impl->Run({"GET", "vx:wh:" + table + ":n"}, true);
    return ReplyInt(reply.get());
}

// Takes HOST:PORT, or HOST alone, which gets port 6379. The split is at the last colon; "db:",
// "db:0", "db:70000" and "db:12x" are refused, as is an empty host.
std::unique_ptr<Store> MakeRedisStore(const std::string& hostPort) {
    std::string host = hostPort;
    int port = 6379;
    if (const auto colon = hostPort.rfind(':'); colon != std::string::npos) {
        host = hostPort.substr(0, colon);
        const std::string digits = hostPort.substr(colon + 1);
        char* end = nullptr;
        const long p = std::strtol(digits.c_str(), &end, 10);
        if (digits.empty() || *end != '\0' || p <= 0 || p > 65535)
            throw StoreError("redis: bad address \"" + hostPort + "\" (want HOST:PORT)");
        port = static_cast<int>(p);
    }
    if (host.empty()) throw StoreError("redis: bad address \"" + hostPort + "\" (want HOST:PORT)");
    return std::make_unique<RedisStore>(host, port);
}

}  // namespace vexa

namespace vexa {
namespace {

// Sixteen hex digits of the build's hash keep the key short and free of spaces whatever the build
// name holds, which the token split in AckCheck and TouchCheck relies on. An empty build means the
// shared stream.
std::string QueueOf(const std::string& build) {
    if (build.empty()) return "vx:ckq";
    return "vx:ckq:" + Sha1Hex(build.c_str()).substr(0, 16);
}

// The one entry of an XREADGROUP / XAUTOCLAIM entry list: [id, [field, value, ...]].
std::optional<CheckJob> JobFrom(const redisReply* entries, const std::string& stream) {
    if (!entries || entries->type != REDIS_REPLY_ARRAY) return std::nullopt;
    for (size_t i = 0; i < entries->elements; ++i) {
        const redisReply* e = entries->element[i];
        if (!e || e->type != REDIS_REPLY_ARRAY || e->elements < 2) continue;
        const std::string entryId = ReplyText(e->element[0]);
        const redisReply* fields = e->element[1];
        std::string checkId;
        if (fields && fields->type == REDIS_REPLY_ARRAY)
            for (size_t f = 0; f + 1 < fields->elements; f += 2)
                if (ReplyText(fields->element[f]) == "id") checkId = ReplyText(fields->element[f + 1]);
        // The token carries stream and entry id, the pair needed to acknowledge or touch the entry
        // later. An entry with no id field still gives a job, with an empty checkId, so it can be
        // acknowledged.
        return CheckJob{checkId, stream + " " + entryId};
    }
    return std::nullopt;
}

}  // namespace

// Takes two lookups because the sorted set is keyed by member, and the hash is what gives a user's
// current member.
std::optional<Scored> RedisStore::EntryOf(const BoardId& board, const std::string& userKey) {
    Reply member = m_impl->Run({"HGET", BoardMembersKey(board.key), userKey}, true);
    if (!member || member->type != REDIS_REPLY_STRING) return std::nullopt;
    const std::string m = ReplyText(member.get());
    Reply score = m_impl->Run({"ZSCORE", BoardSetKey(board.key), m}, true);
    if (!score || score->type != REDIS_REPLY_STRING || m.size() < kTieDigits) return std::nullopt;
    // Undoes BoardMember: the digits 9999999998999 give time 1000 back.
    const int64_t at = kTieBase - std::strtoll(m.substr(0, kTieDigits).c_str(), nullptr, 10);
    return Scored{ReplyInt(score.get()), at};
}

// Replaces the entry whatever its score, so unlike SubmitBest it can lower one.
void RedisStore::PutEntry(const BoardId& board, const std::string& userKey, int64_t score, int64_t atMillis) {
    m_impl->Eval(
        m_impl->putEntry, {BoardSetKey(board.key), BoardMembersKey(board.key)},
        {userKey, std::to_string(score), BoardMember(userKey, atMillis), std::to_string(board.expiresAt)},
        true);
}

void RedisStore::RemoveEntry(const BoardId& board, const std::string& userKey) {
    m_impl->Eval(m_impl->removeEntry, {BoardSetKey(board.key), BoardMembersKey(board.key)}, {userKey}, true);
}

int64_t RedisStore::CountAtOrAbove(const BoardId& board, int64_t score) {
    Reply n = m_impl->Run({"ZCOUNT", BoardSetKey(board.key), std::to_string(score), "+inf"}, true);
    return ReplyInt(n.get());
}

void RedisStore::SetMark(const BoardId& board, const std::string& userKey, const std::string& mark) {
    const std::string key = "vx:b:" + board.key + ":c";
    if (mark.empty()) {
        m_impl->Run({"HDEL", key, userKey}, true);
        return;
    }
    m_impl->Run({"HSET", key, userKey, mark}, true);
    // Expiry comes after HSET because EXPIREAT does nothing to a key that does not exist.
    if (board.expiresAt > 0) m_impl->Run({"EXPIREAT", key, std::to_string(board.expiresAt)}, true);
}

// Answers one mark per user in the order given, with an empty string where none is stored. No
// users means no command, since HMGET without fields is an error.
std::vector<std::string> RedisStore::MarksOf(const BoardId& board, const std::vector<std::string>& users) {
    std::vector<std::string> marks(users.size());
    if (users.empty()) return marks;
    std::vector<std::string> args{"HMGET", "vx:b:" + board.key + ":c"};
    args.insert(args.end(), users.begin(), users.end());
    Reply reply = m_impl->Run(args, true);
    if (reply && reply->type == REDIS_REPLY_ARRAY)
        for (size_t i = 0; i < reply->elements && i < marks.size(); ++i)
            marks[i] = ReplyText(reply->element[i]);
    return marks;
}

// The hash is written before the stream entry, so a verifier that reads the entry can already load
// the check. The XADD is sent at most once, since a repeat could queue the check twice.
void RedisStore::AddCheck(const Check& check) {
    const std::string key = CheckKey(check.id);
    m_impl->Run({"HSET", key, "body", CheckToJson(check), "status", check.status, "reason", check.reason},
                true);
    m_impl->Run({"EXPIRE", key, std::to_string(kCheckSeconds)}, true);
    m_impl->Run({"XADD", QueueOf(""), "*", "id", check.id}, false);
}

std::optional<Check> RedisStore::GetCheck(const std::string& id) {
    Reply reply = m_impl->Run({"HMGET", CheckKey(id), "body", "status", "reason"}, true);
    // HMGET answers three elements even for a missing key, so the body's type is what shows
    // whether the check exists.
    if (!reply || reply->type != REDIS_REPLY_ARRAY || reply->elements != 3 ||
        reply->element[0]->type != REDIS_REPLY_STRING)
        return std::nullopt;
    auto check = CheckFromJson(ReplyText(reply->element[0]));
    if (!check) return std::nullopt;
    // AddCheck writes the JSON body, while SetCheckStatus changes just the separate fields, so
    // these replace whatever the body says.
    check->status = ReplyText(reply->element[1]);
    check->reason = ReplyText(reply->element[2]);
    return check;
}

void RedisStore::SetCheckStatus(const std::string& id, const std::string& status, const std::string& reason) {
    m_impl->Run({"HSET", CheckKey(id), "status", status, "reason", reason}, true);
}

// Hands out one check: first an entry left idle for claimIdleMs, then a new one, looking at the
// shared stream and the build's own. No value means no work for now. The entry stays pending for
// this consumer until AckCheck, and TouchCheck keeps it from being claimed away.
std::optional<CheckJob> RedisStore::NextCheck(const std::string& consumer, const std::string& build,
                                              int64_t claimIdleMs, int waitMs) {
    const std::vector<std::string> streams{QueueOf(""), QueueOf(build)};
    for (const auto& stream : streams) {
        {
            std::lock_guard lock(m_impl->groupsMutex);
            if (std::find(m_impl->groups.begin(), m_impl->groups.end(), stream) != m_impl->groups.end())
                continue;
        }
        try {
            // Start id 0 makes the group see entries added before it existed, and MKSTREAM makes
            // the stream if there is none yet. BUSYGROUP means the group already exists, perhaps
            // through another process or a repeated send, and counts as success.
            m_impl->Run({"XGROUP", "CREATE", stream, kCheckGroup, "0", "MKSTREAM"}, true);
        } catch (const StoreError& e) {
            if (std::string(e.what()).find("BUSYGROUP") == std::string::npos) throw;
        }
        std::lock_guard lock(m_impl->groupsMutex);
        m_impl->groups.push_back(stream);
    }
    // A check another verifier took and left idle: that verifier is gone or stuck.
    for (const auto& stream : streams) {
        std::string cursor = "0-0";
        // Each XAUTOCLAIM looks at part of the pending list and answers where to go on; 0-0 marks
        // the end of the list. The round limit bounds how long one call can spend here.
        for (int round = 0; round < 100; ++round) {
            Reply reply = m_impl->Run({"XAUTOCLAIM", stream, kCheckGroup, consumer,
                                       std::to_string(claimIdleMs), cursor, "COUNT", "10"},
                                      true);
            if (!reply || reply->type != REDIS_REPLY_ARRAY || reply->elements < 2) break;
            if (auto job = JobFrom(reply->element[1], stream)) {
                // Any more it claimed at once are left to go idle again for the next verifier.
                return job;
            }
            cursor = ReplyText(reply->element[0]);
            if (cursor == "0-0") break;
        }
    }
    // BLOCK 0 would wait for ever: no wait asked means no BLOCK at all.
    std::vector<std::string> read{"XREADGROUP", "GROUP", kCheckGroup, consumer, "COUNT", "1"};
    if (waitMs > 0) {
        read.push_back("BLOCK");
        // The connection's read timeout also runs during a block, and a wait beyond it would look
        // like a broken connection, so long waits are cut to 1000 ms.
        read.push_back(std::to_string(std::min(waitMs, 1000)));
    }
    read.insert(read.end(), {"STREAMS", streams[0], streams[1], ">", ">"});
    // Sent once: an entry handed out in a lost answer is already pending, and a repeat would take
    // another. The lost one can come back through the claim step above after claimIdleMs.
    Reply reply = m_impl->Run(read, false);
    if (!reply || reply->type != REDIS_REPLY_ARRAY) return std::nullopt;
    for (size_t i = 0; i < reply->elements; ++i) {
        const redisReply* s = reply->element[i];
        if (!s || s->type != REDIS_REPLY_ARRAY || s->elements < 2) continue;
        if (auto job = JobFrom(s->element[1], ReplyText(s->element[0]))) return job;
    }
    return std::nullopt;
}

// Deleting as well as acknowledging keeps the stream's length equal to the checks still open,
// which OpenChecks counts on. A token without a space is ignored.
void RedisStore::AckCheck(const CheckJob& job) {
    const auto space = job.token.find(' ');
    if (space == std::string::npos) return;
    const std::string stream = job.token.substr(0, space);
    const std::string entry = job.token.substr(space + 1);
    m_impl->Run({"XACK", stream, kCheckGroup, entry}, true);
    m_impl->Run({"XDEL", stream, entry}, true);
}

// JUSTID leaves the entry's body out of the answer and does not raise its delivery count.
void RedisStore::TouchCheck(const CheckJob& job, const std::string& consumer) {
    const auto space = job.token.find(' ');
    if (space == std::string::npos) return;
    // XCLAIM to the owner itself with no minimum idle time: its idle time starts again.
    m_impl->Run({"XCLAIM", job.token.substr(0, space), kCheckGroup, consumer, "0",
                 job.token.substr(space + 1), "JUSTID"},
                true);
}

// Adds to the build's stream before acknowledging the old entry, so a failure between the two
// leaves the check queued twice rather than lost.
void RedisStore::ForwardCheck(const CheckJob& job, const std::string& build) {
    m_impl->Run({"XADD", QueueOf(build), "*", "id", job.checkId}, false);
    AckCheck(job);
}

int64_t RedisStore::OpenChecks() {
    // Every acknowledged entry is deleted, so the streams' lengths are the open checks: the shared
    // stream and one per build a verifier registered.
    int64_t open = ReplyInt(m_impl->Run({"XLEN", QueueOf("")}, true).get());
    Reply builds = m_impl->Run({"SMEMBERS", "vx:builds"}, true);
    if (builds && builds->type == REDIS_REPLY_ARRAY)
        for (size_t i = 0; i < builds->elements; ++i)
            open += ReplyInt(m_impl->Run({"XLEN", QueueOf(ReplyText(builds->element[i]))}, true).get());
    return open;
}

// Answers who holds the digest. If A claims it and B follows while the key lives, both calls
// return A.
std::string RedisStore::ClaimReplay(const std::string& digest, const std::string& owner) {
    const std::string key = "vx:rp:" + digest;
    // NX makes a repeated SET harmless, and the GET decides, not the SET's answer, so a lost first
    // answer still gives the right owner.
    m_impl->Run({"SET", key, owner, "NX", "EX", std::to_string(kCheckSeconds)}, true);
    Reply reply = m_impl->Run({"GET", key}, true);
    return reply && reply->type == REDIS_REPLY_STRING ? ReplyText(reply.get()) : owner;
}

// A set ignores duplicates, so a build may register again at any time; OpenChecks walks this set
// to find the build streams.
void RedisStore::RegisterBuild(const std::string& build) {
    m_impl->Run({"SADD", "vx:builds", build}, true);
}

bool RedisStore::KnownBuild(const std::string& build) {
    return ReplyInt(m_impl->Run({"SISMEMBER", "vx:builds", build}, true).get()) == 1;
}

}  // namespace vexa
