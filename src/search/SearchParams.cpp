// The table of the tuning build's constants.

#include "search/SearchParams.h"

namespace {

#ifdef NORVEX_TUNE
#define NORVEX_LIST_PARAM(name, value, min, max) {#name, &Param::name, min, max},
const TunableParam Params[] = {NORVEX_SEARCH_PARAMS(NORVEX_LIST_PARAM)};
#undef NORVEX_LIST_PARAM
#endif

}  // namespace

std::span<const TunableParam> TunableParams() {
#ifdef NORVEX_TUNE
    return Params;
#else
    return {};
#endif
}
