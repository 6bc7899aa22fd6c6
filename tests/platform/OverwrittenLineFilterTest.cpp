#include "platform/OverwrittenLineFilter.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace korvel {
namespace {

// What an 80-column terminal shows: each cell holds its character and the
// display attribute it was written with (the last ESC [ ... m sequence).
class Screen {
  public:
    void feed(std::string_view bytes) {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const char c = bytes[i];
            if (c == '\x1b') {
                const std::size_t end = bytes.find('m', i);
                attribute_ = std::string(bytes.substr(i, end - i + 1));
                i = end;
            } else if (c == '\r') {
                column_ = 0;
            } else if (c == '\n') {
                ++row_;
            } else {
                if (column_ == COLUMNS) {  // the line wraps
                    column_ = 0;
                    ++row_;
                }
                if (cells_.size() <= row_)
                    cells_.resize(row_ + 1, std::vector<Cell>(COLUMNS));
                cells_[row_][column_++] = {c, attribute_};
            }
        }
    }
    bool operator==(const Screen& other) const {
        return cells_ == other.cells_ && row_ == other.row_ && column_ == other.column_ &&
               attribute_ == other.attribute_;
    }

  private:
    static constexpr std::size_t COLUMNS = 80;
    struct Cell {
        char c = ' ';
        std::string attribute;
        bool operator==(const Cell&) const = default;
    };
    std::vector<std::vector<Cell>> cells_;
    std::size_t row_ = 0;
    std::size_t column_ = 0;
    std::string attribute_;
};

std::string filtered(const std::vector<std::string>& writes) {
    OverwrittenLineFilter filter;
    std::string out;
    for (const std::string& w : writes)
        filter.write(w, out);
    filter.release(out);
    return out;
}

TEST(OverwrittenLineFilter, ProgressCountedInPlaceSendsOnlyWhatIsSeen) {
    std::vector<std::string> writes = {"\r\nREADING ELEVATIONS"};
    for (int i = 100; i <= 300000; i += 100)
        writes.push_back("\r" + std::string(" RECORDS READ: ") + std::to_string(i) + "     ");
    writes.push_back("\r\nDONE");
    const std::string seen = "\r\nREADING ELEVATIONS\r RECORDS READ: 300000     \r\nDONE";
    EXPECT_EQ(filtered(writes), seen);
    // The same lines in one write (a station's output shown at once).
    std::string all;
    for (const std::string& w : writes)
        all += w;
    EXPECT_EQ(filtered({all}), seen);
}

TEST(OverwrittenLineFilter, KeepsWhatALaterLineDoesNotCover) {
    // A shorter line leaves the end of the longer one visible; a line with a
    // display attribute, a line end and a wrapping line are sent as they come.
    const std::string longLine = "\r" + std::string(90, 'w');
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"\rABCDEF", "\rXY"}, "\rABCDEF\rXY"},
        {{"\rABC", "\r\x1b[5mBLINK", "\rDEF"}, "\rABC\r\x1b[5mBLINK\rDEF"},
        {{"\rABC", "\r\nNEXT", "\rDEF"}, "\rABC\r\nNEXT\rDEF"},
        {{longLine, "\r" + std::string(90, 'v')}, longLine + "\r" + std::string(90, 'v')},
        {{"\rABC", "\rDEF", "\rGHI"}, "\rGHI"},
    };
    for (const auto& [writes, expected] : cases)
        EXPECT_EQ(filtered(writes), expected);
}

TEST(OverwrittenLineFilter, TheScreenEndsAsIfEveryLineWereSent) {
    // Random mixtures of progress lines of every length, lines that wrap,
    // attributes, line ends and ordinary lines; the screen is compared after
    // every release, as a terminal may show the output at any of them.
    const std::vector<std::string> pool = {
        "\r+ CALCULATING ATTRACTION OF PRISM   50 OF 5801      ",
        "\r+ CALCULATING ATTRACTION OF PRISM  100 OF 5801      ",
        "\rSHORT",
        "\r",
        "\r" + std::string(79, 'a'),
        "\r" + std::string(85, 'b'),
        "\r\x1b[5m   WORKING on terrain correction computation             ",
        "\r\x1b[0m" + std::string(57, ' '),
        "\r\n NUMBER OF ELEVATIONS KEPT: 2900",
        "\r\n",
        "plain text",
    };
    std::mt19937 random(5);
    std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
    std::bernoulli_distribution releaseNow(0.1);
    for (int trial = 0; trial < 200; ++trial) {
        OverwrittenLineFilter filter;
        Screen direct;
        Screen throughFilter;
        for (int i = 0; i < 60; ++i) {
            // One line per write, or several together.
            std::string w = pool[pick(random)];
            for (int more = static_cast<int>(random() % 6); more > 3; --more)
                w += pool[pick(random)];
            direct.feed(w);
            std::string out;
            filter.write(w, out);
            const bool released = releaseNow(random) || i == 59;
            if (released)
                filter.release(out);
            throughFilter.feed(out);
            if (released) {
                ASSERT_TRUE(direct == throughFilter) << "trial " << trial << ", write " << i;
            }
        }
    }
}

}  // namespace
}  // namespace korvel
