/*
 * Decides whether hooks are reported and prints each name once per engine, using the set kept
 * there.
 */
#include "devtools/not_built.h"

#include <cstdio>
#include <cstdlib>

#include "engine.h"

namespace qarn {

bool notBuiltLogWanted() {
    if (const char* v = std::getenv("QARN_LOG_NOT_BUILT")) return *v && std::string_view(v) != "0";
#ifdef NDEBUG
    return false;
#else
    return true;
#endif
}

void noteNotBuilt(Engine& e, std::string_view name) {
    NotBuiltLog& log = e.notBuilt;
    if (!log.on || log.reported.find(name) != log.reported.end()) return;
    log.reported.emplace(name);
    // The precision is needed because a string_view need not end in a zero byte.
    std::fprintf(stderr, "qarn: not built yet: %.*s\n", static_cast<int>(name.size()), name.data());
}

} // namespace qarn
