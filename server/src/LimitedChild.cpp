/*
 * Forks a child that sets CPU, address-space and core-dump limits on itself, runs the caller's
 * function and writes the returned string to a pipe. The parent polls that pipe for at most 20 ms
 * at a time, and in between calls the heartbeat, samples the child's resident set and checks the
 * wall clock. The loop ends at end of file or with a kill. The child is then reaped, and its exit
 * status, signal and resource usage decide whether the output counts as an answer.
 */
#include "LimitedChild.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define VX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VX_ASAN 1
#endif
#endif

namespace vexa {

namespace {

constexpr size_t kMaxOutput = 1 << 20;
constexpr int kOutOfMemory = 5;  // the child's exit status when an allocation failed

// The second field of statm is the resident size in pages, so 2560 pages of 4096 bytes give
// 10485760. A process whose entry cannot be read counts as 0 and does not trip the memory check.
int64_t ResidentBytes(pid_t pid) {
    std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
    int64_t size = 0, resident = 0;
    if (!(statm >> size >> resident)) return 0;
    return resident * static_cast<int64_t>(sysconf(_SC_PAGESIZE));
}

// Ends in _exit on each path, so the child neither returns into the caller's code nor runs the
// exit handlers it inherited from the parent.
[[noreturn]] void ChildMain(const std::function<std::string()>& work, const ChildLimits& limits, int out) {
    // The limit takes whole seconds, so 2.5 becomes a soft limit of 3, which raises SIGXCPU, and a
    // hard limit of 4, which kills.
    const auto cpu = static_cast<rlim_t>(std::ceil(limits.CpuSeconds));
    rlimit cpuLimit{cpu, cpu + 1};
    setrlimit(RLIMIT_CPU, &cpuLimit);
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
#if !defined(VX_ASAN)
    const auto bytes = static_cast<rlim_t>(limits.MemoryBytes);
    rlimit memory{bytes, bytes};
    setrlimit(RLIMIT_AS, &memory);
#endif
    std::string answer;
    try {
        answer = work();
    } catch (const std::bad_alloc&) {
        _exit(kOutOfMemory);
    } catch (...) {
        _exit(3);
    }
    size_t sent = 0;
    // A pipe may take only part of a long answer, so the rest is offered again from where it
    // stopped.
    while (sent < answer.size()) {
        const ssize_t n = write(out, answer.data() + sent, answer.size() - sent);
        if (n <= 0) _exit(4);
        sent += static_cast<size_t>(n);
    }
    _exit(0);
}

}  // namespace

ChildOutcome RunLimited(const std::function<std::string()>& work, const ChildLimits& limits,
                        const std::function<void()>& heartbeat, double heartbeatSeconds) {
    ChildOutcome outcome;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        outcome.Failure = std::string("no pipe: ") + std::strerror(errno);
        return outcome;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        outcome.Failure = std::string("no child: ") + std::strerror(errno);
        return outcome;
    }
    if (pid == 0) {
        close(fds[0]);
        ChildMain(work, limits, fds[1]);
    }
    // The parent's copy of the write end must go, or the pipe would never report end of file when
    // the child exits.
    close(fds[1]);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(limits.WallSeconds);
    std::string killedFor;
    bool open = true;
    const auto beat = std::chrono::duration<double>(heartbeatSeconds);
    auto nextBeat = std::chrono::steady_clock::now() + beat;
    while (open) {
        if (heartbeat && std::chrono::steady_clock::now() >= nextBeat) {
            heartbeat();
            nextBeat += beat;
        }
        pollfd p{fds[0], POLLIN, 0};
        const int ready = poll(&p, 1, 20);
        if (ready > 0) {
            char buffer[65536];
            const ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n > 0 && outcome.Output.size() + static_cast<size_t>(n) <= kMaxOutput)
                outcome.Output.append(buffer, static_cast<size_t>(n));
            else if (n > 0)
                killedFor = "answer too long";
            else if (n == 0 || errno != EINTR)
                open = false;
        }
        const int64_t rss = ResidentBytes(pid);
        outcome.MaxRssBytes = std::max(outcome.MaxRssBytes, rss);
        if (killedFor.empty() && rss > limits.MemoryBytes) killedFor = "over the memory limit";
        if (killedFor.empty() && std::chrono::steady_clock::now() > deadline)
            killedFor = "over the wall-time limit";
        if (!killedFor.empty()) {
            kill(pid, SIGKILL);
            open = false;
        }
    }
    close(fds[0]);
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    outcome.CpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // Linux gives ru_maxrss in KiB; this peak also catches a spike that fell between two samples.
    outcome.MaxRssBytes = std::max(outcome.MaxRssBytes, static_cast<int64_t>(usage.ru_maxrss) * 1024);
    if (!killedFor.empty()) {
        outcome.Failure = killedFor;
    } else if (WIFSIGNALED(status)) {
        // The hard CPU limit ends the child with SIGKILL, as other kills do, so the CPU time used
        // tells them apart.
        const int sig = WTERMSIG(status);
        outcome.Failure = sig == SIGXCPU || (sig == SIGKILL && outcome.CpuSeconds >= limits.CpuSeconds)
                              ? "over the CPU-time limit"
                              : std::string("crashed (signal ") + std::to_string(sig) + ")";
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == kOutOfMemory) {
        outcome.Failure = "over the memory limit";
    } else if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
        outcome.Failure = "failed (exit " + std::to_string(WEXITSTATUS(status)) + ")";
    } else if (outcome.MaxRssBytes > limits.MemoryBytes) {
        outcome.Failure = "over the memory limit";
    } else {
        outcome.Answered = true;
    }
    return outcome;
}

}  // namespace vexa
