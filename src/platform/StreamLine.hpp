// One line of a C stream, as the console and the program's files are read.
#pragma once

#include <cstdio>
#include <string>

namespace korvel {

struct StreamLine {
    bool any = false;    // a character was read (a line, possibly empty, exists)
    bool error = false;  // the stream reported an input error
};

// Reads up to and including the next LF into `line`, without the LF and
// without one CR before it (CR LF line ends); an unfinished last line is a
// line.
StreamLine readStreamLine(std::FILE* stream, std::string& line);

}  // namespace korvel
