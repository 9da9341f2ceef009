// fuzz_json: any bytes through the JSON helpers every outside document goes through.
// Properties: what parses dumps to text that parses again to the same value; a typed reader
// that says no leaves its output alone.
#include "support/check.h"

#include "engine/json/json.h"
#include "engine/log/log.h"

#include <cstddef>
#include <cstdint>

namespace {

// Every reader on every member of OBJ; a false answer must keep the sentinel.
void readEveryMember(const hb::Json& obj) {
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        const std::string& key = it.key();
        int32_t i = -7;
        if (!hb::readInt(obj, key, i)) HB_FUZZ_CHECK(i == -7, key);
        float f = -7.0f;
        if (!hb::readFloat(obj, key, f)) HB_FUZZ_CHECK(f == -7.0f, key);
        bool b = true;
        if (!hb::readBool(obj, key, b)) HB_FUZZ_CHECK(b, key);
        std::string s = "keep";
        if (!hb::readString(obj, key, s)) HB_FUZZ_CHECK(s == "keep", key);
        std::vector<int32_t> il{-7};
        if (!hb::readIntList(obj, key, il)) HB_FUZZ_CHECK(il == std::vector<int32_t>{-7}, key);
        std::vector<bool> bl{true};
        if (!hb::readBoolList(obj, key, bl)) HB_FUZZ_CHECK(bl == std::vector<bool>{true}, key);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    hb::setLogToStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    hb::JsonParse p = hb::parseJson(text);
    if (!p.ok()) {
        HB_FUZZ_CHECK(!p.error.empty(), "a refused document needs a reason");
        return 0;
    }
    const std::string once = hb::dumpCompact(*p.value);
    hb::JsonParse again = hb::parseJson(once);
    HB_FUZZ_CHECK(again.ok(), once, again.error);
    HB_FUZZ_CHECK(*again.value == *p.value, once, hb::dumpCompact(*again.value));
    if (p.value->is_object()) readEveryMember(*p.value);
    // Readers on a non-object are always false.
    int32_t i = -7;
    if (!p.value->is_object()) HB_FUZZ_CHECK(!hb::readInt(*p.value, "x", i) && i == -7);
    return 0;
}
