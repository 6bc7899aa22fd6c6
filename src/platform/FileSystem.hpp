// Files opened by the names the user types, relative to the current directory.
//
// Names are stored upper-cased and blank padded, as on the system the
// program's files come from, but Linux file systems are case-sensitive:
// where no file has the exact name, a file in the same directory whose name
// matches it case-insensitively counts as that file, for opening, for the
// already-exists test and for replacing (station.tst answers to
// STATION.TST). A new file is created under the given name with its
// trailing blanks removed. A blank name names no file. A UTF-8 byte order
// mark at the start of a file is not part of what is read from it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/LineSource.hpp"
#include "common/UninitializedVector.hpp"
#include "platform/OutputStream.hpp"

namespace korvel {

// A text file open for reading line by line.
class InputFile : public LineSource {};

// The whole content of a file, and whether reading it failed part way.
struct WholeFile {
    // The content after a byte order mark, valid while this object lives.
    std::string_view bytes() const {
        return std::string_view(data.data(), data.size()).substr(start);
    }
    UninitializedVector<char> data;
    std::size_t start = 0;  // where the content begins: after a byte order mark
    bool inputError = false;
};

enum class CreateStatus { Created, AlreadyExists, Failed };

struct CreateResult {
    CreateStatus status = CreateStatus::Failed;
    std::unique_ptr<OutputStream> stream;  // set when Created
};

// A file written anew and put in place of its target only when told to, so
// that its target holds either its old content or the new content whole.
//
// A regular file, or a name that names none yet, is written to a temporary
// file beside it (".NAME.korvel-tmp.PID") that commit() renames over it; a
// symbolic link is followed and its final target is treated so. A device or
// a named pipe cannot be replaced: it is written in place, as it goes.
// Destroying the object before commit() removes its temporary file.
class ReplacementFile : public OutputStream {
  public:
    // Writes through to the disk and closes, without putting the file in
    // place (commit() does that); false on failure. close() does the same.
    virtual bool finish() = 0;
    // Finishes when not finished yet and renames the file over its target;
    // false on failure, the target then left as it was.
    virtual bool commit() = 0;
    // Removes the temporary file; the target is left as it was.
    virtual void discard() = 0;
    // Cuts what was written back to what the last successful flush() had
    // written (a failed flush may have written part of its bytes); false
    // when that cannot be done (written in place).
    virtual bool keepFlushed() = 0;
    // Bytes written by successful flushes so far.
    virtual std::uint64_t flushedBytes() const = 0;
    // Written straight into a device or named pipe.
    virtual bool inPlace() const = 0;
    // The system's wording of the first failure ("No space left on device");
    // empty while nothing failed.
    virtual std::string error() const = 0;
};

// A replacement begun, or the system's reason it could not be.
struct ReplacementResult {
    std::unique_ptr<ReplacementFile> file;
    std::string error;  // when file is null
};

class FileSystem {
  public:
    virtual ~FileSystem() = default;
    // Opens an existing file for reading; nullptr when it cannot be opened.
    virtual std::unique_ptr<InputFile> openExisting(std::string_view name) = 0;
    // Creates a new file for writing; fails with AlreadyExists when a file of
    // that name (in any case) exists.
    virtual CreateResult createNew(std::string_view name) = 0;
    // Opens an existing file for writing from its beginning, replacing its
    // content; nullptr when that fails.
    virtual std::unique_ptr<OutputStream> replaceExisting(std::string_view name) = 0;
    // Replaces the whole content of a file safely, as a ReplacementFile: the
    // bytes go to a temporary file in the same directory, which is synced and
    // then renamed over the old file, so that a failure leaves the old content
    // or the new, never a mix. False when any step fails.
    virtual bool writeWholeFile(std::string_view name, std::string_view bytes) = 0;
    // Begins writing a file anew under a name (the name matching as for
    // createNew); the target changes only at commit().
    virtual ReplacementResult beginReplacement(std::string_view name) = 0;
    // A key that two names share exactly when they reach the same file: an
    // existing file by its device and inode (through any link), a name that
    // names no file yet by its directory and its name regardless of case (the
    // file one of them would create, the other would match). Nothing when
    // the name names no file and cannot create one (blank, no such directory).
    virtual std::optional<std::string> identity(std::string_view name) = 0;
    // Reads a whole existing file in one piece, where the file system can do
    // that faster than line by line; nothing when it cannot (the caller then
    // reads the file line by line).
    virtual std::optional<WholeFile> readWholeFile(std::string_view) { return std::nullopt; }
};

// The name without its trailing blanks.
std::string trimmedName(std::string_view name);

}  // namespace korvel
