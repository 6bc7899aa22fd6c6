/*
 * Forwards each file operation to a base file system after passing the name through inside(),
 * which places relative names in one directory. It keeps no open files or other state of its own
 * beyond that directory.
 */
#include "batch/DirectoryFileSystem.hpp"

namespace korvel {

DirectoryFileSystem::DirectoryFileSystem(FileSystem& base, std::string directory)
    : base_(base), directory_(std::move(directory)) {
    // "runs/a//" becomes "runs/a", but a lone "/" is kept, as an empty directory would turn root
    // into the current directory.
    while (directory_.size() > 1 && directory_.back() == '/')
        directory_.pop_back();
}

std::string DirectoryFileSystem::inside(std::string_view name) const {
    const std::string trimmed = trimmedName(name);
    if (trimmed.empty() || trimmed.front() == '/')
        return trimmed.empty() ? std::string(name) : trimmed;
    if (directory_.empty() || directory_ == ".")
        return trimmed;
    // The root already ends in a slash, so adding another would give "//name".
    return directory_ == "/" ? "/" + trimmed : directory_ + "/" + trimmed;
}

std::unique_ptr<InputFile> DirectoryFileSystem::openExisting(std::string_view name) {
    return base_.openExisting(inside(name));
}

CreateResult DirectoryFileSystem::createNew(std::string_view name) {
    return base_.createNew(inside(name));
}

std::unique_ptr<OutputStream> DirectoryFileSystem::replaceExisting(std::string_view name) {
    return base_.replaceExisting(inside(name));
}

bool DirectoryFileSystem::writeWholeFile(std::string_view name, std::string_view bytes) {
    return base_.writeWholeFile(inside(name), bytes);
}

ReplacementResult DirectoryFileSystem::beginReplacement(std::string_view name) {
    return base_.beginReplacement(inside(name));
}

std::optional<std::string> DirectoryFileSystem::identity(std::string_view name) {
    return base_.identity(inside(name));
}

std::optional<WholeFile> DirectoryFileSystem::readWholeFile(std::string_view name) {
    return base_.readWholeFile(inside(name));
}

}  // namespace korvel
