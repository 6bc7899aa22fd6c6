/*
 * Rewrites one terminal line as a step advances; shownPercent_ carries the state between begin,
 * count and end, with -1 for nothing shown yet.
 */
#include "prep/ProgressLine.hpp"

#include <ostream>

#include "prep/ConsoleTextStream.hpp"

namespace korvel::prep {

void ProgressLine::begin(std::string label) {
    label_ = std::move(label);
    shownPercent_ = -1;
}

void ProgressLine::count(long long done, long long total) {
    if (!terminal_ || total <= 0)
        return;
    // Multiplied before dividing, as done / total alone would stay 0 until the end: 199 of 1000
    // gives 19.
    const int percent = static_cast<int>(done * 100 / total);
    if (percent == shownPercent_)
        return;
    shownPercent_ = percent;
    // The carriage return is the line's own: it passes an escaping stream.
    writeControl(out_, '\r');
    out_ << label_ << ": " << done << " of " << total << " (" << percent << " %)" << std::flush;
}

void ProgressLine::end() {
    // A step that never showed a count gets no empty line.
    if (terminal_ && shownPercent_ >= 0)
        out_ << '\n' << std::flush;
    shownPercent_ = -1;
}

}  // namespace korvel::prep
