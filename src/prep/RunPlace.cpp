#include "prep/RunPlace.hpp"

#include <optional>

#include "prep/DemSettings.hpp"
#include "prep/RunFiles.hpp"
#include "common/StationPlaces.hpp"
#include "defaults/DefaultsFile.hpp"

namespace korvel::prep {

namespace {

namespace fs = std::filesystem;

// Tables that korvel-batch writes into a run directory it runs.
constexpr const char* BATCH_TABLE_NAMES[] = {"results.csv", "bins.csv"};

// The names a run directory of korvel-prep holds: its own files, the listing
// korvel writes beside them and korvel-batch's tables.
bool isRunFileName(const std::string& name) {
    for (const char* table : BATCH_TABLE_NAMES) {
        if (name == table)
            return true;
    }
    return name == STATION_FILE_NAME || name == ELEVATION_FILE_NAME || name == DEFAULTS_FILE_NAME ||
           name == SUMMARY_FILE_NAME || name == STATION_PLACES_FILE_NAME || name == DEM_SETTINGS_FILE_NAME ||
           name == DEM_STATIONS_FILE_NAME;
}

// The name of a tile's directory: tile- and two digits or more.
bool isTileName(const std::string& name) {
    return name.size() >= 7 && name.compare(0, 5, "tile-") == 0 &&
           name.find_first_not_of("0123456789", 5) == std::string::npos;
}

// Whether an existing directory may be replaced by a new run directory: it
// holds nothing but what korvel-prep and korvel write there. The message
// names what it holds besides.
std::optional<std::string> checkReplaceable(const fs::path& dir, const std::string& shown) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(dir, ec);
    if (ec || status.type() == fs::file_type::not_found)
        return std::nullopt;
    if (status.type() != fs::file_type::directory)
        return shown + ": exists and is no directory; korvel-prep replaces only a run directory";
    auto foreign = [&](const fs::path& where) -> std::optional<std::string> {
        return shown + ": holds " + where.string() +
               ", which korvel-prep did not write; the run directory is replaced whole, so "
               "give --out a new name or move that away";
    };
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const fs::file_type type = it->symlink_status(ec).type();
        if (isRunFileName(name) && type == fs::file_type::regular)
            continue;
        if (!isTileName(name) || type != fs::file_type::directory)
            return foreign(fs::path(shown) / name);
        for (fs::directory_iterator f(it->path(), ec); !ec && f != end; f.increment(ec)) {
            const std::string inner = f->path().filename().string();
            if (!isRunFileName(inner) || f->symlink_status(ec).type() != fs::file_type::regular)
                return foreign(fs::path(shown) / name / inner);
        }
    }
    if (ec)
        return shown + ": cannot be read (" + ec.message() + ")";
    return std::nullopt;
}

}  // namespace

std::variant<fs::path, PrepFailure> runDirectoryPlace(const std::string& outDir) {
    fs::path target = fs::path(outDir).lexically_normal();
    if (!target.has_filename())
        target = target.parent_path();
    if (!target.has_filename() || target.filename() == "." || target.filename() == "..")
        return failure(outDir + ": cannot be a run directory (give it a name of its own)");
    if (auto reason = checkReplaceable(target, outDir))
        return failure(*reason);
    return target;
}

}  // namespace korvel::prep
