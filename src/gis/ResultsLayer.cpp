/*
 * Turns CSV text into the bytes of a GeoPackage or GeoJSON file. The text is parsed, a field type
 * is chosen for each column from all its cells, and the records are then written as point features
 * to a dataset in GDAL's memory file system. The types chosen first decide how cells are converted
 * later, so both steps must use the same parsing helpers. The dataset has to be closed before its
 * bytes are copied out, and the memory file is removed on every way out.
 */
#include "gis/ResultsLayer.hpp"

#include <charconv>
#include <cmath>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include <cpl_vsi.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include "common/CsvTable.hpp"

namespace korvel::gis {

namespace {

constexpr const char* LONGITUDE_COLUMN = "wgs84_longitude";
constexpr const char* LATITUDE_COLUMN = "wgs84_latitude";

// Lets a unique_ptr close the dataset, on the early error returns as well.
struct DatasetCloser {
    void operator()(GDALDataset* d) const { GDALClose(d); }
};

// A file in GDAL's memory, removed when this goes.
class MemoryFile {
  public:
    explicit MemoryFile(const std::string& extension) {
        // Unique in the process: the address of this object and the thread.
        std::ostringstream name;
        name << "/vsimem/korvel-" << std::this_thread::get_id() << "-" << this << extension;
        path_ = name.str();
    }
    ~MemoryFile() { VSIUnlink(path_.c_str()); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    const std::string& path() const { return path_; }
    std::optional<std::string> bytes() const {
        vsi_l_offset size = 0;
        // FALSE leaves the buffer with the memory file, which frees it on unlinking; the bytes are
        // therefore copied into the string.
        const GByte* data = VSIGetMemFileBuffer(path_.c_str(), &size, FALSE);
        if (data == nullptr)
            return std::nullopt;
        return std::string(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
    }

  private:
    std::string path_;
};

// A whole number written as such a number is ("007" is a text: an
// identification, not seven).
bool wholeNumber(const std::string& cell) {
    // Writing the value back and comparing rejects other spellings of a number, such as "-0". A
    // value beyond 64 bits fails in from_chars and is not whole either.
    long long value = 0;
    const auto [end, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
    return ec == std::errc() && end == cell.data() + cell.size() && std::to_string(value) == cell;
}

std::optional<double> number(const std::string& cell) {
    double value = 0.0;
    // The whole cell must be consumed, so "12 m" is no number; "nan" and "inf" do parse but are
    // turned away as not finite.
    const auto [end, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
    if (ec != std::errc() || end != cell.data() + cell.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The field type that holds every cell of column k (text for a column
// without a cell).
OGRFieldType typeOf(const std::vector<CsvRecord>& records, std::size_t k) {
    // Record 0 is the header, so cells start at record 1, and empty ones do not count. Cells "7",
    // "" and "12" give an integer field, "7" and "1.5" a real one, "7" and "n/a" a text. Whole is
    // tested before numeric because a whole number passes both tests.
    bool whole = true, numeric = true, any = false;
    for (std::size_t r = 1; r < records.size(); ++r) {
        const std::string& cell = records[r].fields[k];
        if (cell.empty())
            continue;
        any = true;
        whole = whole && wholeNumber(cell);
        numeric = numeric && number(cell).has_value();
    }
    return !any ? OFTString : whole ? OFTInteger64 : numeric ? OFTReal : OFTString;
}

// Why GDAL failed: what it could not do, and its own message.
GisFile failed(const std::string& what) {
    // This is GDAL's latest error, so the function has to be called straight after the call that
    // failed.
    const char* message = CPLGetLastErrorMsg();
    return {std::nullopt,
            message != nullptr && *message != '\0' ? what + " (" + message + ")" : what};
}

}  // namespace

GisFile resultsAsGis(GisFormat format, std::string_view resultsCsv, const std::string& layerName) {
    auto parsed = parseCsv(resultsCsv);
    if (!std::holds_alternative<std::vector<CsvRecord>>(parsed))
        return GisFile{std::nullopt, "the results table cannot be read back"};
    const auto& records = std::get<std::vector<CsvRecord>>(parsed);
    if (records.empty())
        return GisFile{std::nullopt, "the results table is empty"};
    const std::vector<std::string>& header = records.front().fields;
    // -1 marks a column the table lacks; without both of them the features are written with no
    // geometry.
    int longitude = -1, latitude = -1;
    for (std::size_t k = 0; k < header.size(); ++k) {
        if (header[k] == LONGITUDE_COLUMN)
            longitude = static_cast<int>(k);
        if (header[k] == LATITUDE_COLUMN)
            latitude = static_cast<int>(k);
    }

    const bool gpkg = format == GisFormat::GeoPackage;
    // Registers the drivers once; a later call finds them registered.
    GDALAllRegister();
    GDALDriver* driver =
        GetGDALDriverManager()->GetDriverByName(gpkg ? "GPKG" : "GeoJSON");
    if (driver == nullptr)
        return GisFile{std::nullopt,
                       gpkg ? "GDAL has no GeoPackage driver" : "GDAL has no GeoJSON driver"};
    // Declared before the dataset and so destroyed after it: the dataset is closed before its file
    // is unlinked.
    MemoryFile file(gpkg ? ".gpkg" : ".geojson");
    // Clears errors left by earlier GDAL work, which a failure below would otherwise quote as its
    // own.
    CPLErrorReset();
    std::unique_ptr<GDALDataset, DatasetCloser> dataset(
        driver->Create(file.path().c_str(), 0, 0, 0, GDT_Unknown, nullptr));
    if (dataset == nullptr)
        return failed("GDAL cannot create the file");
    OGRSpatialReference wgs84;
    wgs84.importFromEPSG(4326);
    // EPSG:4326 itself puts latitude first; this makes x the longitude, as the points below are
    // built.
    wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    const char* const gpkgOptions[] = {"SPATIAL_INDEX=NO", nullptr};
    // Every digit of a degree to 1e-15 (RFC 7946 rounds to 7 decimals otherwise).
    const char* const jsonOptions[] = {"RFC7946=YES", "WRITE_NAME=YES", "COORDINATE_PRECISION=15",
                                       nullptr};
    OGRLayer* layer = dataset->CreateLayer(layerName.c_str(), &wgs84, wkbPoint,
                                           const_cast<char**>(gpkg ? gpkgOptions : jsonOptions));
    if (layer == nullptr)
        return failed("GDAL cannot create the layer");
    std::vector<OGRFieldType> types;
    for (std::size_t k = 0; k < header.size(); ++k) {
        types.push_back(typeOf(records, k));
        // Fields are created in header order, so a column's index serves as its field index below.
        // They must all exist before the first feature is made from the layer's definition.
        OGRFieldDefn field(header[k].c_str(), types.back());
        if (layer->CreateField(&field) != OGRERR_NONE)
            return failed("GDAL cannot create the field '" + header[k] + "'");
    }
    // One transaction for all features: SQLite commits each on its own otherwise.
    if (gpkg && layer->StartTransaction() != OGRERR_NONE)
        return failed("GDAL cannot write the stations");
    for (std::size_t r = 1; r < records.size(); ++r) {
        const std::vector<std::string>& cells = records[r].fields;
        if (cells.size() != header.size())
            return GisFile{std::nullopt, "a record of the results table has another width than its header"};
        OGRFeature feature(layer->GetLayerDefn());
        for (std::size_t k = 0; k < cells.size(); ++k) {
            const int i = static_cast<int>(k);
            // Tested first, since an empty cell fits any type and would make the conversions below
            // fail. The others cannot fail: typeOf passed each filled cell of the column through
            // the same checks.
            if (cells[k].empty())
                feature.SetFieldNull(i);
            else if (types[k] == OFTInteger64)
                feature.SetField(i, static_cast<GIntBig>(std::stoll(cells[k])));
            else if (types[k] == OFTReal)
                feature.SetField(i, *number(cells[k]));
            else
                feature.SetField(i, cells[k].c_str());
        }
        if (longitude >= 0 && latitude >= 0) {
            const auto x = number(cells[static_cast<std::size_t>(longitude)]);
            const auto y = number(cells[static_cast<std::size_t>(latitude)]);
            // A record with only one usable coordinate keeps its fields but gets no geometry.
            if (x && y) {
                OGRPoint point(*x, *y);
                feature.SetGeometry(&point);
            }
        }
        if (layer->CreateFeature(&feature) != OGRERR_NONE)
            return failed("GDAL cannot write a station's feature");
    }
    if (gpkg && layer->CommitTransaction() != OGRERR_NONE)
        return failed("GDAL cannot write the stations");
    // Closing writes out what GDAL still holds back, so the bytes are complete only after this.
    dataset.reset();
    auto bytes = file.bytes();
    if (!bytes)
        return GisFile{std::nullopt, "GDAL wrote no file"};
    return GisFile{std::move(bytes), {}};
}

}  // namespace korvel::gis
