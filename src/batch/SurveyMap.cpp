#include "batch/SurveyMap.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "batch/Base64.hpp"
#include "batch/ColourScale.hpp"
#include "common/FormattedText.hpp"

namespace korvel {

namespace {

// Layout of the drawing, SVG pixels.
constexpr double PLOT_LEFT = 40.0;
constexpr double PLOT_TOP = 70.0;
constexpr double ONE_PANEL_SIZE = 560.0;  // the square plot area of a single panel
constexpr double TWO_PANEL_SIZE = 440.0;  // each of two panels
constexpr double PANEL_GAP = 40.0;
constexpr double LEGEND_WIDTH = 260.0;  // colour bar and legend right of the panels
constexpr double BAR_WIDTH = 22.0;
constexpr double BAR_TOP = 90.0;
constexpr double BAR_HEIGHT = 420.0;
constexpr double STATION_RADIUS = 6.0;
constexpr double CROSS_HALF = 5.5;
// Exponent of the smallest tick step, 10^-307: its power of ten is a normal double.
constexpr double MOST_NEGATIVE_TICK_EXPONENT = -307.0;
// The largest power of ten among the doubles.
constexpr double LARGEST_POWER_OF_TEN = 1e308;
// Margin left around the stations inside the plot area, fraction of their extent.
constexpr double MARGIN_FRACTION = 0.06;
// Extent shown for a single station or stations in one place, km.
constexpr double SMALLEST_EXTENT_KM = 1.0;
// Colour of the marks of stations with a grid error: a red that the scale never takes.
constexpr std::string_view GRID_ERROR_COLOUR = "#d62728";
// Cells of a panel's relief image along each side.
constexpr int RELIEF_PIXELS = 280;
// Degrees of a full turn of longitude.
constexpr double FULL_TURN_DEG = 360.0;
// Most lines of the graticule each way.
constexpr int GRATICULE_LINES = 7;
// Points along each side of a panel where its extent in degrees is sought.
constexpr int GRATICULE_SAMPLES = 64;
// Straight pieces of each line of the graticule.
constexpr int GRATICULE_SEGMENTS = 24;
// Colour of the graticule and of its labels.
constexpr std::string_view GRATICULE_COLOUR = "#8a9a9a";

std::string num(double value) {
    return formattedText("%.2f", value);
}

// Most decimals a tick is written with: those of the smallest step a tick
// can have (1e-307, see niceTicks), and more than any range of the map takes.
constexpr double MOST_TICK_DECIMALS = 310.0;

std::string tickText(double value, double step) {
    // The decimals of the step; a step that is no positive number needs none.
    const double wanted =
        step > 0.0 && std::isfinite(step) ? -std::floor(std::log10(step) + 1e-9) : 0.0;
    const int decimals = static_cast<int>(std::clamp(wanted, 0.0, MOST_TICK_DECIMALS));
    const std::string s = formattedText("%.*f", decimals, value);
    return s == "-0" ? "0" : s;
}

// The plane-to-drawing mapping of one panel: equal scales, north up, centred.
struct Frame {
    double left = PLOT_LEFT;
    double size = ONE_PANEL_SIZE;
    double centreEast = 0.0;
    double centreNorth = 0.0;
    double pixelsPerKm = 1.0;
    double x(double east) const { return left + size / 2 + (east - centreEast) * pixelsPerKm; }
    // SVG y grows downwards, so the northing is subtracted to bring north to the top.
    double y(double north) const {
        return PLOT_TOP + size / 2 - (north - centreNorth) * pixelsPerKm;
    }
};

// A frame for stations (not empty, finite positions) in a panel at `left` of
// `size` pixels. Halves of the positions are added and subtracted, so that
// positions up to the largest double neither overflow nor give a NaN.
struct Member {
    PlanePoint at;
    const MapStation* station;
};

Frame frameFor(const std::vector<Member>& members, double left, double size) {
    double minE = members.front().at.eastKm, maxE = minE;
    double minN = members.front().at.northKm, maxN = minN;
    for (const Member& m : members) {
        minE = std::min(minE, m.at.eastKm);
        maxE = std::max(maxE, m.at.eastKm);
        minN = std::min(minN, m.at.northKm);
        maxN = std::max(maxN, m.at.northKm);
    }
    Frame frame;
    frame.left = left;
    frame.size = size;
    frame.centreEast = minE / 2 + maxE / 2;
    frame.centreNorth = minN / 2 + maxN / 2;
    const double halfExtent =
        std::max({maxE / 2 - minE / 2, maxN / 2 - minN / 2, SMALLEST_EXTENT_KM / 2});
    frame.pixelsPerKm = (size / 2) / (halfExtent * (1.0 + 2.0 * MARGIN_FRACTION));
    return frame;
}

// One panel of the map: its stations at their plane positions.
struct Panel {
    MapPanel kind = MapPanel::Plane;
    std::vector<Member> members;
    std::string caption = "stations in plane coordinates";
    Frame frame;
    std::optional<std::string> reliefPng;
};

// A station drawn in colour: one with a finite correction.
bool computed(const MapStation& station) {
    return station.correction && std::isfinite(*station.correction);
}

// The label is escaped here, so callers pass it raw; escaping it before would show the entities as
// text.
void cross(std::string& svg, double x, double y, std::string_view label) {
    svg += "<g class=\"grid-error\" stroke=\"" + std::string(GRID_ERROR_COLOUR) +
           "\" stroke-width=\"2.2\"><title>" + xmlEscaped(label) +
           ": grid error, not computed</title>";
    svg += "<line x1=\"" + num(x - CROSS_HALF) + "\" y1=\"" + num(y - CROSS_HALF) + "\" x2=\"" +
           num(x + CROSS_HALF) + "\" y2=\"" + num(y + CROSS_HALF) + "\"/>";
    svg += "<line x1=\"" + num(x - CROSS_HALF) + "\" y1=\"" + num(y + CROSS_HALF) + "\" x2=\"" +
           num(x + CROSS_HALF) + "\" y2=\"" + num(y - CROSS_HALF) + "\"/></g>\n";
}

// The content is escaped but the attributes are written as they are, so they must already be
// well-formed SVG.
void text(std::string& svg, double x, double y, std::string_view content,
          std::string_view attributes = {}) {
    svg += "<text x=\"" + num(x) + "\" y=\"" + num(y) + "\"";
    if (!attributes.empty())
        svg += " " + std::string(attributes);
    svg += ">" + xmlEscaped(content) + "</text>\n";
}

void colourBar(std::string& svg, double barLeft, const ColourRange& range) {
    const double BAR_LEFT = barLeft;
    svg += "<defs><linearGradient id=\"scale\" x1=\"0\" y1=\"1\" x2=\"0\" y2=\"0\">\n";
    for (const ColourStop& stop : VIRIDIS_STOPS) {
        svg += "<stop offset=\"" + num(stop.t * 100.0) + "%\" stop-color=\"" +
               hexColour(stop.colour) + "\"/>\n";
    }
    svg += "</linearGradient></defs>\n";
    svg += "<rect x=\"" + num(BAR_LEFT) + "\" y=\"" + num(BAR_TOP) + "\" width=\"" +
           num(BAR_WIDTH) + "\" height=\"" + num(BAR_HEIGHT) +
           "\" fill=\"url(#scale)\" stroke=\"#333\" stroke-width=\"0.8\"/>\n";
    const std::vector<double> ticks = niceTicks(range.lo, range.hi, 8);
    const double step = ticks.size() > 1 ? ticks[1] - ticks[0] : range.hi / 2 - range.lo / 2;
    for (double v : ticks) {
        const double y = BAR_TOP + BAR_HEIGHT * (1.0 - scalePosition(range, v));
        svg += "<line x1=\"" + num(BAR_LEFT + BAR_WIDTH) + "\" y1=\"" + num(y) + "\" x2=\"" +
               num(BAR_LEFT + BAR_WIDTH + 6) + "\" y2=\"" + num(y) +
               "\" stroke=\"#333\" stroke-width=\"1\"/>\n";
        text(svg, BAR_LEFT + BAR_WIDTH + 9, y + 4, tickText(v, step), "font-size=\"12\"");
    }
    text(svg, BAR_LEFT - 4, BAR_TOP - 14, "Terrain correction (mGal)",
         "font-size=\"13\" font-weight=\"bold\"");
}

void scaleBar(std::string& svg, const Frame& frame) {
    const double km = niceLength(frame.size / 4 / frame.pixelsPerKm);
    const double length = km * frame.pixelsPerKm;
    const double x0 = frame.left + 10, y0 = PLOT_TOP + frame.size + 26;
    svg += "<g stroke=\"#222\" stroke-width=\"1.5\">";
    svg += "<line x1=\"" + num(x0) + "\" y1=\"" + num(y0) + "\" x2=\"" + num(x0 + length) +
           "\" y2=\"" + num(y0) + "\"/>";
    for (double x : {x0, x0 + length / 2, x0 + length}) {
        svg += "<line x1=\"" + num(x) + "\" y1=\"" + num(y0 - 6) + "\" x2=\"" + num(x) +
               "\" y2=\"" + num(y0) + "\"/>";
    }
    svg += "</g>\n";
    text(svg, x0, y0 + 18, "0", "font-size=\"12\" text-anchor=\"middle\"");
    text(svg, x0 + length, y0 + 18, formattedText("%.15g km", km),
         "font-size=\"12\" text-anchor=\"middle\"");
    // North arrow at the top right of the plot.
    const double nx = frame.left + frame.size - 18, ny = PLOT_TOP + 14;
    svg += "<path d=\"M " + num(nx) + " " + num(ny) + " l -6 16 l 6 -4 l 6 4 z\" fill=\"#222\"/>\n";
    text(svg, nx, ny + 30, "N", "font-size=\"12\" text-anchor=\"middle\"");
}

void legend(std::string& svg, double x, bool anyGridError, bool outline) {
    const double y = BAR_TOP + BAR_HEIGHT + 50;
    svg += "<circle cx=\"" + num(x + 6) + "\" cy=\"" + num(y) + "\" r=\"" + num(STATION_RADIUS) +
           "\" fill=\"" + hexColour(viridis(0.5)) +
           (outline ? "\" stroke=\"#222\" stroke-width=\"0.8\"/>\n" : "\" stroke=\"none\"/>\n");
    text(svg, x + 18, y + 4, "station, coloured by correction", "font-size=\"12\"");
    if (anyGridError) {
        cross(svg, x + 6, y + 24, "legend");
        text(svg, x + 18, y + 28, "grid error: not computed", "font-size=\"12\"");
    }
}

// A graticule value in degrees with its hemisphere: 12.5°E, 8°S, 0°, 180°.
std::string degreeText(double value, double step, char positive, char negative) {
    if (value == 0.0)
        return "0\u00b0";
    const std::string digits = tickText(std::fabs(value), step);
    const bool none = std::fabs(value) == FULL_TURN_DEG / 2;
    return digits + "\u00b0" + (none ? "" : std::string(1, value > 0 ? positive : negative));
}

// Pixel positions along one line of the graticule, a run for each stretch
// that the projection can show.
using PixelRun = std::vector<std::pair<double, double>>;

std::vector<PixelRun> graticuleLine(const Frame& frame, const MapPlane& plane, GeoPoint from,
                                    GeoPoint to) {
    std::vector<PixelRun> runs(1);
    for (int k = 0; k <= GRATICULE_SEGMENTS; ++k) {
        const double t = static_cast<double>(k) / GRATICULE_SEGMENTS;
        const GeoPoint g{from.lonDeg + t * (to.lonDeg - from.lonDeg),
                         from.latDeg + t * (to.latDeg - from.latDeg)};
        const std::optional<PlanePoint> p = plane.toPlane(g);
        if (!p || !std::isfinite(p->eastKm) || !std::isfinite(p->northKm)) {
            if (!runs.back().empty())
                runs.emplace_back();
            continue;
        }
        runs.back().emplace_back(frame.x(p->eastKm), frame.y(p->northKm));
    }
    return runs;
}

// Where a line first crosses the panel's bottom or left edge: the
// position along that edge, pixels.
std::optional<double> edgeCrossing(const std::vector<PixelRun>& runs, const Frame& frame,
                                   bool bottom) {
    const double edge = bottom ? PLOT_TOP + frame.size : frame.left;
    for (const PixelRun& run : runs) {
        for (std::size_t k = 1; k < run.size(); ++k) {
            const auto [x0, y0] = run[k - 1];
            const auto [x1, y1] = run[k];
            const double a = bottom ? y0 : x0, b = bottom ? y1 : x1;
            if ((a - edge) * (b - edge) > 0.0 || a == b)
                continue;
            const double t = (edge - a) / (b - a);
            const double along = bottom ? x0 + t * (x1 - x0) : y0 + t * (y1 - y0);
            const double lo = bottom ? frame.left : PLOT_TOP;
            if (along >= lo && along <= lo + frame.size)
                return along;
        }
    }
    return std::nullopt;
}

// Meridians and parallels at round degrees across the panel, labelled
// where they leave it at the bottom and at the left.
void graticule(std::string& svg, const Frame& frame, const MapPlane& plane,
               const std::string& clip) {
    const double sideKm = frame.size / frame.pixelsPerKm;
    const std::optional<GeoPoint> centre =
        plane.toGeographic({frame.centreEast, frame.centreNorth});
    if (!centre)
        return;
    // The panel's extent in degrees, its longitudes unrolled about the centre's.
    constexpr double INF = std::numeric_limits<double>::infinity();
    double lonLo = INF, lonHi = -INF, latLo = INF, latHi = -INF;
    const double west = frame.centreEast - sideKm / 2, south = frame.centreNorth - sideKm / 2;
    for (int k = 0; k <= GRATICULE_SAMPLES; ++k) {
        const double t = sideKm * k / GRATICULE_SAMPLES;
        for (const PlanePoint p :
             {PlanePoint{west + t, south}, PlanePoint{west + t, south + sideKm},
              PlanePoint{west, south + t}, PlanePoint{west + sideKm, south + t}}) {
            const std::optional<GeoPoint> g = plane.toGeographic(p);
            if (!g || !std::isfinite(g->lonDeg) || !std::isfinite(g->latDeg))
                continue;
            const double lon = centre->lonDeg + wrappedLongitude(g->lonDeg - centre->lonDeg);
            lonLo = std::min(lonLo, lon);
            lonHi = std::max(lonHi, lon);
            latLo = std::min(latLo, g->latDeg);
            latHi = std::max(latHi, g->latDeg);
        }
    }
    // A pole inside the panel: every meridian meets there.
    for (const double pole : {90.0, -90.0}) {
        const std::optional<PlanePoint> p = plane.toPlane({centre->lonDeg, pole});
        if (p && std::fabs(p->eastKm - frame.centreEast) <= sideKm / 2 &&
            std::fabs(p->northKm - frame.centreNorth) <= sideKm / 2) {
            lonLo = centre->lonDeg - FULL_TURN_DEG / 2;
            lonHi = centre->lonDeg + FULL_TURN_DEG / 2;
            (pole > 0 ? latHi : latLo) = pole;
        }
    }
    const std::vector<double> meridians = niceTicks(lonLo, lonHi, GRATICULE_LINES);
    const std::vector<double> parallels = niceTicks(latLo, latHi, GRATICULE_LINES);
    svg += "<g class=\"graticule\" clip-path=\"url(#" + clip + ")\" fill=\"none\" stroke=\"" +
           std::string(GRATICULE_COLOUR) + "\" stroke-width=\"0.6\">";
    std::string labels;
    const std::string labelStyle =
        "font-size=\"10\" fill=\"" + std::string(GRATICULE_COLOUR) + "\"";
    auto draw = [&](const std::vector<PixelRun>& runs) {
        for (const PixelRun& run : runs) {
            if (run.size() < 2)
                continue;
            svg += "<path d=\"";
            for (std::size_t k = 0; k < run.size(); ++k)
                svg += (k == 0 ? "M " : " L ") + num(run[k].first) + " " + num(run[k].second);
            svg += "\"/>";
        }
    };
    for (const double lon : meridians) {
        const auto runs = graticuleLine(frame, plane, {lon, latLo}, {lon, latHi});
        draw(runs);
        if (const auto x = edgeCrossing(runs, frame, true)) {
            const double step = meridians.size() > 1 ? meridians[1] - meridians[0] : 1.0;
            text(labels, *x, PLOT_TOP + frame.size - 4,
                 degreeText(wrappedLongitude(lon), step, 'E', 'W'),
                 labelStyle + " text-anchor=\"middle\"");
        }
    }
    for (const double lat : parallels) {
        const auto runs = graticuleLine(frame, plane, {lonLo, lat}, {lonHi, lat});
        draw(runs);
        if (const auto y = edgeCrossing(runs, frame, false)) {
            const double step = parallels.size() > 1 ? parallels[1] - parallels[0] : 1.0;
            text(labels, frame.left + 3, *y - 3, degreeText(lat, step, 'N', 'S'), labelStyle);
        }
    }
    svg += "</g>\n" + labels;
}

}  // namespace

// The apostrophe is left alone, so attribute values holding this text must stand in double quotes.
// Bytes from 0x80 up pass unchanged, which keeps UTF-8 sequences whole; the cast to unsigned char
// stops them from counting as control characters where char is signed. Line breaks become blanks.
std::string xmlEscaped(std::string_view content) {
    std::string out;
    for (char c : content) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                // Control characters are not allowed in XML 1.0 text.
                out += (static_cast<unsigned char>(c) < 0x20 && c != '\t') ? ' ' : c;
        }
    }
    return out;
}

