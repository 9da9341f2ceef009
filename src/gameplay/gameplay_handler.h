// gameplay/gameplay_handler: the controller of the "Gameplay" scene, which holds every level of
// both modes at once. At start it reads the chosen mode and level from GameManager, looks the
// level up in its catalogue (modes → levels), plays the level's start cut-scene, places and shows
// the mode's player and opponent, shows the content of the mode and the level and starts the
// timer. Level content reports each finished task with OnNextCheckpoint; after the last task the
// end cut-scene is scheduled. The two outcomes of a level, PlayEndCutCam (won) and PlayFailCutCam
// (lost), are one-shot: the first decides and every later call of either is ignored.
//
// The catalogue is scene content: see docs/gameplay.md for what a level record must hold.
// Main thread only; every wait runs in scaled game time.
// The opponent of the mode gets the level's waypoints, behaviour switches and player, and the calls
// back into the level (its attack takes the controls, its catch fails the level) from ActiveEnemies.
// Depends on core/game_manager, audio, player/movement_controller, player/interaction/player_manager
// (the player's side of a catch), player/interaction/level_link (the calls the player's objects
// make: task steps, the win, the outcome, the opponent in use), opponent/mypatrol,
// player/zones/button_volumes (the fridge level's buttons),
// gameplay/ui_manager, gameplay/late_bound, player/controls_gate, the engine scene, ui, render, anim.
#pragma once

#include "opponent/level_link.h"

#include "engine/render/mesh_renderer.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"
#include "engine/scene/record_codec.h"
#include "engine/time/routine.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hb {
class Timeline;
}

namespace gameplay {
using ObjectRef = hb::Ref<hb::SceneObject>;
using ObjectList = std::vector<hb::Ref<hb::SceneObject>>;
} // namespace gameplay

// One level of the catalogue. Every list is indexed by task; TasksDescription's length is the
// number of tasks. Transform fields are objects whose position and rotation are used.
struct Levels {
    HB_INLINE_RECORD;
    std::vector<std::string> TasksDescription; // objective text per task
    gameplay::ObjectList TaskswiseThings;      // content group per task: the current one is shown
    gameplay::ObjectList ThingsToActive;       // shown once the level has started
    std::string StartObjective;                // objective text during set-up
    gameplay::ObjectRef PlayerPos;             // the player's start pose
    gameplay::ObjectList EnemyWayPoints;       // opponent patrol; [0] is its start; empty: none
    bool IsWalking = false;                    // opponent behaviour switches (read by the patrol)
    bool IsTalking = false;
    bool IsOnTreadmill = false;
    gameplay::ObjectRef StartCutCam;        // start cut-scene (an object with a Timeline); may be unset
    gameplay::ObjectRef EndCutCam;          // end cut-scene; may be unset (then the panel follows after 1 s)
    gameplay::ObjectRef LevelHandler;       // the level's root, shown at set-up; unset: tasks never advance
    float Time = 120;                       // time limit, seconds
    gameplay::ObjectList DestinationTarget; // guidance target per task
    gameplay::ObjectRef PickableObject;     // the level's special pickable object
};

// One mode of the catalogue: 0 = Cat Mode, 1 = Maid Mode.
struct Modes {
    HB_INLINE_RECORD;
    gameplay::ObjectList ModeThingsToActive; // shown at the start of every level of the mode
    std::vector<Levels> levels;              // by level number from 0
};

class GameplayHandler : public hb::Behaviour {
public:
    static inline hb::Ref<GameplayHandler> instance;

