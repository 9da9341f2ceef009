/*
 * Moves two shared records between memory and the key-value store, each as one JSON text. Loading
 * reads a text into the existing record and, if parts of it failed, takes a baseline of the
 * result. Saving compares against that baseline first, so a damaged entry is overwritten only
 * after the record has changed. Both saves end in writeRecord, which either updates the last
 * written text or parks the new one as unsaved for a later save to retry.
 */
#include "core/persistent_data_manager.h"

#include "engine/app/application.h"
#include "engine/log/log.h"
#include "engine/scene/data_asset.h"
#include "engine/scene/engine.h"
#include "engine/scene/registry.h"
#include "engine/storage/kv_store.h"

namespace {

// Existing saves are found under these exact keys; changing one would leave the stored entry
// behind.
constexpr const char* kGameDataKey = "GameData";
constexpr const char* kAnalyticsKey = "GameAnalytics";

// The part of GameData that only the player's play changes: the boot's first-run defaults and
// the quit-time flag are folded out, so they never count as play.
std::string playFingerprint(const GameData& d) {
    // Works on a copy, so the live record keeps its flags. A record still marked FirstTime gets
    // the first-run defaults here, so it compares equal to the same record after boot has applied
    // them and cleared the flag.
    GameData c = d;
    if (c.FirstTime) applyFirstRunDefaults(c);
    c.FirstTime = false;
    c.FirstTimePlayingGamePlay = false;
    c.FirstTimePlayingGame = false;
    return gameDataToJson(c);
}

std::string joinProblems(const RecordRead& r) {
    std::string s;
    for (const auto& p : r.problems)
        s += (s.empty() ? "" : "; ") + p;
    return s;
}

} // namespace

void PersistentDataManager::awake() {
    GetInstance();
}

void PersistentDataManager::GetInstance() {
    // A second copy never sets registered_, which is what keeps its start and quit handlers from
    // loading or saving.
    if (instance) {
        hb::destroy(&object());
        return;
    }
    instance = this;
    registered_ = true;
    hb::dontDestroyOnLoad(&object());
}

void PersistentDataManager::start() {
    if (!registered_) return;
    LoadGameData();
    LoadGameAnalyticsData();
}

void PersistentDataManager::onApplicationQuit() {
    if (!registered_) return;
    // Cleared before the save below, so the stored text already carries the new value.
    if (GData) GData->FirstTimePlayingGame = false;
    // The last chance to write: no frame waits on it, so another program's write may finish.
    hb::KeyValueStore& store = hb::prefs();
    const int frameWait = store.busyWait();
    store.setBusyWait(hb::KeyValueStore::kPatientBusyWaitMs);
    // While set, writeUnsaved does nothing, so each record is written straight from memory, and a
    // failed write is logged as a loss because no later save follows.
    quitting_ = true;
    SaveGameData();
    SaveGameAnalyticsData();
    quitting_ = false;
    store.setBusyWait(frameWait);
}

void PersistentDataManager::LoadGameData() {
    if (!GData) {
        hb::logError("PersistentDataManager: no GameData record is set; nothing loaded");
        return;
    }
    keepGameData_ = false; // each read decides afresh whether the stored text must be kept
    const std::string text = hb::prefs().getString(kGameDataKey);
    // Reads into the shared object itself, so other holders of the same record see the loaded
    // values without being told.
    GameData& d = *GData;
    RecordRead r = readGameData(text, d);
    if (!r.found) {
        hb::logInfo("No GameData Found");
        return;
    }
    if (r.parsed) hb::logInfo("GameData loaded from the store");
    if (!r.problems.empty()) {
        hb::logWarning("Stored \"{}\" could not be read in full ({}); those values stay as they were "
                       "and the stored entry is kept until play changes them",
                       kGameDataKey, joinProblems(r));
        keepGameData_ = true;
        // Taken after the read, so it covers both the values that were recovered and those that
        // kept their in-memory state.
        gameDataBaseline_ = playFingerprint(d);
    }
}

