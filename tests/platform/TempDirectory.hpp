// A fresh temporary directory that is the current directory while it lives.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace korvel::test {

// The current directory belongs to the whole process, so nested instances must end in reverse
// order of creation.
class TempDirectory {
  public:
    TempDirectory() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "korvel-test.XXXXXX").string();
        // mkdtemp overwrites the X characters in place, hence the writable string.
        path_ = ::mkdtemp(pattern.data());
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~TempDirectory() {
        // Leaves the directory before deleting it, so the process keeps a valid current directory.
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(path_);
    }
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    static void write(const std::string& name, const std::string& bytes) {
        // The temporary stream closes at the end of this statement, so the bytes can be read on
        // return.
        std::ofstream(name, std::ios::binary) << bytes;
    }
    static std::string read(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

  private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

}  // namespace korvel::test
