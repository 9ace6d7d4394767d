// A replay's child process: its answer comes back, and a crash, a spin or a memory hog ends as a
// failure with the reason while the caller carries on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "LimitedChild.hpp"

using namespace vexa;

TEST(LimitedChild, AnswersOrFailsWithTheReason) {
    struct Case {
        const char* name;
        std::function<std::string()> work;
        const char* failure;  // "" for an answer
    };
    const Case cases[] = {
        {"answers", [] { return std::string("42 frames"); }, ""},
        {"crashes", []() -> std::string { std::abort(); }, "crashed"},
        {"spins",
         []() -> std::string {
             for (volatile uint64_t i = 0;; ++i) {
             }
         },
         "CPU-time limit"},
        {"hogs memory",
         []() -> std::string {
             std::vector<char*> blocks;
             for (;;) {
                 char* block = static_cast<char*>(std::malloc(1 << 20));
                 if (!block) throw std::bad_alloc();
                 std::memset(block, 1, 1 << 20);
                 blocks.push_back(block);
             }
         },
         "memory limit"},  // refused an allocation, or (ASan builds) killed over its resident set
    };
    ChildLimits limits;
    limits.CpuSeconds = 1;
    limits.WallSeconds = 5;
    limits.MemoryBytes = 256 << 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChildOutcome out = RunLimited(c.work, limits);
        EXPECT_EQ(out.Answered, *c.failure == '\0');
        if (*c.failure == '\0')
            EXPECT_EQ(out.Output, "42 frames");
        else
            EXPECT_NE(out.Failure.find(c.failure), std::string::npos) << out.Failure;
    }
}
