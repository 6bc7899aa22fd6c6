/*
 * Creates a file that must not exist yet, writes bytes to it through bare system calls and syncs
 * it, with helpers to make and sync directories. The order is create, any number of writes, then
 * finish; after finish the descriptor is -1 and further calls give the EBADF reason. An empty
 * optional means success.
 */
#include "platform/NewFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace korvel {

std::string systemReason(int errorNumber) {
    return std::strerror(errorNumber);
}

std::variant<NewFile, std::string> NewFile::create(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return systemReason(errno);
    return NewFile(fd);
}

// The source gives up its descriptor, so its destructor closes nothing. create() relies on this
// when it moves the object into the variant.
NewFile::NewFile(NewFile&& other) noexcept : fd_(other.fd_) {
    other.fd_ = -1;
}

NewFile::~NewFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

std::optional<std::string> NewFile::write(std::string_view bytes) {
    if (fd_ < 0)
        return systemReason(EBADF);
    // The system may take fewer bytes than offered: of 10 bytes with 4 taken, the next turn offers
    // the last 6.
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return systemReason(errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return std::nullopt;
}

std::optional<std::string> NewFile::finish() {
    if (fd_ < 0)
        return systemReason(EBADF);
    const int synced = ::fsync(fd_) == 0 ? 0 : errno;
    // Closed whatever the sync gave: a second close is never tried.
    const int fd = fd_;
    fd_ = -1;
    const int closed = ::close(fd) == 0 ? 0 : errno;
    if (synced != 0)
        return systemReason(synced);
    // The sync has already succeeded here, so an interrupted close loses no data.
    if (closed != 0 && closed != EINTR)
        return systemReason(closed);
    return std::nullopt;
}

std::optional<std::string> makeDirectory(const std::string& path) {
    if (::mkdir(path.c_str(), 0755) != 0)
        return systemReason(errno);
    return std::nullopt;
}

std::optional<std::string> syncDirectory(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return systemReason(errno);
    const int synced = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    // Some file systems cannot sync a directory (EINVAL): nothing more can be done there.
    if (synced != 0 && synced != EINVAL)
        return systemReason(synced);
    return std::nullopt;
}

}  // namespace korvel
