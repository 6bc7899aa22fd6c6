#include "high/High.hpp"
#include "Missing.hpp"
#include "other/Thing.hpp"
