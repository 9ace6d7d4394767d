#include "StoreFactory.hpp"

#include "SqliteStore.hpp"

namespace vexa {

std::unique_ptr<Store> MakeStore(const StoreSettings& settings) {
    if (!settings.RedisAddress.empty())
        throw StoreError("this build has no Redis store (asked for --redis " + settings.RedisAddress + ")");
    if (settings.DbPath.empty()) throw StoreError("no database path given (--db PATH)");
    return std::make_unique<SqliteStore>(settings.DbPath);
}

}  // namespace vexa
