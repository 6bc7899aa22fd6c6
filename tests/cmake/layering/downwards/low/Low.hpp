/*
 * Declares low(), whose value high() returns, and includes nothing itself.
 */
#pragma once

int low();
