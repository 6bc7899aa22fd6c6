#include "platform/PosixReplacementFile.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <system_error>
#include <variant>

#include "platform/FdOutputStream.hpp"
#include "platform/PathParts.hpp"

namespace korvel {

namespace {

// Bytes held before they are handed to the system, in bytes.
constexpr std::size_t BUFFER_LIMIT = std::size_t{1} << 16;
// Permissions of a file that did not exist before (read-write for its owner,
// readable by all).
constexpr mode_t NEW_FILE_MODE = 0644;

std::string reason(int errorNumber) {
    return std::error_code(errorNumber, std::generic_category()).message();
}

std::string joinPath(const std::string& dir, const std::string& name) {
    return dir == "/" ? "/" + name : dir + "/" + name;
}

// The process id that ends a temporary file's name, when `name` is a
// temporary file of `base`.
std::optional<pid_t> tempOwner(std::string_view name, const std::string& base) {
    const std::string prefix = "." + base + std::string(REPLACEMENT_TEMP_MARK);
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix)
        return std::nullopt;
    const std::string_view digits = name.substr(prefix.size());
    pid_t pid = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    if (ec != std::errc() || end != digits.data() + digits.size() || pid <= 0)
        return std::nullopt;
    return pid;
}

// Removes the temporary files of DIR/BASE whose process no longer exists.
void removeStaleTemps(const std::string& dir, const std::string& base) {
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr)
        return;
    const pid_t self = ::getpid();
    while (const dirent* entry = ::readdir(d)) {
        const auto owner = tempOwner(entry->d_name, base);
        if (owner && *owner != self && ::kill(*owner, 0) != 0 && errno == ESRCH)
            ::unlinkat(::dirfd(d), entry->d_name, 0);
    }
    ::closedir(d);
}

// A regular file written under a temporary name beside its target.
class StagedFile : public ReplacementFile {
  public:
    StagedFile(int fd, std::string temp, std::string target, std::string dir, mode_t mode)
        : fd_(fd),
          temp_(std::move(temp)),
          target_(std::move(target)),
          dir_(std::move(dir)),
          mode_(mode) {}
    ~StagedFile() override { discard(); }
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    bool write(std::string_view bytes) override {
        if (fd_ < 0 || failed_)
            return false;
        buffer_.append(bytes);
        return buffer_.size() < BUFFER_LIMIT || writeBuffer();
    }

    bool flush() override {
        if (fd_ < 0 || failed_ || !writeBuffer())
            return false;
        flushed_ = length_;
        return true;
    }

    bool close() override { return finish(); }

    bool finish() override {
        if (fd_ < 0)
            return !failed_ && !removed_;
        bool ok = writeBuffer();
        ok = ok && check(::fchmod(fd_, mode_) == 0) && check(::fsync(fd_) == 0);
        ok = check(::close(fd_) == 0) && ok;
        fd_ = -1;
        return ok;
    }

    bool commit() override {
        if (committed_)
            return true;
        if (!finish() || removed_ || !check(::rename(temp_.c_str(), target_.c_str()) == 0)) {
            discard();
            return false;
        }
        committed_ = true;
        // Makes the rename itself durable.
        const int dirFd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd >= 0) {
            ::fsync(dirFd);
            ::close(dirFd);
        }
        return true;
    }

    void discard() override {
        if (committed_ || removed_)
            return;
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
        ::unlink(temp_.c_str());
        removed_ = true;
    }

    bool keepFlushed() override {
        if (fd_ < 0)
            return false;
        if (!check(::ftruncate(fd_, static_cast<off_t>(flushed_)) == 0) ||
            !check(::lseek(fd_, static_cast<off_t>(flushed_), SEEK_SET) >= 0))
            return false;
        buffer_.clear();
        length_ = flushed_;
        failed_ = false;  // the bytes that failed are gone; the first error is kept
        return true;
    }

    std::uint64_t flushedBytes() const override { return flushed_; }
    bool inPlace() const override { return false; }
    std::string error() const override { return error_; }

  private:
    bool writeBuffer() {
        if (failed_)
            return false;
        const WriteOutcome outcome = writeAll(fd_, buffer_);
        length_ += outcome.written;
        buffer_.clear();
        if (outcome.errorNumber == 0)
            return true;
        note(outcome.errorNumber);
        return false;
    }

    // Notes errno when a step failed; passes its success on.
    bool check(bool succeeded) {
        if (!succeeded)
            note(errno);
        return succeeded;
    }

    void note(int errorNumber) {
        failed_ = true;
        if (error_.empty())
            error_ = reason(errorNumber);
    }

    int fd_;
    std::string temp_;
    std::string target_;
    std::string dir_;
    mode_t mode_;
    std::string buffer_;
    std::uint64_t length_ = 0;   // bytes handed to the system
    std::uint64_t flushed_ = 0;  // bytes written by the last successful flush
    bool failed_ = false;
    bool committed_ = false;
    bool removed_ = false;
    std::string error_;
};

