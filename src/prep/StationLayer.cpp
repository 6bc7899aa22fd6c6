/*
 * Reads a station table either from the first layer of a vector file through GDAL or, when none of
 * the listed drivers opens the file, as CSV text. A layer is recast as CSV-like records, a heading
 * row and then one row per feature, so both routes end in the same kind of table. Point geometries
 * travel beside the records in a parallel list, and the layer's CRS is added to the finished table
 * as WKT.
 */
#include "prep/StationLayer.hpp"
#include "platform/TextFile.hpp"

#include <charconv>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string_view>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

namespace korvel::prep {

namespace {

struct DatasetCloser {
    void operator()(GDALDataset* d) const { GDALClose(d); }
};

// The shortest text that reads back to the same double.
std::string shortest(double value) {
    char buffer[32];
    // to_chars writes no terminating null, so the string is built up to the returned end. The
    // buffer is ample, as the shortest form of a double takes at most 24 characters; 0.1 gives
    // "0.1".
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string();
}

std::variant<StationTable, TableError> readLayer(OGRLayer& layer) {
    OGRFeatureDefn* definition = layer.GetLayerDefn();
    const int fieldCount = definition->GetFieldCount();
    // Flattening drops the Z and M variants, so a layer of 3D points counts as points as well.
    const bool hasPoints = wkbFlatten(layer.GetGeomType()) == wkbPoint;
    std::vector<CsvRecord> records(1);
    records[0].line = 1;
    for (int k = 0; k < fieldCount; ++k)
        records[0].fields.emplace_back(definition->GetFieldDefn(k)->GetNameRef());
    std::vector<std::optional<LayerPoint>> points;
    layer.ResetReading();
    int line = 1;
    for (auto& feature : layer) {
        CsvRecord& record = records.emplace_back();
        record.line = ++line;
        for (int k = 0; k < fieldCount; ++k) {
            const bool set = feature->IsFieldSetAndNotNull(k);
            if (!set) {
                // An unset or null field still adds an empty text, or the later fields would slip
                // under the wrong headings.
                record.fields.emplace_back();
            } else if (definition->GetFieldDefn(k)->GetType() == OFTReal) {
                // Every digit of the stored number, not OGR's 15.
                record.fields.push_back(shortest(feature->GetFieldAsDouble(k)));
            } else {
                record.fields.emplace_back(feature->GetFieldAsString(k));
            }
        }
        std::optional<LayerPoint> point;
        const OGRGeometry* geometry = feature->GetGeometryRef();
        if (geometry != nullptr && !geometry->IsEmpty() &&
            wkbFlatten(geometry->getGeometryType()) == wkbPoint) {
            const auto* p = geometry->toPoint();
            point = LayerPoint{p->getX(), p->getY()};
        }
        // Added for each feature, even without a usable point, so that points[i] belongs to
        // records[i + 1].
        points.push_back(point);
    }
    const OGRSpatialReference* crs = layer.GetSpatialRef();
    const bool geographic = crs != nullptr && crs->IsGeographic();
    auto table = hasPoints ? stationTableOf(records, &points,
                                            geographic ? PositionColumns::Geographic
                                                       : PositionColumns::Projected)
                           : stationTableOf(records);
    if (auto* t = std::get_if<StationTable>(&table); t != nullptr && crs != nullptr) {
        char* wkt = nullptr;
        const char* const options[] = {"FORMAT=WKT2_2018", nullptr};
        if (crs->exportToWkt(&wkt, options) == OGRERR_NONE && wkt != nullptr)
            t->crsWkt = wkt;
        // The text is allocated by GDAL and must be released with CPLFree, also when the export
        // failed; the table holds its own copy.
        CPLFree(wkt);
    }
    return table;
}

}  // namespace

std::variant<StationTable, TableError> readStationFile(const std::string& path) {
    // A CSV file is read by the table's own reader, with its own messages;
    // any other vector format through OGR.
    const char* const notCsv[] = {
        "GPKG",   "ESRI Shapefile", "GeoJSON",      "GeoJSONSeq",  "FlatGeobuf", "GML",  "KML",
        "LIBKML", "SQLite",         "MapInfo File", "OpenFileGDB", "ODS",        "XLSX", "GPX",
        "DXF",    nullptr};
    CPLErrorReset();
    std::unique_ptr<GDALDataset, DatasetCloser> dataset(GDALDataset::Open(
        path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, notCsv, nullptr, nullptr));
    // A missing file ends up here as well, and is then reported by the failed text read.
    if (dataset == nullptr) {
        const auto text = readTextFile(path);
        if (!text)
            return TableError{0, "cannot be read"};
        return readStationTable(*text);
    }
    if (dataset->GetLayerCount() < 1 || dataset->GetLayer(0) == nullptr)
        return TableError{0, "holds no layer of stations"};
    // Only the first layer is read. The layer belongs to the dataset, which stays open until
    // readLayer has returned.
    return readLayer(*dataset->GetLayer(0));
}

}  // namespace korvel::prep
