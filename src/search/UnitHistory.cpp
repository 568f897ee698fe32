// Move-ordering statistics and the search stack (placeholder until the search lands).

#include "search/UnitHistory.h"

#include <cstring>

SearchStackEntry SearchStackStorage[SearchStackHigh - SearchStackLow + 1];

void InitHistoryTables() {}

void ClearHistory() { std::memset(SearchStackStorage, 0, sizeof(SearchStackStorage)); }
