// A path split into its directory and its last component.
#pragma once

#include <string>

namespace korvel {

struct PathParts {
    std::string dir;   // "." for a bare name, "/" for a name in the root
    std::string base;  // empty when the path ends with a slash
};

inline PathParts splitPath(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace korvel
