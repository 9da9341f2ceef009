// fuzz_ad_config: any bytes as the body of the fetched ad configuration document, through the
// step the boot fetch takes after its HTTP GET (fillFromAdConfigDocument).
// Properties:
// - an empty body gives the defaults, as the boot fetch promises;
// - a document that is not a JSON object leaves the record exactly as it was;
// - an object writes every field whatever the record held before, only from its text members
//   (the same document cut down to those members fills the same), and filling twice changes
//   nothing more than filling once.
#include "support/check.h"

#include "ads/server_integration_manager.h"

#include "core/monetization_data.h"

#include "engine/json/json.h"
#include "engine/log/log.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// A record unlike the defaults in every field kind, so "unchanged" and "defaults" differ.
MonetizationData configuredRecord() {
    MonetizationData d;
    d.isTesting = true;
    d.PInt1 = 0;
    d.PRew4 = 3;
    d.PBBanner3 = 1;
    d.LevelCompleteInt = false;
    d.AppOpen = false;
    d.OtherSceneBB = false;
    return d;
}

MonetizationData filled(std::string_view body, MonetizationData record) {
    fillFromAdConfigDocument(body, "fuzz", record);
    return record;
}

// The object with every member that is not text left out, as text again.
std::string textMembersOnly(const hb::Json& doc) {
    hb::Json kept = hb::Json::object();
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it->is_string()) kept[it.key()] = *it;
    return kept.dump();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    hb::setLogToStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    const MonetizationData before = configuredRecord();
    const MonetizationData once = filled(body, before);

    if (body.empty()) {
        HB_FUZZ_CHECK(once == MonetizationData{});
        return 0;
    }
    const hb::JsonParse parsed = hb::parseJson(body);
    if (!parsed.ok() || !parsed.value->is_object()) {
        HB_FUZZ_CHECK(once == before, body);
        return 0;
    }
    HB_FUZZ_CHECK(filled(body, MonetizationData{}) == once, body);
    HB_FUZZ_CHECK(filled(body, once) == once, body);
    const std::string cut = textMembersOnly(*parsed.value);
    HB_FUZZ_CHECK(filled(cut, before) == once, body, cut);
    return 0;
}