std::vector<double> niceTicks(double lo, double hi, int most) {
    // The smallest step of 1, 2 or 5 times 10^e that gives at most `most`
    // ticks; a tick is the multiple k * m / 10^-e (or k * m * 10^e), so that
    // 0.3 is written as the double nearest 0.3.
    if (!(lo < hi) || !std::isfinite(lo) || !std::isfinite(hi))
        return {};
    most = std::max(1, most);
    // Halves: the span of two finite values may exceed the largest double.
    const double halfSpan = hi / 2 - lo / 2;
    const double firstE = std::floor(std::log10(halfSpan) + std::log10(2.0 / most)) - 1;
    // From the smallest step whose power of ten is a normal double up to one
    // wider than any span (10^308): the loop ends there at the latest.
    for (int e = static_cast<int>(std::clamp(firstE, MOST_NEGATIVE_TICK_EXPONENT, 308.0)); e <= 308;
         ++e) {
        for (double m : {1.0, 2.0, 5.0}) {
            const double power = std::pow(10.0, std::abs(e));
            const auto tick = [&](double k) { return e < 0 ? k * m / power : k * m * power; };
            const double step = tick(1.0);
            const double first = std::ceil(lo / step - 1e-9);
            const double last = std::floor(hi / step + 1e-9);
            if (!std::isfinite(step) || !std::isfinite(first) || !std::isfinite(last) ||
                last - first + 1 > most)
                continue;
            std::vector<double> ticks;
            const int count = static_cast<int>(last - first) + 1;
            for (int n = 0; n < count; ++n)
                ticks.push_back(tick(first + n));
            return ticks;
        }
    }
    return {};
}

