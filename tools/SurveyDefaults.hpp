// The DEFAULT.CFG of a generated survey, written by the program's own
// formatter: station file STATION.DAT, elevation file ELEV.DAT, listing to
// the disk file SUMMARY.LST, no printer codes, the built-in densities.
#pragma once

#include <cstdio>
#include <string>

#include "defaults/DefaultsFile.hpp"

namespace korvel::tools {

inline bool writeSurveyDefaults(const std::string& dir) {
    Settings settings = builtInSettings();
    settings.stationFileName = padName("STATION.DAT");
    settings.elevationFileName = padName("ELEV.DAT");
    settings.summaryFileName = padName("SUMMARY.LST");
    for (PrinterCodeSet* set :
         {&settings.initCodes, &settings.compressOnCodes, &settings.compressOffCodes}) {
        set->count = 0;
        set->codes.fill(32);
    }
    const std::string text = formatDefaults(settings);
    std::FILE* cfg = std::fopen((dir + "/DEFAULT.CFG").c_str(), "wb");
    if (cfg == nullptr)
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), cfg) == text.size();
    return std::fclose(cfg) == 0 && written;
}

}  // namespace korvel::tools
