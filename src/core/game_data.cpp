/*
 * Turns the two save records into compact JSON and back, and sets the values of a first run.
 * Writing lists the members by hand in a fixed order. Reading first decides whether the text holds
 * an object at all, then fills a copy of the record member by member and assigns the copy at the
 * end, noting each member it could not take. The caller gets a RecordRead that tells "nothing
 * stored" apart from "stored but damaged". Member names are spelled separately in the writer and
 * the reader and must agree.
 */
#include "core/game_data.h"

#include "engine/json/json.h"
#include "engine/scene/registry.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>

namespace {

using Ordered = nlohmann::ordered_json;

// Floats go out in their shortest form (0.3, not 0.30000001192092896).
Ordered floatJson(float f) {
    // JSON has no form for infinity or NaN, so such a value is written as null.
    if (!std::isfinite(f)) return nullptr;
    // Printing the float and parsing that text gives the double closest to the short decimal,
    // which then prints with the same digits. Widening the float directly would carry its rounding
    // error into the file.
    return std::strtod(fmt::format("{}", f).c_str(), nullptr);
}

// An indent of -1 puts everything on one line. The replace handler substitutes bytes that are not
// valid UTF-8, where the default handler would throw.
std::string dump(const Ordered& j) {
    return j.dump(-1, ' ', false, Ordered::error_handler_t::replace);
}

// The four characters are exactly the whitespace JSON allows; an empty text counts as blank too.
bool isBlank(std::string_view s) {
    for (char c : s)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
    return true;
}

// Reads one member with READER; a missing member takes MISSING, a wrong type is a problem.
template <class T, class Reader>
void member(const hb::Json& obj, const char* key, T& out, T missing, Reader reader, const char* expected,
            RecordRead& r) {
    // Only an absent key takes the default. A key that is present with null goes to the reader
    // like any other value.
    if (!obj.contains(key)) {
        out = missing;
        return;
    }
    // The reader works on a copy, so a failed read cannot leave a half-changed value in out.
    T v = out;
    if (reader(obj, key, v))
        out = v;
    else
        r.problems.push_back(fmt::format("{}: expected {}", key, expected));
}

// Unlike a number or flag, an absent list is reported as a problem and the old list stays, so a
// gap in the save does not turn into lost items. A list that reads well replaces the old one
// whole: five entries in memory and three stored leave three.
void unlockList(const hb::Json& obj, const char* key, std::vector<bool>& out, RecordRead& r) {
    if (!obj.contains(key) || obj[key].is_null()) {
        r.problems.push_back(fmt::format("{}: missing", key));
        return;
    }
    std::vector<bool> v;
    if (hb::readBoolList(obj, key, v))
        out = std::move(v);
    else
        r.problems.push_back(fmt::format("{}: expected a list of true/false", key));
}

// Parses TEXT; returns false (with R filled in) when there is no object to read from.
bool parseRecord(std::string_view text, hb::Json& out, RecordRead& r) {
    // Blank text and a plain null both return with found still false, which means nothing was
    // stored.
    if (isBlank(text)) return false;
    hb::JsonParse p = hb::parseJson(text);
    if (p.ok() && p.value->is_null()) return false;
    // Set before the error check, so damaged text counts as found but not parsed, and callers can
    // tell it from an empty store.
    r.found = true;
    if (!p.ok()) {
        r.problems.push_back("not valid JSON: " + p.error);
        return false;
    }
    if (!p.value->is_object()) {
        r.problems.push_back("not a JSON object");
        return false;
    }
    r.parsed = true;
    out = std::move(*p.value);
    return true;
}

} // namespace

void applyFirstRunDefaults(GameData& d) {
    d.M0LevelCompleted = 0;
    d.M1LevelCompleted = 0;
    d.ModeCompleted = 0;
    d.Coins = 0;
    d.Gems = 0;
    d.FirstTime = false;
    d.FirstTimePlayingGamePlay = true;
    d.ControllsSensitivity = 0.5f;
    // Starts at 1, so item 0 keeps the value it had and is not set here: [true, true, false]
    // becomes [true, false, false]. Lists keep their length, and an empty one is passed over.
    // Prices are not touched.
    for (std::vector<bool>* list : {&d.GlassesUnlock, &d.HatUnlock, &d.CollarUnlock, &d.CatSkinUnlock})
        for (size_t i = 1; i < list->size(); ++i)
            (*list)[i] = false;
    d.FirstTimePlayingGame = true;
}

// The ordered JSON type keeps insertion order, so the order of these assignments is the order in
// the stored text. The prices are written too, though readGameData does not take them back.
std::string gameDataToJson(const GameData& d) {
    Ordered j;
    j["M0LevelCompleted"] = d.M0LevelCompleted;
    j["M1LevelCompleted"] = d.M1LevelCompleted;
    j["ModeCompleted"] = d.ModeCompleted;
    j["Coins"] = d.Coins;
    j["Gems"] = d.Gems;
    j["FirstTime"] = d.FirstTime;
    j["FirstTimePlayingGamePlay"] = d.FirstTimePlayingGamePlay;
    j["ControllsSensitivity"] = floatJson(d.ControllsSensitivity);
    j["GlassesPrice"] = d.GlassesPrice;
    j["HatPrice"] = d.HatPrice;
    j["CollarPrice"] = d.CollarPrice;
    j["CatSkinPrice"] = d.CatSkinPrice;
    j["GlassesUnlock"] = d.GlassesUnlock;
    j["HatUnlock"] = d.HatUnlock;
    j["CollarUnlock"] = d.CollarUnlock;
    j["CatSkinUnlock"] = d.CatSkinUnlock;
    j["FirstTimePlayingGame"] = d.FirstTimePlayingGame;
    return dump(j);
}

