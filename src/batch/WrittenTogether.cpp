/*
 * Puts a batch's output files in place as a group, in two passes: each file is first written and
 * finished as a replacement, and commits begin only if all of that succeeded. GIS files are made
 * in memory and join the same pending list beforehand. Failures are reported at once and returned
 * as a count.
 */
#include "batch/WrittenTogether.hpp"

#include <memory>

#include "platform/FileSystem.hpp"

namespace korvel {

std::size_t writeTogether(const std::vector<PendingFile>& pending, BatchMachine& machine) {
    std::vector<std::unique_ptr<ReplacementFile>> written;
    bool failed = false;
    auto report = [&](const std::string& path, const std::string& reason) {
        machine.writeErr(std::string(PROGRAM_PREFIX) + path + ": cannot write the file: " + reason +
                         "\n");
        failed = true;
    };
    // A failure does not end the loop, so one run names every file that cannot be written.
    for (const PendingFile& file : pending) {
        ReplacementResult replacement = machine.files.beginReplacement(file.path);
        if (!replacement.file) {
            report(file.path, replacement.error);
        } else if (!replacement.file->write(file.bytes) || !replacement.file->finish()) {
            report(file.path, replacement.file->error());
        } else {
            written.push_back(std::move(replacement.file));
        }
    }
    if (failed) {
        for (const auto& file : written)
            file->discard();
        if (pending.size() > 1) {
            machine.writeErr(std::string(PROGRAM_PREFIX) +
                             "no table or map was replaced: they are replaced only together\n");
        }
        // Files that were written well count too, since none is put in place: one failure among
        // three gives 3.
        return pending.size();
    }
    std::size_t notWritten = 0;
    // No file failed above, so written[k] belongs to pending[k]. A failed commit neither stops
    // later ones nor undoes earlier ones.
    for (std::size_t k = 0; k < written.size(); ++k) {
        if (!written[k]->commit()) {
            report(pending[k].path, written[k]->error());
            ++notWritten;
        }
    }
    return notWritten;
}

// A nonzero result can leave pending longer: with the GeoPackage made and the GeoJSON failed, it
// returns 1 and the GeoPackage stays listed.
std::size_t addGisFiles(const std::optional<std::string>& gpkgFile,
                        const std::optional<std::string>& geojsonFile, std::string_view resultsCsv,
                        BatchMachine& machine, std::vector<PendingFile>& pending) {
    std::size_t failed = 0;
    for (const auto& [file, format] : {std::pair{gpkgFile, GisFormat::GeoPackage},
                                       std::pair{geojsonFile, GisFormat::GeoJson}}) {
        if (!file)
            continue;
        GisFile made = machine.gisFile(format, resultsCsv);
        if (made.bytes) {
            pending.push_back({*file, std::move(*made.bytes)});
        } else {
            machine.writeErr(std::string(PROGRAM_PREFIX) + *file +
                             ": cannot make the file: " + made.error +
                             "; no table or map was replaced\n");
            ++failed;
        }
    }
    return failed;
}

}  // namespace korvel
