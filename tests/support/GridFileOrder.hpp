// The points of a station's grid in the order of the station record's grid
// lines, unrotated, in km east and north of the station with the grid's
// corner at (-2.75, 2.75): outer rows J = 1..12 north to south, columns
// I = 1..12 west to east, 0.5 km apart; for grid type 2, outer rows 5 to 8
// carry, after their columns 1 to 4, their four inner rows of 16 points at
// the centres of the 0.125 km sub-cells, then columns 9 to 12. The one
// statement of that order for the tests and the test programs.
#pragma once

#include <vector>

namespace korvel::test {

struct GridEntry {
    double x = 0.0;  // km east of the station
    double y = 0.0;  // km north of the station
    int column = 0;  // outer column I (1-12), or 0 for an inner point
    int row = 0;     // outer row J (1-12)
    int innerM = 0;  // inner point: column M (1-16) of its inner row
    int innerK = 0;  // inner point: its inner row K (1-4) within outer row J
    bool isInner() const { return column == 0; }
};

// The 144 (type 1) or 384 (type 2) grid points in file order.
inline std::vector<GridEntry> gridFileOrder(int gridType) {
    std::vector<GridEntry> out;
    auto outer = [&](int i, int j) {
        out.push_back({-2.75 + 0.5 * (i - 1), 2.75 - 0.5 * (j - 1), i, j, 0, 0});
    };
    for (int j = 1; j <= 12; ++j) {
        if (gridType == 1 || j < 5 || j > 8) {
            for (int i = 1; i <= 12; ++i)
                outer(i, j);
            continue;
        }
        for (int i = 1; i <= 4; ++i)
            outer(i, j);
        // Outer row J covers y from 3.0 - 0.5 J to 3.0 - 0.5 (J - 1).
        const double rowTop = 3.0 - 0.5 * (j - 1);
        for (int k = 1; k <= 4; ++k) {
            for (int m = 1; m <= 16; ++m)
                out.push_back({-1.0 + 0.125 * (m - 0.5), rowTop - 0.125 * (k - 0.5), 0, j, m, k});
        }
        for (int i = 9; i <= 12; ++i)
            outer(i, j);
    }
    return out;
}

}  // namespace korvel::test
