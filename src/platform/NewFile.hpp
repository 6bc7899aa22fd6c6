// A file created for writing that must not exist yet, written straight to the
// system and flushed to the disk before it counts as written. Every failing
// step gives the system's reason (strerror), for the caller to put beside the
// file's name.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace korvel {

class NewFile {
  public:
    // Creates the file (mode 0644); the reason when it cannot be created,
    // also when something of that name exists.
    static std::variant<NewFile, std::string> create(const std::string& path);
    ~NewFile();
    NewFile(NewFile&& other) noexcept;
    NewFile& operator=(NewFile&&) = delete;
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    // Appends the bytes; the reason when the system takes them not all.
    std::optional<std::string> write(std::string_view bytes);
    // Flushes the file to the disk and closes it; the reason when either fails.
    std::optional<std::string> finish();

  private:
    explicit NewFile(int fd) : fd_(fd) {}
    int fd_ = -1;
};

// Creates a directory (mode 0755); the reason when it cannot be created.
std::optional<std::string> makeDirectory(const std::string& path);

// Flushes a directory's entries to the disk, so that the names created or
// renamed in it last; the reason when it fails.
std::optional<std::string> syncDirectory(const std::string& path);

// The system's reason for an error number.
std::string systemReason(int errorNumber);

}  // namespace korvel
