/*
 * Guards a data folder with a flock whose descriptor a move-only object owns, and passes raise
 * requests between processes through a marker file in that folder. Acquire must win the lock
 * before it clears an old marker; a start that gets nullopt can call AskToRaise, and the holder
 * polls TakeRaiseRequest. An object with descriptor -1 holds no lock, yet Acquire still returns it
 * when the folder cannot be locked.
 */
#include "platform/desktop/DataFolderLock.hpp"

#include <errno.h>
#include <fcntl.h>
#include <spdlog/spdlog.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

namespace platform {
namespace {

std::string RequestPath(const std::string& folder) {
    return folder + "/raise-window";
}

}  // namespace

std::optional<DataFolderLock> DataFolderLock::Acquire(const std::string& folder) {
    int fd = ::open((folder + "/game.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        // Nothing there to lock: nothing there to save either, and no other game can save there.
        spdlog::warn("the data folder {} cannot be locked: {}", folder, std::strerror(errno));
        return DataFolderLock(-1, folder);
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // close() may overwrite errno, so it is saved first for the test and the log line.
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) return std::nullopt;
        spdlog::warn("the data folder {} cannot be locked: {}", folder, std::strerror(error));
        return DataFolderLock(-1, folder);
    }
    // A request left for a game that has gone is not this game's to answer.
    std::error_code ec;
    std::filesystem::remove(RequestPath(folder), ec);
    return DataFolderLock(fd, folder);
}

bool DataFolderLock::AskToRaise(const std::string& folder) {
    // Requests left before the next poll share one file, so they are answered once.
    const int fd = ::open(RequestPath(folder).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

DataFolderLock::DataFolderLock(DataFolderLock&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_folder(std::move(other.m_folder)) {}

DataFolderLock& DataFolderLock::operator=(DataFolderLock&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_folder = std::move(other.m_folder);
    }
    return *this;
}

DataFolderLock::~DataFolderLock() {
    if (m_fd >= 0) ::close(m_fd);
}

bool DataFolderLock::TakeRaiseRequest() {
    std::error_code ec;
    return std::filesystem::remove(RequestPath(m_folder), ec);
}

}  // namespace platform
