/*
 * Declares low(), whose definition in Climbs.cpp returns high()'s value.
 */
#pragma once

int low();