double niceLength(double longest) {
    // No length is longer than the largest power of ten of the doubles.
    if (!(longest < LARGEST_POWER_OF_TEN))
        return LARGEST_POWER_OF_TEN;
    const double power = std::pow(10.0, std::floor(std::log10(longest)));
    for (double m : {5.0, 2.0, 1.0}) {
        if (m * power <= longest * (1.0 + 1e-12))
            return m * power;
    }
    return power;
}

GeoPoint surveyCentre(std::span<const GeoPoint> points) {
    if (points.empty())
        return {};
    std::vector<double> lons;
    double minLat = points.front().latDeg, maxLat = minLat;
    for (const GeoPoint& p : points) {
        lons.push_back(wrappedLongitude(p.lonDeg));
        minLat = std::min(minLat, p.latDeg);
        maxLat = std::max(maxLat, p.latDeg);
    }
    std::sort(lons.begin(), lons.end());
    // The widest gap between neighbouring longitudes (the last to the first
    // a turn later among them) is the arc the survey leaves out.
    double widest = lons.front() + FULL_TURN_DEG - lons.back();
    double east = lons.back(), west = lons.front();
    for (std::size_t k = 1; k < lons.size(); ++k) {
        if (lons[k] - lons[k - 1] > widest) {
            widest = lons[k] - lons[k - 1];
            west = lons[k];
            east = lons[k - 1];
        }
    }
    if (east < west)
        east += FULL_TURN_DEG;
    return {wrappedLongitude(west / 2 + east / 2), minLat / 2 + maxLat / 2};
}

