// fuzz_save_record: any bytes as the stored "GameData" and "GameAnalytics" entries.
// Properties:
// - the store hands back exactly the text it was given;
// - a document that is not a JSON object leaves the record as it was;
// - whatever was read, the record saved again reads back identical and clean.
#include "support/check.h"

#include "core/game_data.h"

#include "engine/content/content.h"
#include "engine/json/json.h"
#include "engine/log/log.h"
#include "engine/scene/data_asset.h"
#include "engine/storage/kv_store.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

std::unique_ptr<hb::KeyValueStore> g_store;
GameData g_content; // the record as the game ships it, prices included

// A player's record part-way through the game, so "unchanged" differs from the defaults.
GameData playedRecord() {
    GameData d = g_content;
    d.M0LevelCompleted = 3;
    d.Coins = 1234;
    d.Gems = 56;
    d.ControllsSensitivity = 0.25f;
    if (!d.HatUnlock.empty()) d.HatUnlock.back() = true;
    return d;
}

std::string storeRoundTrip(const char* key, std::string_view text) {
    HB_FUZZ_CHECK(g_store->setString(key, text) == hb::StoreStatus::Ok);
    const std::string back = g_store->getString(key, "<missing>");
    HB_FUZZ_CHECK(back == text, std::string(text), back);
    return back;
}

bool isObject(std::string_view text) {
    const hb::JsonParse p = hb::parseJson(text);
    return p.ok() && p.value->is_object();
}

void checkGameData(const std::string& text) {
    GameData d = playedRecord();
    const std::string before = gameDataToJson(d);
    const RecordRead r = readGameData(text, d);
    const std::string after = gameDataToJson(d);
    if (!isObject(text)) HB_FUZZ_CHECK(!r.parsed && after == before, before, after);

    // Prices never come from the store, so the second read starts from the same prices.
    GameData again = playedRecord();
    const RecordRead r2 = readGameData(after, again);
    HB_FUZZ_CHECK(r2.clean(), after, r2.problems.empty() ? std::string("not read") : r2.problems.front());
    HB_FUZZ_CHECK(gameDataToJson(again) == after, after, gameDataToJson(again));
}

void checkGA(const std::string& text) {
    GA g;
    g.FirstLoading = true;
    g.Tutorial = true;
    const std::string before = gaToJson(g);
    const RecordRead r = readGA(text, g);
    const std::string after = gaToJson(g);
    if (!isObject(text)) HB_FUZZ_CHECK(!r.parsed && after == before, before, after);

    GA again;
    const RecordRead r2 = readGA(after, again);
    HB_FUZZ_CHECK(r2.clean() && gaToJson(again) == after, after, gaToJson(again));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    hb::setLogToStderr(false);
    hb::setContentRoot(HB_CONTENT_DIR);
    auto content = hb::dataAsset<GameData>("data/game_data.json");
    if (!content) {
        std::fprintf(stderr, "fuzz_save_record: cannot read data/game_data.json under %s\n", HB_CONTENT_DIR);
        std::abort();
    }
    g_content = *content;
    std::string error;
    g_store = hb::KeyValueStore::openInMemory(&error);
    if (!g_store) {
        std::fprintf(stderr, "fuzz_save_record: no store in memory: %s\n", error.c_str());
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    checkGameData(storeRoundTrip("GameData", text));
    checkGA(storeRoundTrip("GameAnalytics", text));
    return 0;
}
