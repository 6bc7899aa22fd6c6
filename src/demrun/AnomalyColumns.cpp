/*
 * Turns one station's table row and its results from the run into the text cells of the anomaly
 * columns. The cells start out empty and are filled only after three checks in turn: a gravity
 * value, an elevation, and a reduction that reports Ok. An early return therefore leaves the whole
 * row of cells blank, with the reason in the fault text except where the elevation is missing. The
 * list of column names fixes how many cells there are and in what order they stand.
 */
#include "demrun/AnomalyColumns.hpp"

#include <cmath>

#include "anomaly/GravityAnomaly.hpp"
#include "common/FormattedText.hpp"

namespace korvel::demrun {
namespace {

std::string mgal(double value) {
    return formattedText("%.6f", value);
}

// An absent value becomes an empty cell, so it can't be mistaken for a computed 0.000000.
std::string mgal(const std::optional<double>& value) {
    return value ? mgal(*value) : std::string();
}

// The fault of a reduction that was refused.
std::string faultOf(anomaly::AnomalyStatus status, const prep::StationRow& row,
                    const AnomalyStation& s) {
    // The texts go on from a station's name, hence "its gravity, ...". The height case
    // dereferences heightM, which holds because anomalyCells returns before the reduction when
    // there is no elevation.
    switch (status) {
        case anomaly::AnomalyStatus::GravityOutOfRange:
            return "its gravity, " + row.gravityCell + ", is no absolute gravity in mGal (" +
                   formattedText("%.0f", anomaly::MIN_OBSERVED_GRAVITY_MGAL) + " to " +
                   formattedText("%.0f", anomaly::MAX_OBSERVED_GRAVITY_MGAL) + " expected)";
        case anomaly::AnomalyStatus::LatitudeOutOfRange:
            return "its position does not transform to a geodetic latitude";
        case anomaly::AnomalyStatus::HeightOutOfRange:
            return "its elevation, " + formattedText("%.3f", *s.heightM) + " m, lies outside " +
                   formattedText("%.0f", anomaly::MIN_STATION_HEIGHT_M) + ".." +
                   formattedText("%.0f", anomaly::MAX_STATION_HEIGHT_M) +
                   " m, where the reduction holds";
        case anomaly::AnomalyStatus::NotFinite:
            return "its terrain correction is no finite number";
        case anomaly::AnomalyStatus::Ok:
            break;
    }
    return {};
}

}  // namespace

const std::vector<std::string>& anomalyColumnNames() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. A name added or moved here needs the same change in the numbered assignments of
    // anomalyCells.
    static const std::vector<std::string> names = {"normal_gravity_mgal",
                                                   "free_air_correction_mgal",
                                                   "atmospheric_correction_mgal",
                                                   "bouguer_correction_mgal",
                                                   "free_air_anomaly_mgal",
                                                   "simple_bouguer_anomaly_mgal",
                                                   "complete_bouguer_anomaly_mgal"};
    return names;
}

AnomalyCells anomalyCells(const prep::StationRow& row, const AnomalyStation& s) {
    AnomalyCells cells;
    cells.fields.assign(anomalyColumnNames().size(), std::string());
    // The terrain within the outer radius: the inner zone and, once it is
    // computed, the outer one.
    std::optional<double> tcTotal;
    // An outer part counts only together with an inner one. Inner 1.2 and outer 0.3 give 1.5,
    // inner 1.2 alone gives 1.2, and outer 0.3 alone leaves the total unset.
    if (s.tcInnerMgal)
        tcTotal = *s.tcInnerMgal + s.tcOuterMgal.value_or(0.0);

    // Gravity is checked before the elevation, so a station lacking both is reported for its
    // gravity. An empty cell and one with unreadable text get different messages.
    if (!row.gravityMgal) {
        cells.fault = row.gravityCell.empty()
                          ? "has no gravity value"
                          : "its gravity cell holds '" + row.gravityCell + "', not a number";
        return cells;
    }
    // A station without an elevation is one the run could not compute, and
    // says so itself.
    if (!s.heightM)
        return cells;
    anomaly::StationGravity g;
    g.observedMgal = *row.gravityMgal;
    g.geodeticLatitudeDegrees = s.geodeticLatitudeDegrees;
    g.heightM = *s.heightM;
    g.densityGcm3 = s.rockDensity;
    g.terrainMgal = tcTotal;
    const anomaly::AnomalyResult r = anomaly::stationAnomaly(g);
    if (r.status != anomaly::AnomalyStatus::Ok) {
        cells.fault = faultOf(r.status, row, s);
        return cells;
    }
    const anomaly::AnomalyTerms& t = r.terms;
    // The indices are positions in anomalyColumnNames, from normal gravity at 0 to the complete
    // Bouguer anomaly at 6.
    cells.fields[0] = mgal(t.normalGravityMgal);
    cells.fields[1] = mgal(t.freeAirCorrectionMgal);
    cells.fields[2] = mgal(t.atmosphericCorrectionMgal);
    cells.fields[3] = mgal(t.bouguerCorrectionMgal);
    cells.fields[4] = mgal(t.freeAirAnomalyMgal);
    cells.fields[5] = mgal(t.simpleBouguerAnomalyMgal);
    cells.fields[6] = mgal(t.completeBouguerAnomalyMgal);
    return cells;
}

}  // namespace korvel::demrun
