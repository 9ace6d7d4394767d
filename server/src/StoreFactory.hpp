// Picks the store the command line asks for: SQLite at `DbPath` unless a Redis address is given.
#pragma once

#include <memory>
#include <string>

#include "Store.hpp"

namespace vexa {

struct StoreSettings {
    std::string DbPath;        // SQLite file
    std::string RedisAddress;  // "host:port"; non-empty selects Redis
};

// Throws StoreError when the store cannot be opened or this build lacks it.
std::unique_ptr<Store> MakeStore(const StoreSettings& settings);

}  // namespace vexa
