/*
 * Declares high(), which low() calls in low/Climbs.cpp.
 */
#pragma once

int high();
