// scene/data_asset: shared data records loaded from content, one instance per file for the run.
// A behaviour field `std::shared_ptr<GameData> Gdata;` set in content as "Gdata": "data/game_data.json"
// refers to the same GameData as every other field naming that file, so a change made by one
// screen is seen by all. Given an object of field values instead of a path, the field writes
// those values into the record it already holds. The file holds the record's field values as a JSON object; T
// must be a registered type (HB_TYPE) with a default constructor.
#pragma once

#include "engine/scene/field_codec.h"
#include "engine/scene/registry.h"

#include <memory>
#include <string>

namespace hb {

// The shared instance for PATH (loaded on first use); null with ERROR when the file is bad.
std::shared_ptr<void> loadDataAsset(const std::string& path, const TypeInfo& type, std::string& error);
// Path the instance was loaded from ("" when not a data asset).
std::string dataAssetPath(const void* instance);
// Every registered field of a record as a JSON object.
Json recordToJson(const void* instance, const TypeInfo& type);
// Sets the fields J names on INSTANCE; false with CX.error at the first that fails.
bool readRecordFields(const Json& j, void* instance, const TypeInfo& type, FieldContext& cx);
// Forget every loaded record (tests start from the content values again).
void clearDataAssets();

template <class T>
std::shared_ptr<T> dataAsset(const std::string& path) {
    std::string err;
    const TypeInfo* ti = TypeRegistry::get().find<T>();
    if (!ti) return nullptr;
    return std::static_pointer_cast<T>(loadDataAsset(path, *ti, err));
}

template <class T>
struct FieldCodec<std::shared_ptr<T>> {
    static bool read(const Json& j, std::shared_ptr<T>& out, FieldContext& cx) {
        if (j.is_null()) {
            out.reset();
            return true;
        }
        const TypeInfo* ti = TypeRegistry::get().find<T>();
        if (!ti) {
            cx.error = "the record type is not registered";
            return false;
        }
        // An object of field values writes into the record already held, which stays the one
        // every holder shares (scenarios: "set @GameManager Gdata.Coins 300").
        if (j.is_object() && out) return readRecordFields(j, out.get(), *ti, cx);
        if (!j.is_string()) {
            cx.error = "expected the content path of a data record";
            return false;
        }
        std::string err;
        auto p = loadDataAsset(j.get<std::string>(), *ti, err);
        if (!p) {
            cx.error = err;
            return false;
        }
        out = std::static_pointer_cast<T>(p);
        return true;
    }
    // Dumps show the record's values, so scenarios can read "Gdata.Coins".
    static Json write(const std::shared_ptr<T>& p) {
        const TypeInfo* ti = p ? TypeRegistry::get().find<T>() : nullptr;
        return ti ? recordToJson(p.get(), *ti) : Json(nullptr);
    }
};

} // namespace hb
