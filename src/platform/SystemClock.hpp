// The date of this machine's clock, in local time.
#pragma once

#include "Clock.hpp"

namespace korvel {

class SystemClock : public Clock {
  public:
    RunDate today() override;
};

}  // namespace korvel
