/*
 * Writes the chosen stations as CSV text: a header line, then one line for each index in the order
 * given. The header pass also settles which of the table's own columns are carried over, and the
 * rows reuse that choice, so both stay in step. Text goes through the quoting helper, numbers
 * through the round-trip one.
 */
#include "prep/DemStationTable.hpp"

#include <charconv>

namespace korvel::prep {

namespace {

// A CSV field, quoted when it holds a comma, a quote or a line end.
std::string csvCell(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (char c : text) {
        quoted += c;
        // A quote inside the field is doubled, so 5"A is written as "5""A" and a reader does not
        // end the field early.
        if (c == '"')
            quoted += '"';
    }
    return quoted + "\"";
}

// The shortest text that reads back to the same double.
std::string shortestNumber(double value) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("nan");
}

}  // namespace

std::string demStationTable(const std::vector<int>& members,
                            const std::vector<PreparedStation>& stations, bool geographic,
                            const std::vector<std::string>& ownColumns) {
    std::string table = geographic ? "id,lon,lat,elevation,radius" : "id,x,y,elevation,radius";
    // Indices into ownColumns that also index row.own, so a row needs a value at each kept index.
    std::vector<std::size_t> kept;
    for (std::size_t k = 0; k < ownColumns.size(); ++k) {
        if (!isStationColumnName(ownColumns[k])) {
            kept.push_back(k);
            table += "," + csvCell(ownColumns[k]);
        }
    }
    table += "\n";
    for (int i : members) {
        const StationRow& row = stations[static_cast<std::size_t>(i)].row;
        table += csvCell(row.id) + "," + shortestNumber(row.first) + "," +
                 shortestNumber(row.second) + "," +
                 (row.elevation ? shortestNumber(*row.elevation) : std::string()) + "," +
                 shortestNumber(stations[static_cast<std::size_t>(i)].radiusKm);
        for (std::size_t k : kept)
            table += "," + csvCell(row.own[k]);
        table += "\n";
    }
    return table;
}

}  // namespace korvel::prep
