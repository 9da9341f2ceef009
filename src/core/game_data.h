// core/game_data: the two save records of the player and their stored JSON form.
// GameData holds progress, currencies, first-run flags, control sensitivity and the shop's
// prices and owned flags; GA holds the first-visit analytics milestones. Each exists once per
// run as a shared data record (content "data/game_data.json", "data/game_analytics.json"): every
// holder's field points at the same instance, and loading copies into it, never replaces it.
// Depends on engine json only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct GameData {
    int32_t M0LevelCompleted = 0; // highest playable Cat Mode level (levels count from 0)
    int32_t M1LevelCompleted = 0; // the same for Maid Mode
    int32_t ModeCompleted = 0;    // stored and loaded; nothing else uses it
    int32_t Coins = 0;
    int32_t Gems = 0;
    bool FirstTime = false;                // true until the first-run defaults ran (content: true)
    bool FirstTimePlayingGamePlay = false; // true until the boot screen sent the player to the tutorial
    float ControllsSensitivity = 0.5f;     // touch-look smoothing, 0..1
    // Coin price per item number; always taken from content, never from the store.
    std::vector<int32_t> GlassesPrice;
    std::vector<int32_t> HatPrice;
    std::vector<int32_t> CollarPrice;
    std::vector<int32_t> CatSkinPrice;
    // Owned flag per item number; item 0 is the default item and always owned.
    std::vector<bool> GlassesUnlock;
    std::vector<bool> HatUnlock;
    std::vector<bool> CollarUnlock;
    std::vector<bool> CatSkinUnlock;
    bool FirstTimePlayingGame = false; // true from first-run setup until the first win or quit
};

// First-visit analytics milestones; all false in content.
struct GA {
    bool FirstLoading = false;
    bool MainMenu = false;
    bool LevelSelection = false;
    bool CharacterSelection = false;
    bool GarageSelection = false;
    bool ModeSelection = false;
    bool Tutorial = false;
};

// The first-run values, applied when FirstTime is true: counters and balances 0, FirstTime
// false, FirstTimePlayingGamePlay true, sensitivity 0.5, every unlock entry but item 0 false,
// FirstTimePlayingGame true.
void applyFirstRunDefaults(GameData& d);

// Compact JSON in field order, every member written (the stored form under "GameData").
std::string gameDataToJson(const GameData& d);
// Compact JSON of the seven milestones (the stored form under "GameAnalytics").
std::string gaToJson(const GA& g);

// What reading a stored entry found.
struct RecordRead {
    bool found = false;  // false: the text was empty or `null` (nothing stored)
    bool parsed = false; // the text was a JSON object
    // One entry per member that could not be taken ("Coins: expected an integer"); those members
    // keep their in-memory values. Empty when everything was read.
    std::vector<std::string> problems;
    bool clean() const { return found && parsed && problems.empty(); }
};

// Copies the stored members of TEXT into D. Prices are ignored; unlock lists are taken whole
// with their stored length; a missing number or flag reads as 0 / false. A member of the wrong
// type, a missing or null unlock list, and text that is not a JSON object keep D's values.
RecordRead readGameData(std::string_view text, GameData& d);
// Copies the seven stored milestones into G (missing ones read as false, wrong types are kept).
RecordRead readGA(std::string_view text, GA& g);