    hb::Ref<hb::MeshRenderer> WaterMaterial; // the water surface; its texture offset scrolls (not isStatic)
    gameplay::ObjectRef TimeHandler;         // the level timer's object, shown when the level starts
    gameplay::ObjectList AllDoorTriggers;    // every door trigger object of the house (each with a Door)
    std::vector<Modes> modes;                // the catalogue, by mode number
    gameplay::ObjectList PlayerTYPE;         // player character per mode: [0] the cat, [1] the maid
    gameplay::ObjectRef CatCam;              // the camera object whose Camera has the post-processing
    gameplay::ObjectRef DummyAi;             // the opponent's dummy, taken from its patrol
    gameplay::ObjectRef PlayerCanvas;        // in-level control canvas (Canvas on this object)
    gameplay::ObjectList EnemyAi;            // opponent per mode
    gameplay::ObjectRef CurrentEnemyAi;      // the opponent in use; may be unset
    int32_t CurrentLevel = 0;                // copies of GameManager's choice, taken at set-up
    int32_t CurrentMode = 0;
    gameplay::ObjectRef CurrentPlayer;
    float duration = 0;                 // seconds of the cut-scene started last
    int32_t CurrentCheckPoint = 0;      // index of the current task (content: 0)
    bool LevelCompleteOrFail = false;   // set once the level's outcome has begun
    gameplay::ObjectRef Owl, BIRD;      // ambient animals, shown 2 s after the player
    gameplay::ObjectRef interactionBtn; // the HUD's generic interaction button
    // The mouse-trap level.
    gameplay::ObjectRef floorMouseTrap, floorMouseParticale, Task2;
    // The fridge-and-cheese level.
    gameplay::ObjectRef Frige, ParticalestriggersFalse, cheezs, MouthCheese, FinalTask;
    // Held for the content; no operation uses them.
    gameplay::ObjectRef AiCameraImage, PlayerCustomization, Femaleplayer, Maleplayer, CutCamCamera;
    int32_t CurrrentTarget = 0;

    void awake() override;
    void start() override;
    void onDestroy() override;

    // The level record of CurrentMode/CurrentLevel, or nullptr (logged once) when the catalogue
    // has no such entry.
    Levels* level();
    // The record of MODE/LEVEL without logging (the timer's look-up).
    Levels* levelAt(int mode, int level);

    // Set-up and start.
    void BeforeStartCutCam();
    void AfterStartCutCam();
    void ActivePlayer();
    void ForNewLevel();
    // Points the guide at TASK's target (none, with a warning, when the level has none for it).
    void pointGuidance(int task);
    void ActiveModeThings();
    void ActiveThingsToActive();
    void ActiveEnemies();
    void OwlFalse();

    // Tasks and controls.
    void OnNextCheckpoint(float delayInLevelComplete);
    void AllDoorsLocked(bool Status);
    void AllDoorsTriggerActive(bool Status);
    void DisactiveControlls();
    void OnTapToStartBtnClick();
    // The player's controls are live while PlayerCanvas is shown and its Canvas enabled and the
    // game is not paused: every path that takes the on-screen controls away (a result panel, an
    // outcome, a paused panel) takes the keyboard, mouse look and gamepad with them. Installed
    // as the player's controls gate.
    bool playerControlsLive() const;

    // Level-specific hooks bound to content buttons.
    void MouseTrap();
    void MouseCheeze();
    void AnimatorFrige();
    void Cheese();

    // Cut-scenes and outcome.
    void PlayStartCutCam();
    void PlayEndCutCam();
    void PlayFailCutCam(float _duration);
    // The HUD's skip button (UIManager.SkipCutCamButton, whose Button the controller listens to
    // from its start): the start cut-scene ends now and play begins (the button hides). Once
    // play has begun it only hides the button.
    void OnSkipCutCamBtnClick();
    // True while the level's start or end cut-scene is on screen (the HUD steps aside).
    bool cutScenePlaying();
    hb::Routine StartCutcam(float _duration);
    hb::Routine EndCutcam(float _duration);
    hb::Routine WinCutcam(float _duration);
    hb::Routine FailCutcam(float _duration);

private:
    opponent::LevelLink opponentLink(const Levels& l);
    void setPlayerCanvasEnabled(bool on);
    void hideOpponent();
    void listenToSkipButton();
    bool reportedMissingLevel_ = false;
    hb::RoutineId startCutRoutine_ = 0; // the start cut-scene's wait while it runs
};

// The Timeline of a cut-scene object (on it or below it), or nullptr.
hb::Timeline* cutSceneTimeline(hb::SceneObject* o);
