#include "common/CsvTable.hpp"

#include "common/ByteOrderMark.hpp"

namespace korvel {

namespace {

// Whether a line end begins at i: LF, CR LF, or in a text whose lines end
// with CR alone (crLineEnds) a CR.
bool isRecordEnd(std::string_view text, std::size_t i, bool crLineEnds) {
    return text[i] == '\n' ||
           (text[i] == '\r' && (crLineEnds || (i + 1 < text.size() && text[i + 1] == '\n')));
}

// Moves i past the line end at i and counts the line.
void skipRecordEnd(std::string_view text, std::size_t& i, int& line) {
    i += text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
    ++line;
}

bool isEmptyRecord(const CsvRecord& record) {
    return record.fields.size() == 1 && record.fields[0].empty();
}

}  // namespace

std::variant<std::vector<CsvRecord>, CsvError> parseCsv(std::string_view text) {
    // Spreadsheet programs may write a byte order mark first.
    text = withoutByteOrderMark(text);
    // Older spreadsheet programs end lines with CR alone: a text with CRs and
    // no LF at all is read so. Elsewhere a lone CR is a character of its field.
    const bool crLineEnds =
        text.find('\n') == std::string_view::npos && text.find('\r') != std::string_view::npos;
    std::vector<CsvRecord> records;
    std::size_t i = 0;
    int line = 1;
    while (i < text.size()) {
        CsvRecord record;
        record.line = line;
        // One field per pass; the record ends at a line end outside quotes or at
        // the end of the text.
        for (;;) {
            std::string field;
            if (i < text.size() && text[i] == '"') {
                const int openedOn = line;
                ++i;
                for (;;) {
                    if (i >= text.size()) {
                        return CsvError{openedOn, "a quoted field is never closed"};
                    }
                    if (text[i] == '"') {
                        if (i + 1 < text.size() && text[i + 1] == '"') {
                            field += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    if (text[i] == (crLineEnds ? '\r' : '\n')) {
                        ++line;
                    }
                    field += text[i++];
                }
                if (i < text.size() && text[i] != ',' && !isRecordEnd(text, i, crLineEnds)) {
                    return CsvError{line, "a character follows the closing quote of a field"};
                }
            } else {
                while (i < text.size() && text[i] != ',' && !isRecordEnd(text, i, crLineEnds)) {
                    if (text[i] == '"') {
                        return CsvError{line,
                                        "a quote inside a field that is not enclosed in quotes"};
                    }
                    field += text[i++];
                }
            }
            record.fields.push_back(std::move(field));
            if (i < text.size() && text[i] == ',') {
                ++i;
                continue;
            }
            if (i < text.size()) {
                skipRecordEnd(text, i, line);
            }
            break;
        }
        if (!isEmptyRecord(record)) {
            records.push_back(std::move(record));
        }
    }
    return records;
}

std::string csvField(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(text);
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

}  // namespace korvel