void PersistentDataManager::LoadGameAnalyticsData() {
    if (!_GA) {
        hb::logError("PersistentDataManager: no GA record is set; nothing loaded");
        return;
    }
    keepGA_ = false;
    const std::string text = hb::prefs().getString(kAnalyticsKey);
    RecordRead r = readGA(text, *_GA);
    if (!r.found) {
        hb::logInfo("No GameAnalyticsData Found");
        return;
    }
    if (r.parsed) hb::logInfo("GameAnalyticsData loaded from the store");
    if (!r.problems.empty()) {
        hb::logWarning("Stored \"{}\" could not be read in full ({}); those values stay as they were "
                       "and the stored entry is kept until play changes them",
                       kAnalyticsKey, joinProblems(r));
        keepGA_ = true;
        // Unlike the game data, nothing is folded out here: a change to any value in the JSON ends
        // the protection.
        gaBaseline_ = gaToJson(*_GA);
    }
}

void PersistentDataManager::SaveGameData() {
    if (!GData) return;
    // Retries the other record only. This record's own parked text needs no retry, since the fresh
    // text written below replaces it.
    writeUnsaved(gaRecord());
    if (keepGameData_ && playFingerprint(*GData) == gameDataBaseline_) {
        hb::logInfo("GameData not saved: the stored entry could not be read and nothing was played "
                    "since, so it is kept as it was");
        return;
    }
    // Protection ends only when the write succeeds; after a failure the next save makes the
    // comparison again.
    if (writeRecord(gameDataRecord(), gameDataToJson(*GData))) keepGameData_ = false;
}

void PersistentDataManager::SaveGameAnalyticsData() {
    if (!_GA) return;
    writeUnsaved(gameDataRecord());
    if (keepGA_ && gaToJson(*_GA) == gaBaseline_) {
        hb::logInfo("GameAnalyticsData not saved: the stored entry could not be read and nothing "
                    "changed since, so it is kept as it was");
        return;
    }
    if (writeRecord(gaRecord(), gaToJson(*_GA))) keepGA_ = false;
}

PersistentDataManager::Record PersistentDataManager::gameDataRecord() {
    // The last two members are references, so a Record passed by value still updates the manager's
    // own fields.
    return {kGameDataKey, "GameData", gameDataString, unsavedGameData_};
}

PersistentDataManager::Record PersistentDataManager::gaRecord() {
    return {kAnalyticsKey, "GameAnalyticsData", GAString, unsavedGA_};
}

bool PersistentDataManager::writeRecord(Record r, const std::string& text) {
    hb::KeyValueStore& store = hb::prefs();
    const hb::StoreStatus status = store.setString(r.key, text);
    if (status != hb::StoreStatus::Ok) {
        // A newer failed save replaces the older parked text, so at most one text per record
        // waits.
        r.unsaved = text;
        const char* why = status == hb::StoreStatus::Busy ? "another program holds the store"
                                                          : "the store refused the write";
        if (quitting_)
            hb::logError("{} not saved to the store ({}); what changed since its last save is lost", r.label,
                         why);
        else
            hb::logError("{} not saved to the store ({}); it is written at the next save", r.label, why);
        return false;
    }
    r.unsaved.reset();
    r.lastWritten = text;
    // Logs what the store returns for the key rather than the text passed in, so the line shows
    // what was really kept.
    hb::logInfo("{} saved to the store: {}", r.label, store.getString(r.key));
    return true;
}

// The quit writes both records as they are, so it leaves an older unsaved text alone.
void PersistentDataManager::writeUnsaved(Record r) {
    // The copy is needed: writeRecord resets r.unsaved before it assigns lastWritten from its text
    // argument, so a reference into the optional would dangle by then.
    if (r.unsaved && !quitting_) writeRecord(r, std::string(*r.unsaved));
}

HB_TYPE(PersistentDataManager) {
    t.field("GData", &PersistentDataManager::GData);
    t.field("_GA", &PersistentDataManager::_GA);
    t.field("gameDataString", &PersistentDataManager::gameDataString);
    t.field("GAString", &PersistentDataManager::GAString);
    t.method("GetInstance", &PersistentDataManager::GetInstance);
    t.method("LoadGameData", &PersistentDataManager::LoadGameData);
    t.method("LoadGameAnalyticsData", &PersistentDataManager::LoadGameAnalyticsData);
    t.method("SaveGameData", &PersistentDataManager::SaveGameData);
    t.method("SaveGameAnalyticsData", &PersistentDataManager::SaveGameAnalyticsData);
}
