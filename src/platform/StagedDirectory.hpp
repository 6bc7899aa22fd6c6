// A directory built under a temporary name beside the directory it is to
// become (in the same parent, so on the same file system), and moved into
// place only when it is complete.
//
// Whatever moment the program is killed at, the target is absent, its
// previous version or the new one whole: the temporary directory carries a
// lock (flock) for as long as its builder lives, and the next builder of the
// same target removes every temporary directory of that target whose lock is
// free (the leftovers of dead runs). Where the file system can swap two names
// at once (renameat2 RENAME_EXCHANGE) the previous version is swapped out in
// one step; elsewhere it is renamed aside first, and for a moment the target
// is absent.
#pragma once

#include <optional>
#include <string>
#include <variant>

namespace korvel {

class StagedDirectory {
  public:
    // Removes the leftovers of dead builds of `target` and creates the
    // temporary directory. The reason (strerror, and what failed) otherwise.
    static std::variant<StagedDirectory, std::string> begin(const std::string& target);
    // Removes the temporary directory unless it has been moved into place.
    ~StagedDirectory();
    StagedDirectory(StagedDirectory&& other) noexcept;
    StagedDirectory& operator=(StagedDirectory&&) = delete;
    StagedDirectory(const StagedDirectory&) = delete;
    StagedDirectory& operator=(const StagedDirectory&) = delete;

    // Where the files go until the directory is moved into place.
    const std::string& path() const { return path_; }

    // Flushes the directories' entries to the disk and moves the directory
    // into place, replacing the target's previous version (a directory),
    // which is then removed. The reason when a step fails; the target is
    // then as it was. Called once.
    std::optional<std::string> commit();

  private:
    StagedDirectory(std::string target, std::string path, int lockFd)
        : target_(std::move(target)), path_(std::move(path)), lockFd_(lockFd) {}

    std::string target_;
    std::string path_;
    int lockFd_ = -1;  // the open temporary directory, locked
    bool committed_ = false;
};

}  // namespace korvel
