// menus/menu_settings: the settings the main menu keeps between runs besides the save record —
// graphics quality and the music and effects switches — under their own store keys, and the
// checks that bring stored values back into range. The control sensitivity lives in GameData
// (its ControllsSensitivity) and is checked here too.
//
// Store keys (integers): "QualityIndex" (0 low, 1 medium, 2 high), "MusicEnabled" and
// "EffectsEnabled" (1 on, 0 off). A key that is absent leaves the run's own value.
// Depends on the engine store.
#pragma once

#include <string>
#include <vector>

namespace menus {

inline constexpr const char* kQualityKey = "QualityIndex";
inline constexpr const char* kMusicKey = "MusicEnabled";
inline constexpr const char* kEffectsKey = "EffectsEnabled";

inline constexpr int kQualityLevels = 3;

struct MenuSettings {
    int quality = 1;
    bool music = true;
    bool effects = true;
};

// Values read back from the store over DEFAULTS. Out-of-range entries are clamped and each one
// adds a line to PROBLEMS ("QualityIndex 7 is out of 0..2; using 2").
MenuSettings loadMenuSettings(const MenuSettings& defaults, std::vector<std::string>& problems);
// Writes one setting; the store logs a write it does not take.
void storeQuality(int quality);
void storeMusic(bool on);
void storeEffects(bool on);

// The sensitivity V brought into MIN..MAX (NaN reads as FALLBACK); a changed value adds a line
// to PROBLEMS.
float clampSensitivity(float v, float min, float max, float fallback, std::vector<std::string>& problems);

} // namespace menus
