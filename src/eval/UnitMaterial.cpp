// Material table (neutral placeholder until the material evaluation lands).

#include "eval/UnitMaterial.h"

#include <vector>

#include "frontend/Startup.h"

// Hands out material entries with neutral values and a computed phase; InitMaterialHash must run
// first, as probes go through the pointer it sets.
MaterialHashEntry* MaterialHash = nullptr;

namespace {
std::vector<MaterialHashEntry> materialTable;
}

void InitMaterialHash() {
    materialTable.assign(size_t(MaterialHashEntries), MaterialHashEntry{});
    MaterialHash = materialTable.data();
}

MaterialHashEntry& ProbeMaterial() {
    MaterialHashEntry& e = MaterialHash[Position.materialKey & uint64_t(MaterialHashEntries - 1)];
    const PositionRecord& p = Position;
    // A full set gives 8 + 4 * 3 + 2 * 6 = 32; promotions could exceed that, hence the cap.
    int phase = PopCount(p.pieces[Knight] | p.pieces[Bishop]) + 3 * PopCount(p.pieces[Rook]) +
                6 * PopCount(p.pieces[Queen]);
    e = MaterialHashEntry{p.materialKey, 0, 0, {64, 64}, 0, 0, uint8_t(Min(32, phase))};
    return e;
}
