// A climb through a relative path and one in angle brackets.
#include "../high/High.hpp"
#include <high/High.hpp>
// #include "high/High.hpp"
