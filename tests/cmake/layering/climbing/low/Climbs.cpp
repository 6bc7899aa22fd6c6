/*
 * Defines low() through high(), so low/ depends on high/ here.
 */
#include "low/Low.hpp"

#include "high/High.hpp"

int low() { return high(); }
