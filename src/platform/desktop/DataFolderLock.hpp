// One game per data folder.
//
// The running game holds an exclusive flock on "game.lock" in its data folder (on the folder itself
// when no file can be made there, as in a read-only folder) for as long as it runs; the kernel lets
// go of it however the process ends, so a killed game never leaves the folder locked. A second start
// on the same folder does not get the lock and touches nothing of the saves: it leaves a request in
// "raise-window" for the running game, which watches for it (a stat a few times a second) and brings
// its window to the front.
#pragma once

#include <optional>
#include <string>

namespace platform {

// The exit code of a start that found its data folder in use by a running game.
constexpr int kExitDataFolderInUse = 8;

class DataFolderLock {
public:
    // Takes the lock on `folder`; none (logged) when another process holds it.
    static std::optional<DataFolderLock> Acquire(const std::string& folder);
    // Asks the game that holds `folder` to raise its window; false when the request cannot be left.
    static bool AskToRaise(const std::string& folder);

    DataFolderLock(DataFolderLock&& other) noexcept;
    DataFolderLock& operator=(DataFolderLock&& other) noexcept;
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;
    ~DataFolderLock();

    // True once for each request a second start left since the last call.
    bool TakeRaiseRequest();

private:
    DataFolderLock(int fd, std::string folder) : m_fd(fd), m_folder(std::move(folder)) {}
    int m_fd = -1;
    std::string m_folder;
};

}  // namespace platform
