// The processor cores this process may run on.
#pragma once

namespace korvel {

// Cores in the process's CPU affinity set (what `taskset` or a container
// allows), at least 1.
int availableCores();

}  // namespace korvel
