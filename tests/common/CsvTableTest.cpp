/*
 * Runs parseCsv over tables of small CSV texts and checks both alternatives of its result.
 * Well-formed texts must give records with their unquoted fields and line numbers, faulty ones a
 * CsvError with a line and a message. Each case carries a name, which the failure messages print.
 */
#include "common/CsvTable.hpp"

#include <gtest/gtest.h>

namespace korvel {
namespace {

using Records = std::vector<std::vector<std::string>>;

struct CsvCase {
    const char* name;
    std::string text;
    Records fields;
    std::vector<int> lines;
};

TEST(CsvTable, ReadsTheQuotingOfRfc4180) {
    const std::vector<CsvCase> cases = {
        {"plain", "id,lon\nA,1\n", {{"id", "lon"}, {"A", "1"}}, {1, 2}},
        {"crlf line ends", "id,lon\r\nA,1\r\n", {{"id", "lon"}, {"A", "1"}}, {1, 2}},
        {"no final line end", "id\nA", {{"id"}, {"A"}}, {1, 2}},
        {"comma in quotes", "id\n\"A, hill\"\n", {{"id"}, {"A, hill"}}, {1, 2}},
        {"doubled quote", "id\n\"the \"\"old\"\" one\"\n", {{"id"}, {"the \"old\" one"}}, {1, 2}},
        {"line end in quotes counts lines",
         "id,z\n\"two\nlines\",5\nB,6\n",
         {{"id", "z"}, {"two\nlines", "5"}, {"B", "6"}},
         {1, 2, 4}},
        {"empty fields", "a,b,c\n,,\n", {{"a", "b", "c"}, {"", "", ""}}, {1, 2}},
        {"empty quoted field", "a,b\n\"\",x\n", {{"a", "b"}, {"", "x"}}, {1, 2}},
        {"empty lines skipped", "a\n\n1\n\n", {{"a"}, {"1"}}, {1, 3}},
        {"byte order mark", "\xEF\xBB\xBFid\nA\n", {{"id"}, {"A"}}, {1, 2}},
        {"lone carriage return kept", "a\nx\ry\n", {{"a"}, {"x\ry"}}, {1, 2}},
        // Regression: CR-only line ends were read as one line, reported as a missing column.
        {"cr-only line ends", "id,x\rA,1\rB,2\r", {{"id", "x"}, {"A", "1"}, {"B", "2"}}, {1, 2, 3}},
        {"cr-only line ends, quoted line end and no final end",
         "id,z\r\"two\rlines\",5\rB,6",
         {{"id", "z"}, {"two\rlines", "5"}, {"B", "6"}},
         {1, 2, 4}},
    };
    for (const CsvCase& c : cases) {
        const auto result = parseCsv(c.text);
        // Fatal, because std::get throws when the variant holds the other alternative.
        ASSERT_TRUE(std::holds_alternative<std::vector<CsvRecord>>(result)) << c.name;
        const auto& records = std::get<std::vector<CsvRecord>>(result);
        // Fatal as well: the loop below indexes the expected fields and lines by the parsed
        // records' count.
        ASSERT_EQ(records.size(), c.fields.size()) << c.name;
        for (std::size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].fields, c.fields[i]) << c.name << " record " << i;
            EXPECT_EQ(records[i].line, c.lines[i]) << c.name << " record " << i;
        }
    }
}

TEST(CsvTable, NamesTheLineOfAQuotingFault) {
    const struct {
        const char* name;
        std::string text;
        int line;
        std::string message;
    } cases[] = {
        {"unclosed quote", "id\nA\n\"B,1\n\n", 3, "a quoted field is never closed"},
        {"text after closing quote", "id\n\"A\"x\n", 2,
         "a character follows the closing quote of a field"},
        {"quote inside bare field", "id\nA\"B\n", 2,
         "a quote inside a field that is not enclosed in quotes"},
    };
    for (const auto& c : cases) {
        const auto result = parseCsv(c.text);
        ASSERT_TRUE(std::holds_alternative<CsvError>(result)) << c.name;
        EXPECT_EQ(std::get<CsvError>(result).line, c.line) << c.name;
        EXPECT_EQ(std::get<CsvError>(result).message, c.message) << c.name;
    }
}

}  // namespace
}  // namespace korvel
