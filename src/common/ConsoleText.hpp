// The text of a console or error line as a terminal may be given it: names
// and identifications taken from input files can hold bytes that a terminal
// obeys instead of showing (ESC starts a control sequence that may set the
// window title or clear the screen, BEL rings, CR overwrites the line).
#pragma once

#include <string>
#include <string_view>

namespace korvel {

// `text` with every byte that a terminal would take as a control written as
// the four characters \xNN (two lower-case hexadecimal digits): the C0
// controls other than the line feed that ends a line, DEL, the C1 controls
// U+0080-U+009F (each byte of their UTF-8 form), and every byte that is not
// part of a well-formed UTF-8 sequence (a lone 0x9B is CSI to an 8-bit
// terminal). Well-formed UTF-8 and a backslash are kept as they are.
std::string consoleText(std::string_view text);

}  // namespace korvel
