/*
 * Loads JSON content files into typed records and keeps one shared instance for each path, so
 * later loads of that path get the same object. A static cache maps path to instance and instance
 * back to path; loading fills both maps together and clearing empties both. Values go in and out
 * through the read and write functions of the type's registered fields.
 */
#include "engine/scene/data_asset.h"

#include "engine/content/content.h"
#include "engine/json/json.h"

#include <unordered_map>

namespace hb {
namespace {
struct Cache {
    std::unordered_map<std::string, std::shared_ptr<void>> byPath;
    std::unordered_map<const void*, std::string> pathOf;
};
Cache& cache() {
    static Cache c;
    return c;
}
} // namespace

std::shared_ptr<void> loadDataAsset(const std::string& path, const TypeInfo& type, std::string& error) {
    Cache& c = cache();
    if (auto it = c.byPath.find(path); it != c.byPath.end()) return it->second;
    if (!type.createData) {
        error = "'" + type.name + "' is not a data record type";
        return nullptr;
    }
    auto text = readContentFile(path, &error);
    if (!text) return nullptr;
    JsonParse doc = parseJson(*text);
    if (!doc.ok() || !doc.value->is_object()) {
        error = path + ": expected a JSON object of field values" + (doc.ok() ? "" : " (" + doc.error + ")");
        return nullptr;
    }
    std::shared_ptr<void> inst = type.createData();
    FieldContext cx;
    if (!readRecordFields(*doc.value, inst.get(), type, cx)) {
        error = path + ": " + cx.error;
        return nullptr;
    }
    // Cached only after the fields were read without error, so a failed file leaves no entry and
    // the next call reads it again.
    c.byPath[path] = inst;
    c.pathOf[inst.get()] = path;
    return inst;
}

bool readRecordFields(const Json& j, void* instance, const TypeInfo& type, FieldContext& cx) {
    for (auto& [k, v] : j.items()) {
        const FieldInfo* f = type.field(k);
        if (!f) {
            cx.error = "record '" + type.name + "' has no field '" + k + "'";
            return false;
        }
        // Fields read before the failing one keep their new values. Each level puts its record and
        // field name in front of the inner error.
        if (!f->read(instance, v, cx)) {
            cx.error = "record '" + type.name + "' field '" + k + "': " + cx.error;
            return false;
        }
    }
    return true;
}

std::string dataAssetPath(const void* instance) {
    auto it = cache().pathOf.find(instance);
    return it == cache().pathOf.end() ? std::string() : it->second;
}

void clearDataAssets() {
    cache().byPath.clear();
    cache().pathOf.clear();
}

Json recordToJson(const void* instance, const TypeInfo& type) {
    Json out = Json::object();
    for (auto& f : type.fields)
        out[f.name] = f.write(instance);
    return out;
}

} // namespace hb
