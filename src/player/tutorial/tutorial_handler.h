// player/tutorial/tutorial_handler: the controller of the first-run tutorial ("MainMenuTutorial").
//
// The intro cut-scene plays; at its end (TimelineRenderHandler) ActivePlayer hands the character
// over at PlayerPos. From then on the player is taught one control per step. The handler does not
// know the order of the exercises: the behaviours the player uses call it when an exercise is
// done — walking into a marked zone (TriggerZoneMainMenu) or the first jump (MovementController)
// call NextControllActive then NextBlackImage; picking the cheese up (ObjectToPick) does the same;
// dropping it calls DropBtnClick, which counts once and starts CheckRun. Each step shows the
// step's objective text, reveals its control (controls shown stay shown) and swaps the hint
// picture; step 1 hides control 0 again and step 3 shows it back with the cheese and the trap.
// The run exercise ends the tutorial: the first frame the stamina bar is below 0.7 the
// congratulation and fireworks show, the controls go, and 8 s later the main menu loads. The
// skip button leaves at once. A keyboard's Shift presses the run button during the run exercise
// (Shift alone runs without tiring, so it could never finish it); the run lasts until the stick
// is let go, as the button's does.
//
// The content sets Objectives, ImgaesToActive, ControllsToActive in step order, and Exercises:
// per step the object that exercise needs (the zone, the character, the cheese...). A step whose
// exercise object is unset or gone is skipped with one warning (as if done), so a broken scene
// still ends in the main menu. DropStep names the step the drop finishes.
//
// Content:
//   {"type": "TutorialHandler", "Objectives": ["Walk to the ring", "Jump!"], "ControllsToActive":
//    [{"ref": 5}, {"ref": 6}], "Exercises": [{"ref": 9}, {"ref": 2}], "StaminaFillImage": {"ref": 7},
//    "ObjectiveText": {"ref": 8}, "CurrentPlayer": {"ref": 2}, "PlayerPos": {"ref": 3}, ...}
// Main thread only. Depends on core/game_manager, audio, player/movement_controller, engine ui.
#pragma once

#include "engine/scene/behaviour.h"
#include "engine/scene/handle.h"
#include "engine/scene/object.h"
#include "engine/time/routine.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"

#include <cstdint>
#include <string>
#include <vector>

class TutorialHandler : public hb::Behaviour {
public:
    using ObjectList = std::vector<hb::Ref<hb::SceneObject>>;
    static inline hb::Ref<TutorialHandler> instance;

    static constexpr float kEndBelow = 0.7f;   // stamina bar fill that ends the run exercise
    static constexpr float kMainMenuDelay = 8; // seconds from the congratulation to the menu
    static constexpr int kCheeseStep = 3;      // the step that brings the cheese and the trap
    static constexpr const char* kMainMenu = "MainMenu";

    hb::Ref<hb::SceneObject> SkipBtn;             // hidden when the player gets control
    hb::Ref<hb::SceneObject> FireWroksParticles;  // shown at the end
    hb::Ref<hb::Canvas> canvas;                   // the control canvas, disabled at the end
    hb::Ref<hb::SceneObject> Cheese, Trape;       // shown at step 3
    std::vector<std::string> Objectives;          // objective text per step
    hb::Ref<hb::SceneObject> RenderPanelMainMenu; // shown while the intro holds
    hb::Ref<hb::SceneObject> DropButton;          // the tutorial's drop button
    ObjectList ImgaesToActive;                    // hint picture per step
    ObjectList ControllsToActive;                 // control revealed per step
    ObjectList BlackImages;                       // cover images, one removed per exercise
    hb::Ref<hb::Image> StaminaFillImage;          // the character's stamina bar
    hb::Ref<hb::Text> ObjectiveText;              // shows the current objective
    hb::Ref<hb::SceneObject> CongratulationsText; // shown at the end
    hb::Ref<hb::SceneObject> PlayerPos;           // where the character is placed
    hb::Ref<hb::SceneObject> CurrentPlayer;       // the character (MovementController, PlayerManager)
    hb::Ref<hb::SceneObject> PlayerCanvas;        // the character's control canvas
    hb::Ref<hb::SceneObject> PlayerMat;           // the character whose textured meshes wear PlayerTexture
    std::string PlayerTexture;                    // the default fur texture
    int32_t ControllsIndex = 0;                   // current step
    int32_t ImagesIndex = 0;                      // hint picture shown
    int32_t BlackImageIndex = 0;                  // next cover image to remove
    ObjectList Exercises;                         // per step: what its exercise needs (may be shorter)
    int32_t DropStep = 4;                         // the step the drop exercise finishes

    void awake() override;
    void start() override;
    void update() override;

    void ActivePlayer();
    void NextControllActive();
    // The same, DELAY seconds later (a delayed call by name).
    void NextControllActive(float Delay);
    void NextBlackImage();
    void NextImageActive();
    void DropBtnClick();
    void OnSkipBtnClick();
    void GenericBtnClick();
    void MainPanelDelay();
    hb::Routine CheckRun();

    // State the registry does not carry, for tests.
    bool dropCounted() const { return OneTime; }
    bool finished() const { return finished_; }

private:
    void showStep();
    void skipMissingExercise();
    void finish();
    class MovementController* movement() const;

    bool OneTime = false;   // the drop exercise has been counted
    bool finished_ = false; // the congratulation is up
    bool skipping_ = false; // inside skipMissingExercise
};
