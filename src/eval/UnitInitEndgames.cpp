// KPK bitbase (placeholder until the bitbase lands).

#include "eval/UnitInitEndgames.h"

void BuildKpkBitbase() {}

int ProbeKpk(int, int, int, int) { return 0; }
