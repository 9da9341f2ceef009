// player/interaction/level_link: what the interactable objects and the character's presence ask
// of the screens above them — the level controller ("GameplayHandler": task steps, the end
// cut-scene, whether the outcome is decided, the opponent in use), the HUD ("UIManager": its
// interact and drop buttons, the result panels), the first-run tutorial ("TutorialHandler") and
// the opponent's patrol ("mypatrol"). The player library sits below those screens and beside the
// opponent, so every call goes by registered type, field and method name through the engine's
// resolver (each site declared once, checked when the game boots): the arrows stay one way. A
// screen that is absent makes a call do nothing (with a debug line), and a query reads as "none"
// — fixture scenes and the tutorial run without most of them.
//
// Main thread only. Depends on the scene core and resolver, core/game_manager.
#pragma once

#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"

#include <string_view>

namespace player::level {

// The scene in play is the level scene "Gameplay" (not the tutorial).
bool inGameplay();
// GameManager.LevelSelected, or -1 without a GameManager.
int levelSelected();

// Level controller.
void nextCheckpoint(float delay);   // OnNextCheckpoint(delay)
void playEndCutScene();             // PlayEndCutCam
bool outcomeDecided();              // LevelCompleteOrFail (false without a controller)
hb::SceneObject* currentOpponent(); // CurrentEnemyAi, or nullptr

// HUD.
bool hudPresent();
hb::SceneObject* hudInteractButton(); // UIManager.InteractButton, or nullptr
hb::SceneObject* hudDropButton();     // UIManager.DropButton, or nullptr
void openLevelComplete();
void openLevelFail(float delay); // the fail panel DELAY seconds later

// Tutorial: "NextControllActive", "NextBlackImage" or "DropBtnClick".
void tutorialCall(std::string_view method);

// Opponent (the "mypatrol" on the current opponent).
void hideOpponentDummy();    // its DummyAi object
void opponentLookAtPlayer(); // LookAtPlayer

} // namespace player::level
