// Online tablebase probe (not connected yet: the search always runs).

#include "frontend/Tablebase.h"

bool ProbeTablebaseAtRoot() { return false; }
