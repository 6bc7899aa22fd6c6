#include "High.hpp"
#include "high/High.hpp"
  #  include "low/Low.hpp"
// #include "../low/Low.hpp" in a comment is no include

int high() { return low(); }
