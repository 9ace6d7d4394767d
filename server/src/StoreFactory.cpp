/*
 * Turns the settings into one owned store; a Redis address wins even when a database path is also
 * set.
 */
#include "StoreFactory.hpp"

#include "RedisStore.hpp"
#include "SqliteStore.hpp"

namespace vexa {

std::unique_ptr<Store> MakeStore(const StoreSettings& settings) {
    if (!settings.RedisAddress.empty()) return MakeRedisStore(settings.RedisAddress);
    if (settings.DbPath.empty()) throw StoreError("no database path given (--db PATH)");
    return std::make_unique<SqliteStore>(settings.DbPath);
}

}  // namespace vexa
