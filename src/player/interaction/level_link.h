// player/interaction/level_link: what the interactable objects, the zones and the character's
// presence ask of the screens above them — the level controller ("GameplayHandler": task steps,
// the end cut-scene, whether one is on screen, whether the outcome is decided, the opponent and the character
// in use, its generic interaction button), the HUD ("UIManager": its interact and drop buttons, the result
// panels, the gem tally, the jump hint, the virtual stick, the locked-door notice) and the
// opponent's patrol ("mypatrol"). The player library sits below the level controller and the HUD, so those
// two install their calls here when they wake and clear them when they go (screenHooks()); the player library
// needs none of their headers and the arrows stay one way. The opponent sits beside the player, so its calls
// go by registered type and method name through the engine's resolver (each declared once, checked when the
// game boots); the tutorial is part of the player library and is called directly (player/tutorial). A screen
// that is absent, or whose calls were installed by an object since destroyed, makes a call do nothing (with a
// debug line), and a query reads as "none" — fixture scenes and the tutorial run without most of them.
//
//   auto& c = player::level::screenHooks().controller;           // in GameplayHandler::awake
//   c.install(this, {.nextCheckpoint = [this](float d) { OnNextCheckpoint(d); }, ...});
//   c.clear(this);                                               // in its onDestroy
//
// Main thread only. Depends on the scene core and resolver, core/game_manager.
#pragma once

#include "engine/scene/behaviour.h"
#include "engine/scene/handle.h"
#include "engine/scene/object.h"

#include <functional>
#include <string_view>
#include <utility>

namespace player::level {

// The level controller's side. Every member is required when installed.
struct ControllerCalls {
    std::function<void(float)> nextCheckpoint;           // a task step, the next one DELAY s later
    std::function<void()> playEndCutScene;               // the level is won
    std::function<bool()> outcomeDecided;                // won or lost already
    std::function<bool()> cutScenePlaying;               // the start or end cut-scene is on screen
    std::function<hb::SceneObject*()> currentOpponent;   // the opponent in use, or nullptr
    std::function<hb::SceneObject*()> currentPlayer;     // the character in use, or nullptr
    std::function<hb::SceneObject*()> interactionButton; // its generic interaction button, or nullptr
};

// The HUD's side. Every member is required when installed.
struct HudCalls {
    std::function<hb::SceneObject*()> interactButton; // or nullptr
    std::function<hb::SceneObject*()> dropButton;     // or nullptr
    std::function<void()> openLevelComplete;
    std::function<void(float)> openLevelFail;       // the fail panel DELAY seconds later
    std::function<void(int, int)> addTempCoinsGems; // COINS and GEMS won in this level (saved too)
    std::function<hb::SceneObject*()> jumpText;     // the jump hint, or nullptr
    std::function<hb::SceneObject*()> joyStick;     // the virtual stick, or nullptr
    std::function<void()> showDoorLocked;           // the "door is locked" notice, shown anew
};

// One screen's calls and the screen that installed them. They count only while that screen lives.
template <class Calls>
class ScreenCalls {
public:
    // Replaces any earlier calls.
    void install(const hb::Behaviour* owner, Calls calls) {
        owner_ = owner;
        calls_ = std::move(calls);
    }
    // Clears the calls if OWNER installed them (a newer screen's calls stay).
    void clear(const hb::Behaviour* owner) {
        if (owner_.handle() != hb::Ref<hb::Behaviour>(owner).handle()) return;
        owner_ = nullptr;
        calls_ = Calls{};
    }
    // The installed calls, or nullptr when none are or their screen is gone.
    const Calls* get() const { return owner_.get() ? &calls_ : nullptr; }

private:
    hb::Ref<hb::Behaviour> owner_;
    Calls calls_;
};

struct ScreenHooks {
    ScreenCalls<ControllerCalls> controller; // installed by GameplayHandler
    ScreenCalls<HudCalls> hud;               // installed by UIManager
};

ScreenHooks& screenHooks();

// The scene in play is the level scene "Gameplay" (not the tutorial).
bool inGameplay();
// GameManager.LevelSelected, or -1 without a GameManager.
int levelSelected();

// Level controller.
void nextCheckpoint(float delay);   // OnNextCheckpoint(delay)
void playEndCutScene();             // PlayEndCutCam
bool outcomeDecided();              // LevelCompleteOrFail (false without a controller)
bool cutScenePlaying();             // cutScenePlaying (false without a controller)
hb::SceneObject* currentOpponent(); // CurrentEnemyAi, or nullptr
hb::SceneObject* currentPlayer();   // CurrentPlayer, or nullptr
hb::SceneObject* interactionBtn();  // interactionBtn, or nullptr

// HUD.
bool hudPresent();
hb::SceneObject* hudInteractButton(); // UIManager.InteractButton, or nullptr
hb::SceneObject* hudDropButton();     // UIManager.DropButton, or nullptr
void openLevelComplete();
void openLevelFail(float delay);            // the fail panel DELAY seconds later
void addTempCoinsGems(int coins, int gems); // AddTempCoins_Gems
hb::SceneObject* hudJumpText();             // UIManager.JumpText, or nullptr
hb::SceneObject* hudJoyStick();             // UIManager.joyStick, or nullptr
void showDoorLocked();                      // UIManager.DoorLockedText shown

// Opponent (the "mypatrol" on the current opponent).
void hideOpponentDummy();    // its DummyAi object
void opponentLookAtPlayer(); // LookAtPlayer

} // namespace player::level