// A device or named pipe, written as the bytes come.
class InPlaceFile : public ReplacementFile {
  public:
    explicit InPlaceFile(int fd) : out_(fd) {}

    bool write(std::string_view bytes) override {
        if (!out_.write(bytes))
            return false;
        written_ += bytes.size();
        return true;
    }
    bool flush() override {
        if (!out_.flush())
            return false;
        flushed_ = written_;
        return true;
    }
    bool close() override { return finish(); }
    bool finish() override { return out_.close(); }
    bool commit() override { return finish(); }
    void discard() override { out_.close(); }
    bool keepFlushed() override { return false; }
    std::uint64_t flushedBytes() const override { return flushed_; }
    bool inPlace() const override { return true; }
    std::string error() const override {
        return out_.errorNumber() == 0 ? std::string() : reason(out_.errorNumber());
    }

  private:
    FdOutputStream out_;
    std::uint64_t written_ = 0;
    std::uint64_t flushed_ = 0;
};

// Links followed before a path names no link; also the link to a file that
// does not exist yet, whose target is then the file that writing creates.
constexpr int MAX_LINKS_FOLLOWED = 40;

// The path with its symbolic links followed to what they finally name, or
// the errno that stops it.
std::variant<std::string, int> followLinks(std::string path) {
    for (int k = 0; k < MAX_LINKS_FOLLOWED; ++k) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        std::string link(static_cast<std::size_t>(st.st_size) + 1, '\0');
        const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n < 0)
            return errno;
        link.resize(static_cast<std::size_t>(n));
        if (link.empty())
            return ENOENT;
        path = link.front() == '/' ? link : joinPath(splitPath(path).dir, link);
    }
    return ELOOP;
}

ReplacementResult failure(int errorNumber) {
    return {nullptr, reason(errorNumber)};
}

}  // namespace

ReplacementResult beginPosixReplacement(const std::string& path) {
    if (path.empty())
        return failure(ENOENT);
    // A symbolic link is followed to the file it finally names.
    const auto followed = followLinks(path);
    if (const int* errorNumber = std::get_if<int>(&followed))
        return failure(*errorNumber);
    const std::string target = std::get<std::string>(followed);
    struct stat st {};
    mode_t mode = NEW_FILE_MODE;
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return failure(EISDIR);
        if (!S_ISREG(st.st_mode)) {
            const int fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
            if (fd < 0)
                return failure(errno);
            return {std::make_unique<InPlaceFile>(fd), {}};
        }
        // A file the user has made read-only is not replaced.
        if ((st.st_mode & S_IWUSR) == 0)
            return failure(EACCES);
        mode = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        return failure(errno);
    }
    const auto [dir, base] = splitPath(target);
    if (base.empty())
        return failure(EISDIR);
    removeStaleTemps(dir, base);
    const std::string temp =
        joinPath(dir, "." + base + std::string(REPLACEMENT_TEMP_MARK) + std::to_string(::getpid()));
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) {
        // Left by an earlier process of the same id, which is gone.
        ::unlink(temp.c_str());
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    }
    if (fd < 0)
        return failure(errno);
    return {std::make_unique<StagedFile>(fd, temp, target, dir, mode), {}};
}

std::optional<std::string> posixFileIdentity(const std::string& path) {
    if (path.empty())
        return std::nullopt;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0)
        return "file " + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
    const auto followed = followLinks(path);
    if (!std::holds_alternative<std::string>(followed))
        return std::nullopt;
    const auto [dir, base] = splitPath(std::get<std::string>(followed));
    if (base.empty())
        return std::nullopt;
    char* real = ::realpath(dir.c_str(), nullptr);
    if (real == nullptr)
        return std::nullopt;
    std::string key = "name " + joinPath(real, "");
    std::free(real);
    for (const char c : base)
        key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

}  // namespace korvel
