// The date of this machine's clock, in local time.
#pragma once

#include "platform/Clock.hpp"

namespace korvel {

class SystemClock : public Clock {
  public:
    RunDate today() override;
};

}  // namespace korvel
