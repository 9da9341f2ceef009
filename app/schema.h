// The registered types as JSON, for tools that write content (tools/content/gen_gameplay.py).
#pragma once

namespace hb {

// Prints every registered type on standard output, sorted by name:
//   {"types": [{"name": "Door", "kind": "behaviour", "bases": [], "fields": ["openAngle"],
//               "methods": [{"name": "Open", "arg": "none"}]}, ...]}
// kind is "behaviour" (a component) or "record" (a data record held in a field); arg is none,
// int, float, bool or string. Returns the process exit code.
int printSchema();

} // namespace hb
