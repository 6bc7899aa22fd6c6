/*
 * Checks the GIS export by a round trip: a small CSV table goes through resultsAsGis, and GDAL
 * opens the resulting bytes as an in-memory file. The same checks of CRS, column types, values and
 * geometry run for GeoPackage and GeoJSON. Malformed tables must come back without bytes.
 */
#include "gis/ResultsLayer.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <cpl_vsi.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

namespace korvel::gis {
namespace {

// The first row has both coordinates and a quoted note holding a comma and doubled quotes; the
// second leaves longitude, latitude and note blank. The last column is blank in both rows.
const std::string TABLE =
    "run_dir,station,identification,x,status,wgs84_longitude,wgs84_latitude,note,empty\r\n"
    "d,1,007,512345.5,ok,-75.638327,45.417989,\"a, \"\"b\"\"\",\r\n"
    "d,2,M-06,515000,grid_location_error,,,,\r\n";

struct Closer {
    void operator()(GDALDataset* d) const { GDALClose(d); }
};

// The file read back by OGR from GDAL's memory, as a GIS program reads it.
void checkReadBack(GisFormat format, const char* path) {
    const GisFile made = resultsAsGis(format, TABLE, "stations");
    ASSERT_TRUE(made.bytes) << made.error;
    // FALSE leaves ownership of the buffer with made, which must therefore outlive every use of
    // path.
    VSILFILE* f = VSIFileFromMemBuffer(
        path, reinterpret_cast<GByte*>(const_cast<char*>(made.bytes->data())),
        made.bytes->size(), FALSE);
    ASSERT_NE(f, nullptr);
    // Closing the handle keeps the in-memory file, so it can still be opened by path until
    // VSIUnlink.
    VSIFCloseL(f);
    {
        // The enclosing block destroys the features first, then closes the dataset, all before the
        // file is unlinked.
        std::unique_ptr<GDALDataset, Closer> d(
            GDALDataset::Open(path, GDAL_OF_VECTOR | GDAL_OF_READONLY));
        ASSERT_NE(d, nullptr);
        OGRLayer* layer = d->GetLayer(0);
        ASSERT_NE(layer, nullptr);
        ASSERT_NE(layer->GetSpatialRef(), nullptr);
        const OGRSpatialReference* crs = layer->GetSpatialRef();
        EXPECT_STREQ(crs->GetAuthorityName(nullptr), "EPSG");
        EXPECT_STREQ(crs->GetAuthorityCode(nullptr), "4326");
        EXPECT_EQ(layer->GetFeatureCount(), 2);
        OGRFeatureDefn* defn = layer->GetLayerDefn();
        // All nine CSV columns remain attributes, including the two coordinates that also make the
        // point.
        ASSERT_EQ(defn->GetFieldCount(), 9);
        // Whole numbers as written are integers (GeoJSON's reader takes small
        // ones as 32-bit); "007" is a text, 512345.5 a real.
        const OGRFieldType whole = defn->GetFieldDefn(1)->GetType();
        EXPECT_TRUE(whole == OFTInteger64 || whole == OFTInteger);
        EXPECT_EQ(defn->GetFieldDefn(2)->GetType(), OFTString);
        EXPECT_EQ(defn->GetFieldDefn(3)->GetType(), OFTReal);
        EXPECT_EQ(defn->GetFieldDefn(8)->GetType(), OFTString);
        layer->ResetReading();
        std::unique_ptr<OGRFeature> first(layer->GetNextFeature());
        ASSERT_NE(first, nullptr);
        EXPECT_STREQ(first->GetFieldAsString(2), "007");
        EXPECT_STREQ(first->GetFieldAsString(7), "a, \"b\"");
        // A blank cell reads back as unset or null, not as an empty text.
        EXPECT_FALSE(first->IsFieldSetAndNotNull(8));
        const OGRGeometry* g = first->GetGeometryRef();
        ASSERT_NE(g, nullptr);
        EXPECT_DOUBLE_EQ(g->toPoint()->getX(), -75.638327);  // longitude first
        EXPECT_DOUBLE_EQ(g->toPoint()->getY(), 45.417989);
        std::unique_ptr<OGRFeature> second(layer->GetNextFeature());
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->GetGeometryRef(), nullptr);  // no place, no point
    }
    VSIUnlink(path);
}

TEST(ResultsLayer, GeoPackageAndGeoJsonReadBackWithTheirCrsAndColumns) {
    checkReadBack(GisFormat::GeoPackage, "/vsimem/results-layer-test.gpkg");
    checkReadBack(GisFormat::GeoJson, "/vsimem/results-layer-test.geojson");
}

TEST(ResultsLayer, ATableThatIsNoneIsRefused) {
    EXPECT_FALSE(resultsAsGis(GisFormat::GeoJson, "", "s").bytes);
    // The quote opened before 1 is never closed.
    EXPECT_FALSE(resultsAsGis(GisFormat::GeoJson, "a,b\r\n\"1,2\r\n", "s").bytes);
}

}  // namespace
}  // namespace korvel::gis
