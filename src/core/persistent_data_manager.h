// core/persistent_data_manager: keeps GameData and GA in the key-value store as JSON text.
// Lives in the boot scene and survives scene loads. Loads both records before its first frame,
// saves on request and when the game quits. Store keys: "GameData", "GameAnalytics".
// A stored entry that cannot be read in full keeps the in-memory values for what failed, logs
// one warning naming the key, and is protected: saves leave the stored text alone until the
// player's own play changes the record (first-run defaults and the quit flags do not count).
// A save the store does not take (another program holds the store, a refused write) logs one
// error instead of "saved to the store", leaves gameDataString / GAString at the text last
// written, and keeps the record marked unsaved: the next save of either record, or the quit,
// writes it. During play a save waits only a few milliseconds for another program's lock
// (the store's frame wait); the quit waits up to two seconds.
// Depends on core/game_data, engine scene and the store (hb::prefs()).
#pragma once

#include "core/game_data.h"

#include "engine/scene/behaviour.h"

#include <memory>
#include <optional>
#include <string>

class PersistentDataManager : public hb::Behaviour {
public:
    static inline hb::Ref<PersistentDataManager> instance;

    std::shared_ptr<GameData> GData; // the shared record (content: "data/game_data.json")
    std::shared_ptr<GA> _GA;         // the shared milestones (content: "data/game_analytics.json")
    std::string gameDataString;      // JSON text last written for GameData
    std::string GAString;            // JSON text last written for GA

    void awake() override;
    void start() override;
    void onApplicationQuit() override;

    // Registers as the one manager; a later copy destroys its own object.
    void GetInstance();
    void LoadGameData();
    void LoadGameAnalyticsData();
    void SaveGameData();
    void SaveGameAnalyticsData();

    // True while a stored entry that failed to read is being kept as it was.
    bool keepingStoredGameData() const { return keepGameData_; }
    bool keepingStoredAnalytics() const { return keepGA_; }
    // True while a save of the record has not reached the store.
    bool hasUnsavedGameData() const { return unsavedGameData_.has_value(); }
    bool hasUnsavedAnalytics() const { return unsavedGA_.has_value(); }

private:
    // One record's key, its name in the log, and where its last written and unsaved texts live.
    struct Record {
        const char* key;
        const char* label;
        std::string& lastWritten;
        std::optional<std::string>& unsaved;
    };
    Record gameDataRecord();
    Record gaRecord();
    // Writes TEXT under the record's key; on failure the text stays marked unsaved.
    bool writeRecord(Record r, const std::string& text);
    void writeUnsaved(Record r);

    bool registered_ = false;
    bool quitting_ = false;
    std::optional<std::string> unsavedGameData_; // the text of a save the store did not take
    std::optional<std::string> unsavedGA_;
    bool keepGameData_ = false;
    bool keepGA_ = false;
    std::string gameDataBaseline_; // what the player's play would have to change
    std::string gaBaseline_;
};
