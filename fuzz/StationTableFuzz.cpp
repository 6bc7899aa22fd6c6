// Fuzz target: korvel-prep's station table on an arbitrary CSV file: the
// RFC 4180 reader (parseCsv), then the table of stations (readStationTable).
//
// Checks: the reader gives records that begin on rising lines within the
// text, none of them empty, or a fault on a line within the text; the
// records written back as CSV (every field quoted, CR LF ends) read as the
// same fields. A table that reads has stations with ids that are unique,
// not empty, at most 80 characters, without control characters or blanks
// at their ends, finite numbers, longitudes in -180..180 and latitudes in
// -90..90 for lon/lat tables, and positive radii, on rising lines; a table
// that does not read says why, on a line within the text.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "FuzzCheck.hpp"
#include "common/CsvTable.hpp"
#include "prep/StationTable.hpp"

namespace {

using korvel::CsvError;
using korvel::CsvRecord;
using korvel::prep::StationRow;
using korvel::prep::StationTable;
using korvel::prep::TableError;

// The lines of the text, counted as the reader counts them: one more per LF.
// Lines end with LF (or CR LF), or with CR alone in a text without any LF.
int lineCount(std::string_view text) {
    const char end = text.find('\n') == std::string_view::npos ? '\r' : '\n';
    return 1 + static_cast<int>(std::count(text.begin(), text.end(), end));
}

// The records as CSV again: every field in quotes, its quotes doubled.
std::string writtenBack(const std::vector<CsvRecord>& records) {
    std::string text;
    for (const CsvRecord& record : records) {
        for (std::size_t k = 0; k < record.fields.size(); ++k) {
            if (k > 0)
                text += ',';
            text += '"';
            for (char c : record.fields[k]) {
                if (c == '"')
                    text += '"';
                text += c;
            }
            text += '"';
        }
        text += "\r\n";
    }
    return text;
}

void checkRecords(std::string_view text) {
    const auto parsed = korvel::parseCsv(text);
    if (const auto* error = std::get_if<CsvError>(&parsed)) {
        FUZZ_CHECK(error->line >= 1 && error->line <= lineCount(text));
        FUZZ_CHECK(!error->message.empty());
        return;
    }
    const auto& records = std::get<std::vector<CsvRecord>>(parsed);
    int previous = 0;
    for (const CsvRecord& record : records) {
        FUZZ_CHECK(record.line > previous && record.line <= lineCount(text));
        previous = record.line;
        FUZZ_CHECK(!record.fields.empty());
        FUZZ_CHECK(!(record.fields.size() == 1 && record.fields[0].empty()));
    }
    const auto again = korvel::parseCsv(writtenBack(records));
    FUZZ_CHECK(std::holds_alternative<std::vector<CsvRecord>>(again));
    const auto& reread = std::get<std::vector<CsvRecord>>(again);
    FUZZ_CHECK(reread.size() == records.size());
    for (std::size_t r = 0; r < records.size(); ++r)
        FUZZ_CHECK(reread[r].fields == records[r].fields);
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

void checkRow(const StationRow& row, bool geographic) {
    FUZZ_CHECK(!row.id.empty() && row.id.size() <= korvel::prep::MAX_STATION_ID_LENGTH);
    FUZZ_CHECK(!isBlank(row.id.front()) && !isBlank(row.id.back()));
    FUZZ_CHECK(std::none_of(row.id.begin(), row.id.end(),
                            [](unsigned char c) { return c < 0x20 || c == 0x7F; }));
    FUZZ_CHECK(std::isfinite(row.first) && std::isfinite(row.second));
    if (geographic) {
        FUZZ_CHECK(row.first >= -180.0 && row.first <= 180.0);
        FUZZ_CHECK(row.second >= -90.0 && row.second <= 90.0);
    }
    if (row.elevation)
        FUZZ_CHECK(std::isfinite(*row.elevation));
    if (row.radiusKm)
        FUZZ_CHECK(std::isfinite(*row.radiusKm) && *row.radiusKm > 0.0);
}

void checkTable(std::string_view text) {
    const auto read = korvel::prep::readStationTable(text);
    if (const auto* error = std::get_if<TableError>(&read)) {
        FUZZ_CHECK(error->line >= 0 && error->line <= lineCount(text));
        FUZZ_CHECK(!error->message.empty());
        return;
    }
    const StationTable& table = std::get<StationTable>(read);
    FUZZ_CHECK(!table.rows.empty());
    const bool geographic = table.columns == korvel::prep::PositionColumns::Geographic;
    std::set<std::string> ids;
    int previous = 0;
    for (const StationRow& row : table.rows) {
        checkRow(row, geographic);
        // Every row keeps a cell for each of the table's own columns.
        FUZZ_CHECK(row.own.size() == table.ownColumns.size());
        FUZZ_CHECK(ids.insert(row.id).second);
        FUZZ_CHECK(row.line > previous && row.line <= lineCount(text));
        previous = row.line;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    checkRecords(text);
    checkTable(text);
    return 0;
}
