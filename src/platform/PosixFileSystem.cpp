/*
 * Finds files by names whose case may differ from the disk's, and opens, creates, reads or
 * replaces them. The operations go through resolveExisting, which gives the real path or nothing;
 * what follows depends on whether a match is required, forbidden or optional. Replacement and
 * identity are handed on to the posix functions with the path found, or with the trimmed name when
 * there is none.
 */
#include "platform/PosixFileSystem.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "common/ByteOrderMark.hpp"
#include "platform/FdOutputStream.hpp"
#include "platform/PathParts.hpp"
#include "platform/PosixReplacementFile.hpp"
#include "platform/StreamLine.hpp"

namespace korvel {

namespace {

// Bytes read at a time when a file is read in one piece.
constexpr std::size_t READ_CHUNK_BYTES = std::size_t{1} << 20;

// Reads a text file line by line through a large buffer.
class PosixInputFile : public InputFile {
  public:
    // Takes ownership of an open stream, which must not be null; the destructor closes it.
    explicit PosixInputFile(std::FILE* file) : file_(file) {}
    ~PosixInputFile() override { std::fclose(file_); }
    PosixInputFile(const PosixInputFile&) = delete;
    PosixInputFile& operator=(const PosixInputFile&) = delete;

    ReadStatus nextLine(std::string& line) override {
        const StreamLine read = readStreamLine(file_, line);
        if (read.error)
            return ReadStatus::Failure;
        if (!read.any)
            return ReadStatus::EndOfFile;
        // Only the first line read can lose a byte order mark; the same bytes at the start of a
        // later line are text and stay.
        if (firstLine_) {
            firstLine_ = false;
            line.erase(0, byteOrderMarkLength(line));
        }
        return ReadStatus::Ok;
    }

  private:
    std::FILE* file_;
    bool firstLine_ = true;  // a byte order mark may open it
};

// Follows symbolic links, so a link counts as what it points to and a dangling one as absent.
// Whatever is not a directory passes, pipes included.
bool isRegularOrDevice(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

}  // namespace

std::optional<std::string> PosixFileSystem::resolveExisting(std::string_view name) {
    const std::string path = trimmedName(name);
    if (path.empty())
        return std::nullopt;
    // An exact match wins before the directory is scanned, so a differently cased neighbour cannot
    // take its place.
    if (isRegularOrDevice(path))
        return path;
    const auto [dir, base] = splitPath(path);
    if (base.empty())
        return std::nullopt;
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr)
        return std::nullopt;
    std::vector<std::string> matches;
    while (const dirent* entry = ::readdir(d)) {
        if (::strcasecmp(entry->d_name, base.c_str()) == 0)
            matches.emplace_back(entry->d_name);
    }
    ::closedir(d);
    if (matches.empty())
        return std::nullopt;
    // The order of readdir is unspecified; sorting makes the choice repeatable. With Data.txt and
    // DATA.TXT present, data.txt finds DATA.TXT, since 'A' (65) comes before 'a' (97).
    std::sort(matches.begin(), matches.end());
    std::string found =
        (path.find('/') == std::string::npos) ? matches.front() : dir + "/" + matches.front();
    if (!isRegularOrDevice(found))
        return std::nullopt;
    return found;
}

std::unique_ptr<InputFile> PosixFileSystem::openExisting(std::string_view name) {
    const auto path = resolveExisting(name);
    if (!path)
        return nullptr;
    std::FILE* file = std::fopen(path->c_str(), "rb");
    if (file == nullptr)
        return nullptr;
    return std::make_unique<PosixInputFile>(file);
}

CreateResult PosixFileSystem::createNew(std::string_view name) {
    const std::string path = trimmedName(name);
    if (path.empty())
        return {CreateStatus::Failed, nullptr};
    // Refuses names that differ only in case, which O_EXCL alone would let through on a
    // case-sensitive disk. O_EXCL in turn catches a file that appears after this check, and a
    // directory, which resolveExisting does not report.
    if (resolveExisting(path))
        return {CreateStatus::AlreadyExists, nullptr};
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        return {errno == EEXIST ? CreateStatus::AlreadyExists : CreateStatus::Failed, nullptr};
    }
    return {CreateStatus::Created, std::make_unique<FdOutputStream>(fd)};
}

std::unique_ptr<OutputStream> PosixFileSystem::replaceExisting(std::string_view name) {
    const auto path = resolveExisting(name);
    if (!path)
        return nullptr;
    // The old content is gone as soon as this open succeeds, unlike with beginReplacement. Without
    // O_CREAT, a file removed since the lookup makes the open fail instead of coming back empty.
    const int fd = ::open(path->c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    return std::make_unique<FdOutputStream>(fd);
}

// Gives nothing when the file cannot be found or opened; a read that fails later still returns the
// bytes read so far, with inputError set.
std::optional<WholeFile> PosixFileSystem::readWholeFile(std::string_view name) {
    const auto path = resolveExisting(name);
    if (!path)
        return std::nullopt;
    const int fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    WholeFile whole;
    // A disk file is read into one buffer of its size, which the reads are
    // the first to write (see UninitializedVector); a device, or a file that
    // grew, grows the buffer as it goes. A read interrupted by a signal is
    // taken again.
    std::size_t expected = 0;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        expected = static_cast<std::size_t>(st.st_size);
    UninitializedVector<char>& data = whole.data;
    std::size_t used = 0;
    // For a 3 MiB file the buffer starts at 3145729 bytes; one full read leaves a single free
    // byte, and the next read returns 0 and ends the loop. Doubling keeps the number of copies
    // small when the size is not known.
    for (;;) {
        // Room for one byte more than the file holds, so that its end is
        // met without growing the buffer.
        if (used == data.size())
            data.resize(std::max({expected + 1, used + READ_CHUNK_BYTES, 2 * used}));
        const ssize_t got = ::read(fd, data.data() + used, data.size() - used);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            whole.inputError = true;
            break;
        }
        if (got == 0)
            break;
        used += static_cast<std::size_t>(got);
    }
    ::close(fd);
    // Cuts off the unused room. A byte order mark stays in the data; start only tells where the
    // text after it begins.
    data.resize(used);
    whole.start = byteOrderMarkLength(std::string_view(data.data(), data.size()));
    return whole;
}

// An existing file keeps its own spelling on disk; a name without a match is used as given, so the
// replacement can also create a file.
ReplacementResult PosixFileSystem::beginReplacement(std::string_view name) {
    const auto existing = resolveExisting(name);
    return beginPosixReplacement(existing ? *existing : trimmedName(name));
}

std::optional<std::string> PosixFileSystem::identity(std::string_view name) {
    const auto existing = resolveExisting(name);
    return posixFileIdentity(existing ? *existing : trimmedName(name));
}

// The chain stops at the first failure, and commit is reached only when the write succeeded. For a
// regular file, a failed write leaves the old content in place, because the bytes went to a
// temporary file that is removed when the replacement is destroyed.
bool PosixFileSystem::writeWholeFile(std::string_view name, std::string_view bytes) {
    ReplacementResult replacement = beginReplacement(name);
    return replacement.file && replacement.file->write(bytes) && replacement.file->commit();
}

}  // namespace korvel
