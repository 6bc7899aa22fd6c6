// The system date.
#pragma once

#include "common/RunContext.hpp"

namespace korvel {

class Clock {
  public:
    virtual ~Clock() = default;
    virtual RunDate today() = 0;
};

}  // namespace korvel
