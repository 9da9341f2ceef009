/*
 * Turns the type registry into one JSON document on standard output. printSchema sorts the
 * registered types and passes each to describe, which lists its fields and methods and has argName
 * spell out the argument kinds.
 */
#include "schema.h"

#include "engine/scene/registry.h"

#include <algorithm>
#include <cstdio>

namespace hb {
namespace {

const char* argName(ArgKind k) {
    switch (k) {
    case ArgKind::None:
        return "none";
    case ArgKind::Int:
        return "int";
    case ArgKind::Float:
        return "float";
    case ArgKind::Bool:
        return "bool";
    case ArgKind::String:
        return "string";
    }
    // Reached only by a value with no case above; a new ArgKind without one would be reported as
    // none.
    return "none";
}

Json describe(const TypeInfo& t) {
    // Started as an array so that a type without fields gives an empty list.
    Json fields = Json::array();
    for (const FieldInfo& f : t.fields)
        fields.push_back(f.name);
    Json methods = Json::array();
    for (const MethodInfo& m : t.methods)
        methods.push_back({{"name", m.name}, {"arg", argName(m.arg)}});
    return {{"name", t.name},
            {"kind", t.isBehaviour ? "behaviour" : "record"},
            {"bases", t.bases},
            {"fields", std::move(fields)},
            {"methods", std::move(methods)}};
}

} // namespace

int printSchema() {
    std::vector<const TypeInfo*> types = TypeRegistry::get().all();
    std::sort(types.begin(), types.end(),
              [](const TypeInfo* a, const TypeInfo* b) { return a->name < b->name; });
    Json list = Json::array();
    for (const TypeInfo* t : types)
        list.push_back(describe(*t));
    const std::string text = Json{{"types", std::move(list)}}.dump(1);
    std::printf("%s\n", text.c_str());
    // Output is buffered, so a failed write may show only at the flush; it becomes exit code 1.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace hb