MapDrawing surveyMap(std::span<const MapStation> stations, std::string_view title,
                     const MapOptions& options) {
    // The panels: geographic stations, then stations in plane coordinates.
    Panel panels[2];
    panels[0].kind = MapPanel::Geographic;
    panels[1].kind = MapPanel::Plane;
    std::vector<GeoPoint> places;
    for (const MapStation& s : stations) {
        if (s.geographic && std::isfinite(s.place.lonDeg) && std::isfinite(s.place.latDeg) &&
            std::fabs(s.place.latDeg) <= 90.0)
            places.push_back(s.place);
    }
    std::unique_ptr<MapPlane> plane;
    if (!places.empty()) {
        if (!options.planeMaker)
            return {{}, "geographic stations cannot be placed: no map projection available"};
        MadePlane made = options.planeMaker(surveyCentre(places));
        if (!made.plane)
            return {{}, made.error};
        plane = std::move(made.plane);
        panels[0].caption = plane->description();
    }
    for (const MapStation& s : stations) {
        if (s.geographic) {
            // A station without a place in the plane has no place on the map.
            if (!std::isfinite(s.place.lonDeg) || !std::isfinite(s.place.latDeg) ||
                std::fabs(s.place.latDeg) > 90.0)
                continue;
            const std::optional<PlanePoint> p = plane->toPlane(s.place);
            if (p && std::isfinite(p->eastKm) && std::isfinite(p->northKm))
                panels[0].members.push_back({*p, &s});
        } else if (std::isfinite(s.eastKm) && std::isfinite(s.northKm)) {
            panels[1].members.push_back({{s.eastKm, s.northKm}, &s});
        }
    }
    std::vector<Panel*> shown;
    for (Panel& p : panels) {
        if (!p.members.empty())
            shown.push_back(&p);
    }
    const double size = shown.size() > 1 ? TWO_PANEL_SIZE : ONE_PANEL_SIZE;
    const double panelCount = std::max<double>(1.0, static_cast<double>(shown.size()));
    const double legendLeft = PLOT_LEFT + panelCount * size + (panelCount - 1) * PANEL_GAP + 40;
    const double width = legendLeft + LEGEND_WIDTH - 40;
    const double height = std::max(PLOT_TOP + size + 70, BAR_TOP + BAR_HEIGHT + 100);

    // The frames and reliefs first: a relief needs the XLink namespace.
    double left = PLOT_LEFT;
    bool anyRelief = false;
    for (Panel* p : shown) {
        p->frame = frameFor(p->members, left, size);
        if (options.relief) {
            const double sideKm = size / p->frame.pixelsPerKm;
            const PanelSquare square{p->frame.centreEast - sideKm / 2,
                                     p->frame.centreNorth + sideKm / 2, sideKm};
            p->reliefPng = options.relief->reliefPng(p->kind, plane.get(), square, RELIEF_PIXELS);
            anyRelief = anyRelief || p->reliefPng.has_value();
        }
        left += size + PANEL_GAP;
    }

    std::string svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\"";
    if (anyRelief)
        svg += " xmlns:xlink=\"http://www.w3.org/1999/xlink\"";
    svg += " version=\"1.1\" width=\"" + num(width) + "\" height=\"" + num(height) +
           "\" viewBox=\"0 0 " + num(width) + " " + num(height) +
           "\" font-family=\"DejaVu Sans, Arial, sans-serif\">\n";
    svg += "<title>" + xmlEscaped(title) + "</title>\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    text(svg, PLOT_LEFT, 32, title, "font-size=\"18\" font-weight=\"bold\"");
    if (shown.empty()) {
        svg += "<rect x=\"" + num(PLOT_LEFT) + "\" y=\"" + num(PLOT_TOP) + "\" width=\"" +
               num(size) + "\" height=\"" + num(size) +
               "\" fill=\"#f7f7f7\" stroke=\"#999\" stroke-width=\"1\"/>\n";
        text(svg, PLOT_LEFT + size / 2, PLOT_TOP + size / 2, "no station to show",
             "font-size=\"14\" text-anchor=\"middle\"");
        return {svg + "</svg>\n", {}};
    }

    std::vector<double> corrections;
    bool anyGridError = false;
    for (const Panel* p : shown) {
        for (const auto& [at, s] : p->members) {
            if (computed(*s))
                corrections.push_back(*s->correction);
            else
                anyGridError = true;
        }
    }
    const ColourRange range = colourRange(corrections);
    const std::string outline =
        options.outline ? "\" stroke=\"#222\" stroke-width=\"0.8\"" : "\" stroke=\"none\"";
    int panelNumber = 0;
    for (const Panel* p : shown) {
        const Frame& frame = p->frame;
        ++panelNumber;
        svg += "<rect x=\"" + num(frame.left) + "\" y=\"" + num(PLOT_TOP) + "\" width=\"" +
               num(size) + "\" height=\"" + num(size) +
               "\" fill=\"#f7f7f7\" stroke=\"#999\" stroke-width=\"1\"/>\n";
        // The geographic panel always names its projection; the plane panel
        // only beside another.
        if (p->kind == MapPanel::Geographic || shown.size() > 1)
            text(svg, frame.left, PLOT_TOP - 8, p->caption, "font-size=\"13\"");
        const std::string clip = "panel" + std::to_string(panelNumber);
        const bool drawsGraticule = p->kind == MapPanel::Geographic;
        if (p->reliefPng || drawsGraticule) {
            svg += "<clipPath id=\"" + clip + "\"><rect x=\"" + num(frame.left) + "\" y=\"" +
                   num(PLOT_TOP) + "\" width=\"" + num(size) + "\" height=\"" + num(size) +
                   "\"/></clipPath>\n";
        }
        if (p->reliefPng) {
            svg += "<image class=\"relief\" x=\"" + num(frame.left) + "\" y=\"" + num(PLOT_TOP) +
                   "\" width=\"" + num(size) + "\" height=\"" + num(size) +
                   "\" preserveAspectRatio=\"none\" clip-path=\"url(#" + clip +
                   ")\" xlink:href=\"data:image/png;base64," + base64(*p->reliefPng) + "\"/>\n";
        }
        if (drawsGraticule)
            graticule(svg, frame, *plane, clip);
        for (const auto& [at, s] : p->members) {
            const double x = frame.x(at.eastKm), y = frame.y(at.northKm);
            if (!computed(*s)) {
                cross(svg, x, y, s->label);
            } else {
                const std::string value = formattedText(": %.4f mGal", *s->correction);
                svg += "<circle class=\"station\" cx=\"" + num(x) + "\" cy=\"" + num(y) +
                       "\" r=\"" + num(STATION_RADIUS) + "\" fill=\"" +
                       hexColour(viridis(scalePosition(range, *s->correction))) + outline +
                       "><title>" + xmlEscaped(s->label) + value + "</title></circle>\n";
            }
            if (options.labels && !s->shortLabel.empty())
                text(svg, x + STATION_RADIUS + 3, y - STATION_RADIUS, s->shortLabel,
                     "class=\"label\" font-size=\"11\" fill=\"#222\"");
        }
        scaleBar(svg, frame);
    }
    colourBar(svg, legendLeft, range);
    legend(svg, legendLeft, anyGridError, options.outline);
    return {svg + "</svg>\n", {}};
}

}  // namespace korvel
