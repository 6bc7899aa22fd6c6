/*
 * Defines low() as a constant, without including anything from high/.
 */
#include "low/Low.hpp"

#include <vector>

int low() { return 1; }
