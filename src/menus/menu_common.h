// menus/menu_common: small pieces every menu screen shares — the button click sounds, showing
// and hiding scene-set objects that may be unset, balances as plain numbers, and the blink of a
// picture pair (a resting picture swapped for its alternate for a moment, again and again).
// Depends on core/game_manager, audio/sound_manager, audio/audio_clips_source, engine scene, time, ui.
#pragma once

#include "engine/scene/handle.h"
#include "engine/scene/object.h"
#include "engine/time/routine.h"
#include "engine/ui/widgets.h"

#include <string_view>
#include <vector>

class GameManager;

namespace menus {

using ObjectRef = hb::Ref<hb::SceneObject>;

// The surviving game manager, or nullptr with a warning naming WHO and what it could not do.
GameManager* gameManager(std::string_view who, std::string_view what);

// The settings switches' two faces: the rounded button picture tinted green ("switch_on") and
// grey ("switch_off"), nine-sliced like it, so a switch keeps its round corners in both states.
// Registers both once; later calls do nothing.
inline constexpr const char* kSwitchOnPicture = "switch_on";
inline constexpr const char* kSwitchOffPicture = "switch_off";
void registerSwitchPictures();

// The generic button click and the refused-tap click of a locked button.
void playButtonClick();
void playLockClick();

// Shows or hides O; an unset reference does nothing.
void setShown(const ObjectRef& o, bool on);
bool shown(const ObjectRef& o);

// Every label in LABELS reads VALUE as a plain decimal number.
void showNumber(const std::vector<hb::Ref<hb::Text>>& labels, int value);
void showNumber(const hb::Ref<hb::Text>& label, int value);

// Seconds a blink waits, drawn anew for every wait, both bounds included.
struct BlinkTiming {
    float restMin, restMax; // the resting picture stays this long
    float altMin, altMax;   // the alternate picture stays this long
};

// Shows REST for a rest wait, then ALT (REST hidden first) for an alternate wait, then REST
// again, for as long as the behaviour that runs it lives.
hb::Routine blinkPictures(ObjectRef rest, ObjectRef alt, BlinkTiming timing);

} // namespace menus
