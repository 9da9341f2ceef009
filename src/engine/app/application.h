// app/application: what the game may ask of the running program — quit, open a web address,
// quality level, target frame rate, seeded random numbers, the data folder and the store.
// Depends on scene (for quit) and storage.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <string_view>

namespace hb {

class KeyValueStore;

namespace Application {
// Ends the run after this frame; every behaviour's quit hook runs first.
void quit();
// Opens an http(s) address in the user's browser without a shell. Other schemes are refused
// (false). Headless runs only log the address's host.
bool openURL(std::string_view url);
// Graphics quality 0 (low), 1 (medium), 2 (high). Listeners hear every change.
int qualityLevel();
void setQualityLevel(int level);
int addQualityListener(std::function<void(int)> f);
// A quality the player (the settings, --quality) chose: sets it and stops the renderer from
// choosing one for the machine (render/quality_governor.h). Only a later pin changes the pin.
void pinQualityLevel(int level);
bool qualityPinned();
// Frames per second the loop aims for; -1 means the display's rate.
int targetFrameRate();
void setTargetFrameRate(int fps);
// The application going to the background (false) and coming back to the foreground (true):
// window focus lost and regained on the desktop, the system's background/foreground events on
// phones. Only changes are passed on; the run starts in the foreground. Main thread only.
void notifyForeground(bool foreground);
bool inForeground();
int addForegroundListener(std::function<void(bool)> f);
void removeForegroundListener(int id);
bool isHeadless();
void setHeadless(bool on);
// Folder for the store and caches: --data-dir, else $XDG_DATA_HOME/housebound, else
// ~/.local/share/housebound.
const std::string& dataDir();
void setDataDir(std::string dir);
// The store file in the data folder: dataDir() + "/store.db".
std::string storePath();
} // namespace Application

// The persistent key-value store of the run, opened at storePath() on first use. When that
// file cannot be used (not a store, another program's SQLite file, a data folder that is a file
// or cannot be made), one warning says progress will not be kept and the run plays on a store
// in memory; the file is left as it is and no other file is made. Always usable: if even the
// store in memory cannot start, an error line is logged and every write fails.
KeyValueStore& prefs();
// Closes the store (the next prefs() opens it again, e.g. in a new data folder).
void closePrefs();

// Opens the store at storePath() on a worker thread, so that the run's first prefs() finds it
// open, or waits only for the rest, instead of doing the whole open then: a new store waits on
// the disk several times. Make one once the data folder is final and the run is sure to use the
// store; it starts nothing when the store is already open or being opened. The first prefs()
// takes what the thread opened and behaves exactly as it would have on its own (the same warning
// and store in memory when the file cannot be used, logged then, on the caller's thread).
// setDataDir() and closePrefs() drop an opening for the folder before; when the preparation ends
// with its store still untaken, it waits for the thread and closes that store, so no thread is
// left running. Optional: without it prefs() opens the store itself. Main thread only, like prefs().
//
//   int runGame() { /* command line and script accepted */ StorePreparation storeReady; Engine engine; ... }
class StorePreparation {
public:
    StorePreparation();
    ~StorePreparation();
    StorePreparation(const StorePreparation&) = delete;
    StorePreparation& operator=(const StorePreparation&) = delete;

private:
    uint64_t opening_ = 0; // which opening this started (0: none), so it ends only its own
};

// Seeded random numbers for game code (the seed comes from --seed; default 0).
namespace Random {
void seed(uint64_t s);
// Integer in [minInclusive, maxExclusive); returns min when the range is empty.
int range(int minInclusive, int maxExclusive);
// Float in [minInclusive, maxInclusive].
float range(float minInclusive, float maxInclusive);
float value(); // [0, 1]
std::mt19937_64& generator();
} // namespace Random

} // namespace hb
