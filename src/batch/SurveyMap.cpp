#include "batch/SurveyMap.hpp"

#include <algorithm>
#include <cmath>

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
    double y(double north) const {
        return PLOT_TOP + size / 2 - (north - centreNorth) * pixelsPerKm;
    }
};

// A frame for stations (not empty, finite positions) in a panel at `left` of
// `size` pixels. Halves of the positions are added and subtracted, so that
// positions up to the largest double neither overflow nor give a NaN.
Frame frameFor(const std::vector<const MapStation*>& stations, double left, double size) {
    double minE = stations.front()->eastKm, maxE = minE;
    double minN = stations.front()->northKm, maxN = minN;
    for (const MapStation* s : stations) {
        minE = std::min(minE, s->eastKm);
        maxE = std::max(maxE, s->eastKm);
        minN = std::min(minN, s->northKm);
        maxN = std::max(maxN, s->northKm);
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

// A station drawn in colour: one with a finite correction.
bool computed(const MapStation& station) {
    return station.correction && std::isfinite(*station.correction);
}

void cross(std::string& svg, double x, double y, std::string_view label) {
    svg += "<g class=\"grid-error\" stroke=\"" + std::string(GRID_ERROR_COLOUR) +
           "\" stroke-width=\"2.2\"><title>" + xmlEscaped(label) +
           ": grid error, not computed</title>";
    svg += "<line x1=\"" + num(x - CROSS_HALF) + "\" y1=\"" + num(y - CROSS_HALF) + "\" x2=\"" +
           num(x + CROSS_HALF) + "\" y2=\"" + num(y + CROSS_HALF) + "\"/>";
    svg += "<line x1=\"" + num(x - CROSS_HALF) + "\" y1=\"" + num(y + CROSS_HALF) + "\" x2=\"" +
           num(x + CROSS_HALF) + "\" y2=\"" + num(y - CROSS_HALF) + "\"/></g>\n";
}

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

void legend(std::string& svg, double x, bool anyGridError) {
    const double y = BAR_TOP + BAR_HEIGHT + 50;
    svg += "<circle cx=\"" + num(x + 6) + "\" cy=\"" + num(y) + "\" r=\"" + num(STATION_RADIUS) +
           "\" fill=\"" + hexColour(viridis(0.5)) + "\" stroke=\"#222\" stroke-width=\"0.8\"/>\n";
    text(svg, x + 18, y + 4, "station, coloured by correction", "font-size=\"12\"");
    if (anyGridError) {
        cross(svg, x + 6, y + 24, "legend");
        text(svg, x + 18, y + 28, "grid error: not computed", "font-size=\"12\"");
    }
}

}  // namespace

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

std::string surveyMapSvg(std::span<const MapStation> stations, std::string_view title) {
    // The panels: geographic stations, then stations in plane coordinates.
    std::vector<const MapStation*> groups[2];
    for (const MapStation& s : stations) {
        // A station without a finite position has no place on the map.
        if (std::isfinite(s.eastKm) && std::isfinite(s.northKm))
            groups[s.geographic ? 0 : 1].push_back(&s);
    }
    std::vector<std::pair<const std::vector<const MapStation*>*, std::string_view>> panels;
    if (!groups[0].empty())
        panels.emplace_back(&groups[0], "geographic stations (station frame)");
    if (!groups[1].empty())
        panels.emplace_back(&groups[1], "stations in plane coordinates");
    const double size = panels.size() > 1 ? TWO_PANEL_SIZE : ONE_PANEL_SIZE;
    const double panelCount = std::max<double>(1.0, static_cast<double>(panels.size()));
    const double legendLeft = PLOT_LEFT + panelCount * size + (panelCount - 1) * PANEL_GAP + 40;
    const double width = legendLeft + LEGEND_WIDTH - 40;
    const double height = std::max(PLOT_TOP + size + 70, BAR_TOP + BAR_HEIGHT + 100);

    std::string svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
        num(width) + "\" height=\"" + num(height) + "\" viewBox=\"0 0 " + num(width) + " " +
        num(height) + "\" font-family=\"DejaVu Sans, Arial, sans-serif\">\n";
    svg += "<title>" + xmlEscaped(title) + "</title>\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    text(svg, PLOT_LEFT, 32, title, "font-size=\"18\" font-weight=\"bold\"");
    if (panels.empty()) {
        svg += "<rect x=\"" + num(PLOT_LEFT) + "\" y=\"" + num(PLOT_TOP) + "\" width=\"" +
               num(size) + "\" height=\"" + num(size) +
               "\" fill=\"#f7f7f7\" stroke=\"#999\" stroke-width=\"1\"/>\n";
        text(svg, PLOT_LEFT + size / 2, PLOT_TOP + size / 2, "no station to show",
             "font-size=\"14\" text-anchor=\"middle\"");
        return svg + "</svg>\n";
    }

    std::vector<double> corrections;
    bool anyGridError = false;
    for (const auto& [members, caption] : panels) {
        for (const MapStation* s : *members) {
            if (computed(*s))
                corrections.push_back(*s->correction);
            else
                anyGridError = true;
        }
    }
    const ColourRange range = colourRange(corrections);
    double left = PLOT_LEFT;
    for (const auto& [members, caption] : panels) {
        const Frame frame = frameFor(*members, left, size);
        svg += "<rect x=\"" + num(left) + "\" y=\"" + num(PLOT_TOP) + "\" width=\"" + num(size) +
               "\" height=\"" + num(size) +
               "\" fill=\"#f7f7f7\" stroke=\"#999\" stroke-width=\"1\"/>\n";
        if (panels.size() > 1)
            text(svg, left, PLOT_TOP - 8, caption, "font-size=\"13\"");
        for (const MapStation* s : *members) {
            const double x = frame.x(s->eastKm), y = frame.y(s->northKm);
            if (!computed(*s)) {
                cross(svg, x, y, s->label);
                continue;
            }
            const std::string value = formattedText(": %.4f mGal", *s->correction);
            svg += "<circle class=\"station\" cx=\"" + num(x) + "\" cy=\"" + num(y) + "\" r=\"" +
                   num(STATION_RADIUS) + "\" fill=\"" +
                   hexColour(viridis(scalePosition(range, *s->correction))) +
                   "\" stroke=\"#222\" stroke-width=\"0.8\"><title>" + xmlEscaped(s->label) +
                   value + "</title></circle>\n";
        }
        scaleBar(svg, frame);
        left += size + PANEL_GAP;
    }
    colourBar(svg, legendLeft, range);
    legend(svg, legendLeft, anyGridError);
    return svg + "</svg>\n";
}

}  // namespace korvel
