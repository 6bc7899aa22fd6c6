// The start-up banner.
#pragma once

#include "common/ConsoleSink.hpp"

namespace korvel {

// Writes the banner, ending with the prompt that waits for RETURN.
void writeBanner(ConsoleSink& console);

}  // namespace korvel
