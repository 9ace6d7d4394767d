// One game per data folder: a second holder is refused while the first lives, however the first
// ends, and its request to raise the window reaches the first once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/TestSupport.hpp"
#include "platform/desktop/DataFolderLock.hpp"

namespace platform {
namespace {

// A child that takes the lock, says so through a pipe and waits to be killed.
pid_t HoldInChild(const std::string& folder) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        auto lock = DataFolderLock::Acquire(folder);
        const char ok = lock ? 'y' : 'n';
        (void)!write(fds[1], &ok, 1);
        pause();
        _exit(0);
    }
    close(fds[1]);
    char ok = 0;
    (void)!read(fds[0], &ok, 1);
    close(fds[0]);
    return ok == 'y' ? child : -1;
}

TEST(PlatformDataFolderLock, ASecondGameIsRefusedUntilTheFirstEndsEvenByAKill) {
    testing::TempDir dir;
    const std::string folder = dir.Path().string();
    const pid_t first = HoldInChild(folder);
    ASSERT_GT(first, 0);
    EXPECT_FALSE(DataFolderLock::Acquire(folder).has_value()) << "the folder is in use";
    EXPECT_TRUE(DataFolderLock::AskToRaise(folder));

    kill(first, SIGKILL);
    int status = 0;
    waitpid(first, &status, 0);
    auto lock = DataFolderLock::Acquire(folder);
    ASSERT_TRUE(lock.has_value()) << "a killed game leaves the folder free";
    EXPECT_FALSE(lock->TakeRaiseRequest()) << "a request left for a game that has gone is dropped";
    EXPECT_FALSE(DataFolderLock::Acquire(folder).has_value()) << "the holder's own second try too";

    ASSERT_TRUE(DataFolderLock::AskToRaise(folder));
    EXPECT_TRUE(lock->TakeRaiseRequest());
    EXPECT_FALSE(lock->TakeRaiseRequest()) << "each request is answered once";
}

}  // namespace
}  // namespace platform
