/*
 * Turns configuration text into MonetizationData in two steps: readAdConfig collects the
 * recognised text members, and applyAdConfig converts them and writes the record. Both steps are
 * driven by the same two tables, so a row's name is what gets looked up in the document and its
 * member pointer is where the result goes. isTesting is handled apart from the tables, as its
 * absence gives false where a switch gives true. The record is touched only in the second step, so
 * callers must check that ads holds a value before applying it.
 */
#include "ads/ad_config.h"

#include "engine/json/json.h"

namespace {

// The member pointer lets one loop write any int field of a record. The name is only a view, so it
// must point at text that lives as long as the program, as the literals below do.
struct PriorityField {
    std::string_view name;
    int MonetizationData::*field;
    int defaultCode;
};

struct SwitchField {
    std::string_view name;
    bool MonetizationData::*field;
};

using M = MonetizationData;

// A field without a row is neither read nor written. Row order is also the order of
// adConfigFieldNames: isTesting, these 15, then the 26 switches, 42 in all.
constexpr PriorityField kPriorities[] = {
    {"PInt1", &M::PInt1, 1},         {"PInt2", &M::PInt2, 2},         {"PInt3", &M::PInt3, 3},
    {"PInt4", &M::PInt4, 0},         {"PBanner1", &M::PBanner1, 1},   {"PBanner2", &M::PBanner2, 2},
    {"PBanner3", &M::PBanner3, 3},   {"PBanner4", &M::PBanner4, 0},   {"PRew1", &M::PRew1, 1},
    {"PRew2", &M::PRew2, 2},         {"PRew3", &M::PRew3, 3},         {"PRew4", &M::PRew4, 0},
    {"PBBanner1", &M::PBBanner1, 1}, {"PBBanner2", &M::PBBanner2, 2}, {"PBBanner3", &M::PBBanner3, 3},
};

constexpr SwitchField kSwitches[] = {
    {"PlayBtnInt", &M::PlayBtnInt},
    {"LevelBtnInt", &M::LevelBtnInt},
    {"LevelCompleteInt", &M::LevelCompleteInt},
    {"LevelFailInt", &M::LevelFailInt},
    {"PauseBtnInt", &M::PauseBtnInt},
    {"HomeBtnInt", &M::HomeBtnInt},
    {"ExitBtnInt", &M::ExitBtnInt},
    {"FirstSceneB", &M::FirstSceneB},
    {"MainSceneB", &M::MainSceneB},
    {"LoadingSceneB", &M::LoadingSceneB},
    {"LevelSelectionSceneB", &M::LevelSelectionSceneB},
    {"GamePlaySceneB", &M::GamePlaySceneB},
    {"OtherSceneB", &M::OtherSceneB},
    {"RewardedVideo", &M::RewardedVideo},
    {"AppOpen", &M::AppOpen},
    {"FirstSceneBB", &M::FirstSceneBB},
    {"SettingPanelBB", &M::SettingPanelBB},
    {"InfoPanelBB", &M::InfoPanelBB},
    {"ExitPanelBB", &M::ExitPanelBB},
    {"LevelSelectionPanelBB", &M::LevelSelectionPanelBB},
    {"LoadingSceneBB", &M::LoadingSceneBB},
    {"CompletePanelBB", &M::CompletePanelBB},
    {"FailPanelBB", &M::FailPanelBB},
    {"PausePanelBB", &M::PausePanelBB},
    {"WatchVideoPanelBB", &M::WatchVideoPanelBB},
    {"OtherSceneBB", &M::OtherSceneBB},
};

// Meant for values already known not to be objects: an object would fall to the default and be
// called a number.
const char* kindOf(const hb::Json& j) {
    switch (j.type()) {
    case hb::Json::value_t::null:
        return "null";
    case hb::Json::value_t::array:
        return "an array";
    case hb::Json::value_t::string:
        return "a text";
    case hb::Json::value_t::boolean:
        return "a true/false value";
    case hb::Json::value_t::discarded:
        return "nothing";
    default:
        return "a number";
    }
}

} // namespace

// The map's std::less<> allows lookup by view without building a string. The pointer is good only
// while this object and its member live.
const std::string* ServerDataAds::find(std::string_view name) const {
    auto it = members.find(name);
    return it == members.end() ? nullptr : &it->second;
}

const std::vector<std::string_view>& adConfigFieldNames() {
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> n{"isTesting"};
        for (const PriorityField& p : kPriorities)
            n.push_back(p.name);
        for (const SwitchField& s : kSwitches)
            n.push_back(s.name);
        return n;
    }();
    return names;
}

AdConfigRead readAdConfig(std::string_view text) {
    AdConfigRead r;
    hb::JsonParse parsed = hb::parseJson(text);
    if (!parsed.ok()) {
        r.error = parsed.error;
        return r;
    }
    const hb::Json& doc = *parsed.value;
    if (!doc.is_object()) {
        r.error = std::string("the document is ") + kindOf(doc) + ", not an object";
        return r;
    }
    ServerDataAds ads;
    // Walks the known names, not the document's members, so wrongType comes out in field order.
    // For {"PInt1": "Low", "PInt2": 2, "Foo": "x"}, members gets PInt1, wrongType gets PInt2, and
    // Foo is never looked at.
    for (std::string_view name : adConfigFieldNames()) {
        auto it = doc.find(name);
        if (it == doc.end()) continue;
        if (it->is_string())
            ads.members.emplace(std::string(name), it->get<std::string>());
        else
            r.wrongType.emplace_back(name);
    }
    // Reached for any object, even {}, which gives a present but empty ads and so a record full of
    // defaults.
    r.ads = std::move(ads);
    return r;
}

// With a default of 0, "Med" gives 2, while "med" matches nothing and gives 0.
int PrioritySetFromServer(const std::string* ServerData, int defaultCode) {
    if (!ServerData) return defaultCode;
    if (*ServerData == "NetworkB") return 0;
    if (*ServerData == "High") return 1;
    if (*ServerData == "Med") return 2;
    if (*ServerData == "Low") return 3;
    return defaultCode;
}

// A null pointer makes the inner test false, so the result is true.
bool ChecksSetFromServer(const std::string* ServerData) {
    return !(ServerData && *ServerData == "false");
}

bool IsTestingCheckSetFromServer(const std::string* ServerData) {
    return ServerData && *ServerData == "true";
}

// Old values are never consulted, so applying the same ads twice gives the same record.
void applyAdConfig(const ServerDataAds& ads, MonetizationData& record) {
    record.isTesting = IsTestingCheckSetFromServer(ads.find("isTesting"));
    for (const PriorityField& p : kPriorities)
        record.*p.field = PrioritySetFromServer(ads.find(p.name), p.defaultCode);
    for (const SwitchField& s : kSwitches)
        record.*s.field = ChecksSetFromServer(ads.find(s.name));
}