std::string gaToJson(const GA& g) {
    Ordered j;
    j["FirstLoading"] = g.FirstLoading;
    j["MainMenu"] = g.MainMenu;
    j["LevelSelection"] = g.LevelSelection;
    j["CharacterSelection"] = g.CharacterSelection;
    j["GarageSelection"] = g.GarageSelection;
    j["ModeSelection"] = g.ModeSelection;
    j["Tutorial"] = g.Tutorial;
    return dump(j);
}

// For {"Coins": 50} the result has 50 coins, 0 gems and false flags, keeps prices and unlock
// lists, and reports four problems, one per missing list, so clean() is false. On an early return
// the record is unchanged.
RecordRead readGameData(std::string_view text, GameData& d) {
    RecordRead r;
    hb::Json o;
    if (!parseRecord(text, o, r)) return r;
    // Read into a copy so the shared record changes only once everything is known.
    GameData n = d;
    const char* integer = "an integer";
    const char* flag = "true or false";
    member(o, "M0LevelCompleted", n.M0LevelCompleted, 0, hb::readInt, integer, r);
    member(o, "M1LevelCompleted", n.M1LevelCompleted, 0, hb::readInt, integer, r);
    member(o, "ModeCompleted", n.ModeCompleted, 0, hb::readInt, integer, r);
    member(o, "Coins", n.Coins, 0, hb::readInt, integer, r);
    member(o, "Gems", n.Gems, 0, hb::readInt, integer, r);
    member(o, "FirstTime", n.FirstTime, false, hb::readBool, flag, r);
    member(o, "FirstTimePlayingGamePlay", n.FirstTimePlayingGamePlay, false, hb::readBool, flag, r);
    member(o, "ControllsSensitivity", n.ControllsSensitivity, 0.0f, hb::readFloat, "a number", r);
    unlockList(o, "GlassesUnlock", n.GlassesUnlock, r);
    unlockList(o, "HatUnlock", n.HatUnlock, r);
    unlockList(o, "CollarUnlock", n.CollarUnlock, r);
    unlockList(o, "CatSkinUnlock", n.CatSkinUnlock, r);
    member(o, "FirstTimePlayingGame", n.FirstTimePlayingGame, false, hb::readBool, flag, r);
    // The copy is assigned even when problems were noted, since the members concerned still hold
    // the old values. Assigning into d keeps the shared object at its address for everyone who
    // refers to it.
    d = std::move(n);
    return r;
}

// Has no lists, so a missing member is no problem here: the text {} reads as seven false flags
// with clean() true.
RecordRead readGA(std::string_view text, GA& g) {
    RecordRead r;
    hb::Json o;
    if (!parseRecord(text, o, r)) return r;
    GA n = g;
    const char* flag = "true or false";
    member(o, "FirstLoading", n.FirstLoading, false, hb::readBool, flag, r);
    member(o, "MainMenu", n.MainMenu, false, hb::readBool, flag, r);
    member(o, "LevelSelection", n.LevelSelection, false, hb::readBool, flag, r);
    member(o, "CharacterSelection", n.CharacterSelection, false, hb::readBool, flag, r);
    member(o, "GarageSelection", n.GarageSelection, false, hb::readBool, flag, r);
    member(o, "ModeSelection", n.ModeSelection, false, hb::readBool, flag, r);
    member(o, "Tutorial", n.Tutorial, false, hb::readBool, flag, r);
    g = n;
    return r;
}

// These names serve the type registry only. A new saved member also needs a line in gameDataToJson
// and one in readGameData; if the two spell it differently, it reads back as missing.
HB_TYPE(GameData) {
    t.field("M0LevelCompleted", &GameData::M0LevelCompleted);
    t.field("M1LevelCompleted", &GameData::M1LevelCompleted);
    t.field("ModeCompleted", &GameData::ModeCompleted);
    t.field("Coins", &GameData::Coins);
    t.field("Gems", &GameData::Gems);
    t.field("FirstTime", &GameData::FirstTime);
    t.field("FirstTimePlayingGamePlay", &GameData::FirstTimePlayingGamePlay);
    t.field("ControllsSensitivity", &GameData::ControllsSensitivity);
    t.field("GlassesPrice", &GameData::GlassesPrice);
    t.field("HatPrice", &GameData::HatPrice);
    t.field("CollarPrice", &GameData::CollarPrice);
    t.field("CatSkinPrice", &GameData::CatSkinPrice);
    t.field("GlassesUnlock", &GameData::GlassesUnlock);
    t.field("HatUnlock", &GameData::HatUnlock);
    t.field("CollarUnlock", &GameData::CollarUnlock);
    t.field("CatSkinUnlock", &GameData::CatSkinUnlock);
    t.field("FirstTimePlayingGame", &GameData::FirstTimePlayingGame);
}

HB_TYPE(GA) {
    t.field("FirstLoading", &GA::FirstLoading);
    t.field("MainMenu", &GA::MainMenu);
    t.field("LevelSelection", &GA::LevelSelection);
    t.field("CharacterSelection", &GA::CharacterSelection);
    t.field("GarageSelection", &GA::GarageSelection);
    t.field("ModeSelection", &GA::ModeSelection);
    t.field("Tutorial", &GA::Tutorial);
}
