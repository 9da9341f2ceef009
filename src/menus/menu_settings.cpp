/*
 * Reads the menu preferences from the key-value store over the caller's defaults, and writes them
 * back one at a time. Every read goes through readWhole, which accepts integers and numeric text,
 * and the callers then bring the number into range. Bad values do not stop the load: each adds a
 * line to the caller's problem list and a usable value takes its place. The sensitivity check
 * follows the same pattern but does not touch the store.
 */
#include "menus/menu_settings.h"

#include "engine/app/application.h"
#include "engine/log/log.h"
#include "engine/storage/kv_store.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fmt/format.h>
#include <limits>
#include <optional>

namespace menus {

namespace {

// The whole number stored under KEY, written by the game as an integer or by hand as text.
std::optional<int64_t> readWhole(hb::KeyValueStore& store, const char* key,
                                 std::vector<std::string>& problems) {
    if (!store.hasKey(key)) return std::nullopt;
    // The smallest int64 serves as the mark for "no integer here"; a fallback of 0 could not be
    // told from a stored 0.
    constexpr int64_t kNone = std::numeric_limits<int64_t>::min();
    if (const int64_t v = store.getInt(key, kNone); v != kNone) return v;
    const std::string text = store.getString(key);
    int64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The number must fill the whole text: "2" is accepted, while "2x", " 2", an empty text or a
    // number too large for int64 is reported and then treated like an absent key.
    if (ec == std::errc() && end == text.data() + text.size() && !text.empty()) return v;
    problems.push_back(fmt::format("{} \"{}\" is not a whole number; keeping the default", key, text));
    return std::nullopt;
}

// A stored switch is 0 or 1; anything else is read as on, the sound a new player hears.
bool readSwitch(hb::KeyValueStore& store, const char* key, bool fallback,
                std::vector<std::string>& problems) {
    const std::optional<int64_t> stored = readWhole(store, key, problems);
    // Covers unreadable text as well as an absent key; readWhole has already recorded the problem.
    if (!stored) return fallback;
    const int64_t v = *stored;
    if (v == 0 || v == 1) return v == 1;
    problems.push_back(fmt::format("{} {} is neither 0 nor 1; using 1", key, v));
    return true;
}

} // namespace

MenuSettings loadMenuSettings(const MenuSettings& defaults, std::vector<std::string>& problems) {
    hb::KeyValueStore& store = hb::prefs();
    MenuSettings s = defaults;
    if (const std::optional<int64_t> stored = readWhole(store, kQualityKey, problems)) {
        const int64_t q = *stored;
        // Clamped while still 64 bits wide. Narrowing first would turn 4294967297 into 1, which
        // looks valid; this way it becomes 2 and is reported.
        s.quality = int(std::clamp<int64_t>(q, 0, kQualityLevels - 1));
        if (s.quality != q)
            problems.push_back(fmt::format("{} {} is out of 0..{}; using {}", kQualityKey, q,
                                           kQualityLevels - 1, s.quality));
    }
    s.music = readSwitch(store, kMusicKey, defaults.music, problems);
    s.effects = readSwitch(store, kEffectsKey, defaults.effects, problems);
    return s;
}

void storeQuality(int quality) {
    hb::prefs().setInt(kQualityKey, quality);
}

void storeMusic(bool on) {
    hb::prefs().setInt(kMusicKey, on ? 1 : 0);
}

void storeEffects(bool on) {
    hb::prefs().setInt(kEffectsKey, on ? 1 : 0);
}

float clampSensitivity(float v, float min, float max, float fallback, std::vector<std::string>& problems) {
    // NaN is handled first because every ordering comparison with it is false, so std::clamp would
    // hand it straight back. Infinities need no such case and end at a bound. The caller must pass
    // min no greater than max.
    if (std::isnan(v)) {
        problems.push_back(fmt::format("ControllsSensitivity is not a number; using {}", fallback));
        return fallback;
    }
    const float c = std::clamp(v, min, max);
    if (c != v)
        problems.push_back(fmt::format("ControllsSensitivity {} is out of {}..{}; using {}", v, min, max, c));
    return c;
}

} // namespace menus
