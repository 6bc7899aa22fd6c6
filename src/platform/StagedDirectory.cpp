#include "platform/StagedDirectory.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/NewFile.hpp"

namespace korvel {

namespace {

namespace fs = std::filesystem;

// Attempts at a temporary directory that a concurrent clean-up may take away
// between its creation and its lock.
constexpr int CREATE_ATTEMPTS = 8;

// What the temporary directories of a target are called: ".NAME.partial-"
// and six random characters, in the target's parent.
std::string temporaryPrefix(const fs::path& target) {
    return "." + target.filename().string() + ".partial-";
}

// Takes the lock of a directory without waiting; the open directory, or -1
// when another process holds it or it is no directory.
int lockDirectory(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether the open directory still has this name (a clean-up may have
// removed it before it was locked).
bool stillNamed(int fd, const std::string& path) {
    struct stat open {};
    struct stat named {};
    return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// Removes the temporary directories of the target whose builders are gone.
void removeLeftovers(const fs::path& parent, const std::string& prefix) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(parent.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.compare(0, prefix.size(), prefix) == 0)
                names.push_back(name);
        }
        ::closedir(dir);
    }
    for (const std::string& name : names) {
        const std::string path = (parent / name).string();
        std::error_code ec;
        // A live builder holds its lock; a previous version renamed aside holds none.
        const int fd = lockDirectory(path);
        if (fd < 0)
            continue;
        if (stillNamed(fd, path))
            fs::remove_all(path, ec);
        ::close(fd);
    }
}

// Flushes the entries of a directory tree to the disk, the deepest first;
// the system's reason when that fails.
std::optional<std::string> syncTree(const std::string& root) {
    std::error_code ec;
    std::vector<std::string> directories;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_directory(ec) && !it->is_symlink(ec))
            directories.push_back(it->path().string());
    }
    if (ec)
        return ec.message();
    directories.push_back(root);
    for (auto it = directories.rbegin(); it != directories.rend(); ++it) {
        if (auto reason = syncDirectory(*it))
            return reason;
    }
    return std::nullopt;
}

}  // namespace

std::variant<StagedDirectory, std::string> StagedDirectory::begin(const std::string& target) {
    const fs::path t(target);
    const fs::path parent = t.has_parent_path() ? t.parent_path() : fs::path(".");
    const std::string prefix = temporaryPrefix(t);
    removeLeftovers(parent, prefix);
    for (int attempt = 0; attempt < CREATE_ATTEMPTS; ++attempt) {
        std::string path = (parent / (prefix + "XXXXXX")).string();
        if (::mkdtemp(path.data()) == nullptr)
            return "a directory cannot be created in " + parent.string() + " (" +
                   systemReason(errno) + ")";
        ::chmod(path.c_str(), 0755);
        const int fd = lockDirectory(path);
        if (fd >= 0 && stillNamed(fd, path))
            return StagedDirectory(target, path, fd);
        if (fd >= 0)
            ::close(fd);
    }
    return "a directory cannot be created in " + parent.string() +
           " (another run removes it at once)";
}

StagedDirectory::StagedDirectory(StagedDirectory&& other) noexcept
    : target_(std::move(other.target_)),
      path_(std::move(other.path_)),
      lockFd_(other.lockFd_),
      committed_(other.committed_) {
    other.lockFd_ = -1;
    other.committed_ = true;  // nothing left for the moved-from object to remove
}

StagedDirectory::~StagedDirectory() {
    if (!committed_) {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    if (lockFd_ >= 0)
        ::close(lockFd_);
}

std::optional<std::string> StagedDirectory::commit() {
    if (auto reason = syncTree(path_))
        return target_ + ": cannot be flushed to the disk (" + *reason + ")";
    const fs::path t(target_);
    const std::string parent = t.has_parent_path() ? t.parent_path().string() : ".";
    struct stat st {};
    if (::lstat(target_.c_str(), &st) != 0) {
        if (errno != ENOENT)
            return target_ + ": " + systemReason(errno);
        if (::rename(path_.c_str(), target_.c_str()) != 0)
            return target_ + ": cannot be renamed into place (" + systemReason(errno) + ")";
        committed_ = true;
    } else if (!S_ISDIR(st.st_mode)) {
        return target_ + ": exists and is not a directory";
    } else if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) ==
               0) {
        // The temporary name now holds the previous version.
        committed_ = true;
        std::error_code ec;
        fs::remove_all(path_, ec);
    } else if (errno == EINVAL || errno == ENOSYS) {
        // No swapping here: the previous version goes aside, then the new one in.
        const std::string aside = path_ + "-old";
        if (::rename(target_.c_str(), aside.c_str()) != 0)
            return target_ + ": cannot be renamed aside (" + systemReason(errno) + ")";
        if (::rename(path_.c_str(), target_.c_str()) != 0) {
            const int cause = errno;
            ::rename(aside.c_str(), target_.c_str());
            return target_ + ": cannot be renamed into place (" + systemReason(cause) + ")";
        }
        committed_ = true;
        std::error_code ec;
        fs::remove_all(aside, ec);
    } else {
        return target_ + ": cannot be replaced (" + systemReason(errno) + ")";
    }
    // The new name made durable where the system can; the directory is in
    // place either way.
    (void)syncDirectory(parent);
    return std::nullopt;
}

}  // namespace korvel
