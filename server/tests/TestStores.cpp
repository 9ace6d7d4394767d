/*
 * Makes the store a test asks for by name; an unknown name gives null instead of an error.
 */
#include "TestStores.hpp"

#include "RedisProcess.hpp"
#include "SqliteStore.hpp"

std::unique_ptr<vexa::Store> MakeTestStore(const std::string& kind, const std::string& tempDir) {
    if (kind == "sqlite") return std::make_unique<vexa::SqliteStore>(tempDir + "/services.db");
    if (kind == "redis") return vexa::test::MakeRedisTestStore(tempDir);
    return nullptr;
}
