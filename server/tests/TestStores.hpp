// The stores the protocol suite runs against, by name: "sqlite" here; "redis" answers none until a
// build has a Redis store (the suite then skips those cases).
#pragma once

#include <memory>
#include <string>

#include "Store.hpp"

std::unique_ptr<vexa::Store> MakeTestStore(const std::string& kind, const std::string& tempDir);
