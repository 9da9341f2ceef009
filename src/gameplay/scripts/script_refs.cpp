/*
 * Gathers the names of unset references into one log line, so a script with several gaps warns
 * once.
 */
#include "gameplay/scripts/script_refs.h"

#include "engine/log/log.h"
#include "engine/scene/object.h"
#include "engine/scene/registry.h"

#include <string>

namespace gameplay {

bool warnUnsetRefs(const hb::Behaviour& script, std::initializer_list<RefCheck> refs) {
    std::string missing;
    // The separator goes in only before later names: two unset fields give "Cheese,
    // MouseTrapDropZone".
    for (const auto& [name, set] : refs)
        if (!set) missing += (missing.empty() ? "" : ", ") + std::string(name);
    if (missing.empty()) return true;
    hb::logWarning("{} on '{}': {} not set; that part of the level does nothing",
                   script.typeInfo() ? script.typeInfo()->name : "level script", script.object().path(),
                   missing);
    return false;
}

} // namespace gameplay
