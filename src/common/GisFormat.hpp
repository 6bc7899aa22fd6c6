// The GIS files the programs write their stations to.
#pragma once

#include <optional>
#include <string>

namespace korvel {

enum class GisFormat {
    GeoPackage,  // one layer
    GeoJson,     // RFC 7946: a FeatureCollection
};

// A GIS file made in memory: its bytes, or why it could not be made.
struct GisFile {
    std::optional<std::string> bytes;
    std::string error;  // when there are no bytes
};

}  // namespace korvel
