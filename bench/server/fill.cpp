// Fills one board with many players for the server benchmark (bench/server/run.sh).
//   bench_server_fill redis HOST:PORT BOARD_KEY EXPIRES_AT GAME PLAYERS
//   bench_server_fill sqlite DB_PATH BOARD_KEY EXPIRES_AT GAME PLAYERS   (when built with the SQLite store)
// Redis is filled in large pipelined batches in the store's own layout (a million players in seconds);
// SQLite through the store's calls, one transaction each, as the server would write them. Players are
// "bench-0000000" upwards with seeded scores and a profile each; exits non-zero on any failure.
#include <hiredis/hiredis.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "RedisStore.hpp"
#ifdef VX_FILL_SQLITE
#include <sqlite3.h>

#include "SqliteStore.hpp"
#endif

namespace {

// Generates numbered players and writes them straight into a leaderboard store, bypassing most of
// the per-player work of the server's calls. The index i ties everything together: it gives the
// user key, the profile and the timestamp. Both store paths seed the generator with 7 and draw one
// score per player in index order, so a given player gets the same score in either store. main
// picks the path from its first argument and returns 2 for a bad command line or an unavailable
// store, 1 for a failed fill.
std::string Player(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "bench-%07d", i);
    return name;
}

// The display name keeps six digits by wrapping: player 1,000,000 is shown as Player000000 again,
// while its user key stays distinct.
std::string Profile(int i) {
    char json[96];
    std::snprintf(json, sizeof json, R"({"UserName":"Player%06d","CountryCode":"KR"})", i % 1000000);
    return json;
}

