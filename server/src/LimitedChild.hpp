// Work that may misbehave, run in a child process under limits: CPU time, memory and wall time.
//
// The child is forked from the caller (so the caller should hold no locks another thread might take
// in the child: the verifier forks from a single thread), runs `work` and hands its answer back
// through a pipe. CPU time is RLIMIT_CPU; memory is RLIMIT_AS plus the parent's check of the child's
// resident set every 20 ms. Builds with AddressSanitizer reserve terabytes of address space up front,
// so there only the resident-set check holds. A child that crashes, overruns a limit or never
// answers is killed and reported as failed; the caller carries on.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace vexa {

struct ChildLimits {
    double CpuSeconds = 30;
    int64_t MemoryBytes = int64_t{1} << 30;
    double WallSeconds = 90;
};

struct ChildOutcome {
    bool Answered = false;  // the work returned and its answer is in Output
    std::string Output;
    std::string Failure;  // why not, when not
    double CpuSeconds = 0;
    int64_t MaxRssBytes = 0;
};

// `heartbeat`, when given, is called about every `heartbeatSeconds` while the child runs.
ChildOutcome RunLimited(const std::function<std::string()>& work, const ChildLimits& limits,
                        const std::function<void()>& heartbeat = {}, double heartbeatSeconds = 10);

}  // namespace vexa
