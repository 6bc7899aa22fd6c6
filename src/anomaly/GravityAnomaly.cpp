/*
 * Checks one station's inputs, then chains its gravity terms into anomalies. A failed check
 * returns before any term is computed. Each Bouguer anomaly builds on the one assigned before it,
 * so that order must stay.
 */
#include "anomaly/GravityAnomaly.hpp"

#include <cmath>

#include "anomaly/AtmosphericCorrection.hpp"
#include "anomaly/BouguerCap.hpp"
#include "anomaly/FreeAirCorrection.hpp"
#include "anomaly/NormalGravity.hpp"

namespace korvel::anomaly {

AnomalyResult stationAnomaly(const StationGravity& s) {
    AnomalyResult r;
    // The range tests are negated because every ordered comparison with NaN is false, so NaN is
    // refused too; the first failing test sets the status.
    if (!(s.observedMgal >= MIN_OBSERVED_GRAVITY_MGAL &&
          s.observedMgal <= MAX_OBSERVED_GRAVITY_MGAL))
        r.status = AnomalyStatus::GravityOutOfRange;
    else if (!(s.geodeticLatitudeDegrees >= -90.0 && s.geodeticLatitudeDegrees <= 90.0))
        r.status = AnomalyStatus::LatitudeOutOfRange;
    else if (!(s.heightM >= MIN_STATION_HEIGHT_M && s.heightM <= MAX_STATION_HEIGHT_M))
        r.status = AnomalyStatus::HeightOutOfRange;
    else if (!std::isfinite(s.densityGcm3) || (s.terrainMgal && !std::isfinite(*s.terrainMgal)))
        r.status = AnomalyStatus::NotFinite;
    if (r.status != AnomalyStatus::Ok)
        return r;

    AnomalyTerms& t = r.terms;
    t.normalGravityMgal = normalGravityMgal(s.geodeticLatitudeDegrees);
    t.freeAirCorrectionMgal = freeAirCorrectionMgal(s.geodeticLatitudeDegrees, s.heightM);
    t.atmosphericCorrectionMgal = atmosphericCorrectionMgal(s.heightM);
    t.bouguerCorrectionMgal = bouguerCapMgal(s.heightM, s.densityGcm3);
    t.freeAirAnomalyMgal = s.observedMgal - t.normalGravityMgal + t.freeAirCorrectionMgal +
                           t.atmosphericCorrectionMgal;
    t.simpleBouguerAnomalyMgal = t.freeAirAnomalyMgal - t.bouguerCorrectionMgal;
    // Without a terrain correction the field stays empty, which keeps "not known" apart from a
    // correction of 0.
    if (s.terrainMgal)
        t.completeBouguerAnomalyMgal = t.simpleBouguerAnomalyMgal + *s.terrainMgal;
    return r;
}

}  // namespace korvel::anomaly