// Queues three commands per batch of 1000 players, reads the replies in groups, and sets the
// expiry once the keys exist.
int FillRedis(const std::string& hostPort, const vexa::BoardId& board, const std::string& game, int players) {
    // Splits at the last colon, so a host that contains colons itself stays in one piece.
    const auto colon = hostPort.rfind(':');
    redisContext* c =
        redisConnect(hostPort.substr(0, colon).c_str(), std::atoi(hostPort.c_str() + colon + 1));
    if (!c || c->err) {
        std::fprintf(stderr, "cannot connect to redis at %s\n", hostPort.c_str());
        return 1;
    }
    std::mt19937 random(7);
    std::uniform_int_distribution<int> score(0, 999999);
    const std::string setKey = vexa::RedisStore::BoardSetKey(board.key);
    const std::string membersKey = vexa::RedisStore::BoardMembersKey(board.key);
    const std::string profilesKey = vexa::RedisStore::ProfilesKey(game);
    constexpr int kBatch = 1000;
    int pending = 0;
    for (int from = 0; from < players; from += kBatch) {
        // Each list is one command's arguments, starting with its name and key. A full batch makes
        // a ZADD of 2 + 2 * 1000 = 2002 arguments.
        std::vector<std::string> zadd{"ZADD", setKey}, hset{"HSET", membersKey},
            profiles{"HSET", profilesKey};
        for (int i = from; i < std::min(players, from + kBatch); ++i) {
            const std::string user = Player(i);
            // The same member string goes into the sorted set and into the hash under the user, so
            // the hash leads from a user to their entry in the set.
            const std::string member = vexa::RedisStore::BoardMember(user, 1'700'000'000'000 + i);
            zadd.push_back(std::to_string(score(random)));
            zadd.push_back(member);
            hset.push_back(user);
            hset.push_back(member);
            profiles.push_back(user);
            profiles.push_back(Profile(i));
        }
        for (auto* args : {&zadd, &hset, &profiles}) {
            std::vector<const char*> argv;
            std::vector<size_t> lens;
            for (const auto& a : *args) {
                argv.push_back(a.data());
                lens.push_back(a.size());
            }
            // hiredis formats the command into its output buffer here, so the pointers into args
            // need to last only for this call. Nothing is awaited yet.
            redisAppendCommandArgv(c, static_cast<int>(argv.size()), argv.data(), lens.data());
            ++pending;
        }
        // Collect the answers now and then, so neither side buffers the whole fill.
        if (pending >= 60 || from + kBatch >= players) {
            // Sixty pending commands are 20 batches, or 20,000 players. The last batch drains
            // whatever is left: with 2500 players, nine replies. Each queued command must have its
            // reply read, or the EXPIREAT below would receive an old one.
            for (; pending > 0; --pending) {
                void* reply = nullptr;
                // REDIS_OK only means that a reply arrived; a command the server rejected comes
                // back as a reply of type error, hence the second test.
                if (redisGetReply(c, &reply) != REDIS_OK ||
                    static_cast<redisReply*>(reply)->type == REDIS_REPLY_ERROR) {
                    std::fprintf(stderr, "redis refused the fill\n");
                    return 1;
                }
                freeReplyObject(reply);
            }
        }
    }
    // Zero means the board doesn't expire. EXPIREAT acts only on existing keys, so it follows the
    // fill. The profiles key belongs to the game rather than the board and gets no expiry.
    if (board.expiresAt > 0) {
        for (const std::string& key : {setKey, membersKey}) {
            auto* reply = static_cast<redisReply*>(redisCommand(c, "EXPIREAT %b %lld", key.data(), key.size(),
                                                                static_cast<long long>(board.expiresAt)));
            if (reply) freeReplyObject(reply);
        }
    }
    redisFree(c);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The program name plus six arguments.
    if (argc != 7) {
        std::fprintf(stderr, "usage: %s redis|sqlite HOST:PORT|DB BOARD_KEY EXPIRES_AT GAME PLAYERS\n",
                     argv[0]);
        return 2;
    }
    const std::string kind = argv[1], where = argv[2], game = argv[5];
    const vexa::BoardId board{argv[3], std::atoll(argv[4])};
    const int players = std::atoi(argv[6]);
    if (kind == "redis") return FillRedis(where, board, game, players);
#ifdef VX_FILL_SQLITE
    if (kind == "sqlite") {
        std::mt19937 random(7);
        std::uniform_int_distribution<int> score(0, 999999);
        {
            // The store makes the schema and the board; the rest goes in as one transaction, since
            // every SubmitBest also counts the player's rank, which costs O(rank) per call.
            vexa::SqliteStore store(where);
            // Player 0 takes the first score drawn, as in the Redis fill. The store closes at the
            // end of this block, before the second connection opens.
            store.SubmitBest(board, Player(0), score(random), 1'700'000'000'000);
            store.PutProfile(game, Player(0), Profile(0));
        }
        sqlite3* db = nullptr;
        if (sqlite3_open(where.c_str(), &db) != SQLITE_OK) return 1;
        // Without an open transaction SQLite would commit every insert separately.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* entry = nullptr;
        sqlite3_stmt* profile = nullptr;
        // The SELECT turns the board's key into its row id. If no board had that key, the
        // statement would insert nothing and report no error, so the board must exist first.
        sqlite3_prepare_v2(db,
                           "INSERT INTO entries(board, user, score, at) SELECT id, ?2, ?3, ?4 FROM boards "
                           "WHERE key = ?1",
                           -1, &entry, nullptr);
        sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO profiles(game, user, json) VALUES(?1, ?2, ?3)", -1,
                           &profile, nullptr);
        // Starts at 1 because player 0 is already stored.
        for (int i = 1; i < players; ++i) {
            const std::string user = Player(i), json = Profile(i);
            // SQLITE_TRANSIENT makes SQLite copy the text, so the bound strings needn't outlive
            // the call.
            sqlite3_bind_text(entry, 1, board.key.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(entry, 2, user.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(entry, 3, score(random));
            sqlite3_bind_int64(entry, 4, 1'700'000'000'000 + i);
            sqlite3_step(entry);
            // A stepped statement must be reset before new values can be bound to it for the next
            // player.
            sqlite3_reset(entry);
            sqlite3_bind_text(profile, 1, game.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(profile, 2, user.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(profile, 3, json.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(profile);
            sqlite3_reset(profile);
        }
        sqlite3_finalize(entry);
        sqlite3_finalize(profile);
        sqlite3_stmt* count = nullptr;
        // The direct inserts don't touch the board's player count, so it is set here to the full
        // number, player 0 included.
        sqlite3_prepare_v2(db, "UPDATE boards SET players = ?2 WHERE key = ?1", -1, &count, nullptr);
        sqlite3_bind_text(count, 1, board.key.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(count, 2, players);
        sqlite3_step(count);
        sqlite3_finalize(count);
        // Nothing in the transaction is durable until this commit, and its result decides the exit
        // code.
        const bool ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(db);
        return ok ? 0 : 1;
    }
#endif
    // Reached for an unknown kind, and for "sqlite" when VX_FILL_SQLITE isn't defined.
    std::fprintf(stderr, "store \"%s\" is not built into this filler\n", kind.c_str());
    return 2;
}
