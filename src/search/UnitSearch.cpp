// Search (placeholder until the search lands).

#include "search/UnitSearch.h"

Move bestMove = 0;

void InitSearchTables() {}

void StartSearch() {}
