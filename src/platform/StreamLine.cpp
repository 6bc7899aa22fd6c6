/*
 * Reads a C stream one character at a time until a line feed or EOF.
 */
#include "platform/StreamLine.hpp"

#include "common/StringLineSource.hpp"

namespace korvel {

StreamLine readStreamLine(std::FILE* stream, std::string& line) {
    line.clear();
    StreamLine read;
    int c = 0;
    while ((c = std::getc(stream)) != EOF) {
        read.any = true;
        if (c == '\n')
            break;
        line.push_back(static_cast<char>(c));
    }
    // getc returns EOF for an error too; ferror tells the two apart.
    read.error = std::ferror(stream) != 0;
    stripCarriageReturn(line);
    return read;
}

}  // namespace korvel
