/*
 * Runs one level from its start cut-scene to the win or fail panel. start takes the selected mode
 * and level from GameManager, plays the start cut-scene, and AfterStartCutCam then places the
 * player, guidance and opponent. During play other objects report through the hooks installed in
 * awake, and OnNextCheckpoint moves CurrentCheckPoint along until the level's task texts run out.
 * LevelCompleteOrFail is the shared latch: the first of PlayEndCutCam and PlayFailCutCam to set it
 * decides the outcome, and the other then returns at once.
 */
#include "gameplay/gameplay_handler.h"

#include "core/game_manager.h"
#include "gameplay/i_level_handler.h"
#include "gameplay/late_bound.h"
#include "gameplay/sound_cues.h"
#include "gameplay/ui_manager.h"
#include "opponent/mypatrol.h"
#include "player/controls_gate.h"
#include "player/doors/door.h"
#include "player/guidance/destination_finder.h"
#include "player/interaction/level_link.h"
#include "player/interaction/player_manager.h"
#include "player/level_calls.h"
#include "player/movement_controller.h"
#include "player/zones/button_volumes.h"

#include "engine/anim/animator.h"
#include "engine/anim/timeline.h"
#include "engine/app/application.h"
#include "engine/input/touch_controls.h"
#include "engine/log/log.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/scene/engine.h"
#include "engine/scene/registry.h"
#include "engine/time/clock.h"
#include "engine/ui/rect_transform.h"

namespace {

constexpr float kAnimalsDelay = 2;      // seconds after the player is shown
constexpr float kFridgeDelay = 2;       // seconds the fridge animates before it is stopped
constexpr float kWinPanelDelay = 1;     // seconds from a win without end cut-scene to the panel
constexpr float kWaterCycle = 40;       // seconds of one water scroll
constexpr int kGameplayFrameRate = 300; // gameplay aims high; nothing sets it back
constexpr int kHighQuality = 2;
constexpr int kCheckpointStartLevel = 3; // starts at task 1 with its pickable shown
constexpr int kRollerSkateLevel = 15;    // task advances hide the generic interaction button
constexpr float kCaughtPanelDelay = 3;   // seconds from the opponent's catch to the fail panel

GameManager* gm() {
    return GameManager::instance.get();
}

// Subsystems that are not built yet, reached by their registered names.
const hb::NamedMember kApplyCustomization{"PlayerCustomizationHandler", "ApplyCatCustomization",
                                          hb::MemberKind::method(), "Gameplay: level set-up"};

// An empty or dead reference is skipped silently, so callers can pass optional content fields
// without testing them.
void show(const gameplay::ObjectRef& o, bool on) {
    if (hb::SceneObject* s = o.get()) s->setActive(on);
}

// A wait of D seconds; a length of 0 or less still waits for the next frame.
hb::detail::WaitAwaiter waitFor(float d) {
    return d > 0 ? hb::waitSeconds(d) : hb::nextFrame();
}

// Copies position and rotation only; the object keeps its own scale.
void placeAt(hb::SceneObject& o, const hb::SceneObject& pose) {
    o.transform.setPosition(pose.transform.position());
    o.transform.setRotation(pose.transform.rotation());
}

void setObjective(const std::string& text) {
    UIManager* ui = UIManager::instance.get();
    if (hb::Text* t = ui ? ui->GameplayObjectiveText.get() : nullptr) t->SetText(text);
}

// Takes a pointer to member so that the lookup of UIManager and its null test stay in one place:
// the caller names the field, and nothing happens when there is no UIManager.
void showHud(hb::Ref<hb::SceneObject> UIManager::*member, bool on) {
    if (UIManager* ui = UIManager::instance.get()) show(ui->*member, on);
}

} // namespace

// A Timeline on the object itself wins over one found among its children. The result is null when
// neither exists, and callers then treat the length as 0.
hb::Timeline* cutSceneTimeline(hb::SceneObject* o) {
    if (!o) return nullptr;
    if (auto* t = o->getComponent<hb::Timeline>()) return t;
    return o->getComponentInChildren<hb::Timeline>(true);
}

void GameplayHandler::awake() {
    // The first handler keeps the role. A second one leaves here before it installs anything, so
    // the hooks stay with the first.
    if (instance) return;
    instance = this;
    // This gate is not cleared in onDestroy, so it captures a Ref instead of this. Once the
    // handler is gone it answers true, and the controls count as live.
    player::setControlsGate([self = hb::Ref<GameplayHandler>(this)] {
        const GameplayHandler* h = self.get();
        return !h || h->playerControlsLive();
    });
    // The character reports its death up to the level; its fail cut-scene lasts 2 s.
    player::levelHooks().characterDied.install(this, [this] {
        // Controls go off before the outcome is tested, so they are taken away even when
        // PlayFailCutCam finds the level already decided and returns.
        DisactiveControlls();
        PlayFailCutCam(2);
    });
    // The player's objects report task steps and the win up to the level, and ask it whether the
    // outcome is decided, whether a cut-scene is on screen and which opponent is in use.
    player::level::screenHooks().controller.install(
        this, {
                  .nextCheckpoint = [this](float delay) { OnNextCheckpoint(delay); },
                  .playEndCutScene = [this] { PlayEndCutCam(); },
                  .outcomeDecided = [this] { return LevelCompleteOrFail; },
                  .cutScenePlaying = [this] { return cutScenePlaying(); },
                  .currentOpponent = [this] { return CurrentEnemyAi.get(); },
                  .currentPlayer = [this] { return CurrentPlayer.get(); },
                  .interactionButton = [this] { return interactionBtn.get(); },
              });
}

void GameplayHandler::onDestroy() {
    // Both sets of hooks captured a raw this, so they must be cleared before the object goes; a
    // later call would otherwise reach a destroyed handler.
    player::levelHooks().characterDied.clear(this);
    player::level::screenHooks().controller.clear(this);
}

// Returns null for an index outside the catalogue and logs nothing. The pointer leads into the
// vectors themselves, so it must not be kept across a change to modes or their levels.
Levels* GameplayHandler::levelAt(int mode, int lvl) {
    if (mode < 0 || size_t(mode) >= modes.size()) return nullptr;
    auto& levels = modes[size_t(mode)].levels;
    if (lvl < 0 || size_t(lvl) >= levels.size()) return nullptr;
    return &levels[size_t(lvl)];
}

Levels* GameplayHandler::level() {
    Levels* l = levelAt(CurrentMode, CurrentLevel);
    // Nearly every step asks for the level, so a missing one is logged the first time only.
    // Callers still get null and have to test it.
    if (!l && !reportedMissingLevel_) {
        reportedMissingLevel_ = true;
        hb::logError("Gameplay: the catalogue has no level {} in mode {} ({} modes)", CurrentLevel,
                     CurrentMode, modes.size());
    }
    return l;
}

void GameplayHandler::start() {
    GameManager* g = gm();
    // Post-processing is touched at quality index 2 alone: on in mode 0, off in the other modes.
    // At other qualities the camera keeps its own setting.
    if (g && g->QualityIndex == kHighQuality) {
        hb::Camera* cam = CatCam ? CatCam->getComponent<hb::Camera>() : nullptr;
        if (cam)
            cam->postProcessing = g->ModeSelected == 0;
        else
            hb::logWarning("Gameplay: CatCam has no Camera, post-processing left as it is");
    }

    if (hb::MeshRenderer* water = WaterMaterial.get()) {
        // The offset starts at the tween's first value, so there is no jump when it begins. It
        // then moves by 0.97 in 40 s, about 0.024 per second, and Yoyo leads it back the same way
        // without end.
        water->material.offset = {0, 0.03f};
        hb::Ref<hb::MeshRenderer> ref = water;
        hb::engine()
            .tweens()
            .to(water, hb::Vec2(0, 0.03f), hb::Vec2(0, 1), kWaterCycle,
                [ref](const hb::Vec2& v) {
                    // The tween has no end of its own, so it reaches the renderer through a Ref
                    // and skips the write once the renderer is gone.
                    if (hb::MeshRenderer* r = ref.get()) r->material.offset = v;
                })
            .ease(hb::Ease::Linear)
            .loops(-1, hb::LoopType::Yoyo);
    }

    // Has to come first: it sets CurrentLevel and CurrentMode from the player's selection, and the
    // level() test after it, like all later steps, reads those two.
    BeforeStartCutCam();
    if (!level()) return; // logged: nothing of a level that does not exist can start
    // Attached before the cut-scene starts, so a click is heard from its first frame on.
    listenToSkipButton();
    PlayStartCutCam();
    gameplay::playMusic(&AudioClipsSource::GamePlayClip);
    hb::Application::setTargetFrameRate(kGameplayFrameRate);
    if (g) {
        g->GamePlayGA();
        g->GamePlayStart();
    }
}

void GameplayHandler::BeforeStartCutCam() {
    GameManager* g = gm();
    // The pad is found by position, as the second child of the canvas's first child. Reordering
    // those children in the content breaks the lookup and leads to the warning below.
    hb::SceneObject* pad =
        PlayerCanvas && PlayerCanvas->child(0) ? PlayerCanvas->child(0)->child(1) : nullptr;
    if (auto* track = pad ? pad->getComponent<hb::TouchTrackPad>() : nullptr)
        track->SetSmoothing(g ? g->SenstivityIndex : 0);
    else
        hb::logWarning(
            "Gameplay: no look track pad at PlayerCanvas/<first>/<second>; sensitivity not applied");

    // These overwrite whatever the content stored in the two registered fields. Without a
    // GameManager the level is the first of the first mode.
    CurrentLevel = g ? g->LevelSelected : 0;
    CurrentMode = g ? g->ModeSelected : 0;
    Levels* l = level();
    if (!l) return;
    setObjective(l->StartObjective);
    show(l->LevelHandler, true);
    // Point the guidance already, so the first task's marker is hidden under the start
    // cut-scene like any current marker; AfterStartCutCam points it again for the task play
    // starts at.
    pointGuidance(CurrentCheckPoint);
}

// Reached at the end of the start cut-scene, by a skip, or directly when the level has no such
// cut-scene. Each path must lead here once only, which startCutRoutine_ takes care of. The order
// inside matters: the player is chosen before the opponent is linked to it, and the task is
// settled before the guidance is pointed.
void GameplayHandler::AfterStartCutCam() {
    Levels* l = level();
    if (!l) return;
    // Sets CurrentPlayer, which ActiveEnemies further down copies into the opponent's link; the
    // other way round the patrol would be given no player.
    ActivePlayer();
    showHud(&UIManager::SkipCutCamButton, false);
    if (CurrentCheckPoint >= 0 && size_t(CurrentCheckPoint) < l->TasksDescription.size())
        setObjective(l->TasksDescription[size_t(CurrentCheckPoint)]);
    else
        hb::logWarning("Gameplay: level {} of mode {} has no objective text for task {}", CurrentLevel,
                       CurrentMode, CurrentCheckPoint);
    showHud(&UIManager::RenderPanel, false);
    show(TimeHandler, true);
    show(l->StartCutCam, false);
    // May raise CurrentCheckPoint, so it runs before the guidance is pointed: on level index 3 the
    // guide gets target 1 instead of 0.
    ForNewLevel();
    // The first task needs its guidance target too: only later tasks get one from OnNextCheckpoint.
    pointGuidance(CurrentCheckPoint);
    ActiveModeThings();
    ActiveThingsToActive();
    ActiveEnemies();
    // Reached by registered name; without an instance of that type the step is skipped.
    if (hb::Behaviour* custom = kApplyCustomization.instance()) kApplyCustomization.call(*custom);
    showHud(&UIManager::SkipBtn, true);
}

void GameplayHandler::ActivePlayer() {
    GameManager* g = gm();
    const int mode = g ? g->ModeSelected : CurrentMode;
    // PlayerTYPE has one character per mode, by index. A mode outside the list gives null, which
    // is logged below, while the canvas is still shown.
    CurrentPlayer = mode >= 0 && size_t(mode) < PlayerTYPE.size() ? PlayerTYPE[size_t(mode)] : nullptr;
    Levels* l = level();
    if (hb::SceneObject* p = CurrentPlayer.get()) {
        if (l && l->PlayerPos)
            placeAt(*p, *l->PlayerPos);
        else
            hb::logWarning("Gameplay: level {} of mode {} has no PlayerPos", CurrentLevel, CurrentMode);
        // Shown after it has been placed, so it does not appear at its scene position for a
        // moment.
        p->setActive(true);
        // The guide starts in front of whichever character the mode plays.
        if (DestinationFinderManager* guide = DestinationFinderManager::instance.get()) guide->player = p;
    } else {
        hb::logError("Gameplay: no player character for mode {}", mode);
    }
    // The object and its Canvas component are switched separately, and playerControlsLive wants
    // both on. DisactiveControlls turns off the component alone, so both are set here.
    show(PlayerCanvas, true);
    setPlayerCanvasEnabled(true);
    invoke("OwlFalse", kAnimalsDelay);
}

void GameplayHandler::pointGuidance(int task) {
    DestinationFinderManager* guide = DestinationFinderManager::instance.get();
    if (!guide) return;
    Levels* l = level();
    // DestinationTarget is indexed by task. With three targets, tasks 0 to 2 have one and task 3
    // takes the other branch.
    if (l && task >= 0 && size_t(task) < l->DestinationTarget.size()) {
        guide->currentTarget = l->DestinationTarget[size_t(task)];
    } else {
        // Emptied on purpose: otherwise the guide would keep leading to the previous task's
        // target.
        guide->currentTarget = nullptr;
        hb::logWarning("Gameplay: level {} of mode {} has no guidance target for task {}; the guide has "
                       "nowhere to lead",
                       CurrentLevel, CurrentMode, task);
    }
}

void GameplayHandler::ForNewLevel() {
    GameManager* g = gm();
    // Levels count from 0 here, so 3 is the fourth entry of the mode. Other levels keep their
    // checkpoint.
    if ((g ? g->LevelSelected : CurrentLevel) != kCheckpointStartLevel) return;
    // Task 0 counts as done, so the next OnNextCheckpoint goes to task 2.
    CurrentCheckPoint = 1;
    // Shown at once; on other levels the pickable waits for OwlFalse, 2 s after the player
    // appears.
    if (Levels* l = level()) show(l->PickableObject, true);
}

void GameplayHandler::ActiveModeThings() {
    if (CurrentMode < 0 || size_t(CurrentMode) >= modes.size()) return;
    for (auto& o : modes[size_t(CurrentMode)].ModeThingsToActive)
        show(o, true);
}

void GameplayHandler::ActiveThingsToActive() {
    if (Levels* l = level())
        for (auto& o : l->ThingsToActive)
            show(o, true);
}

void GameplayHandler::ActiveEnemies() {
    // Chosen by mode, like the player. The field is set even when the return below leaves the
    // opponent unshown, so hideOpponent and the currentOpponent hook still refer to it.
    CurrentEnemyAi =
        CurrentMode >= 0 && size_t(CurrentMode) < EnemyAi.size() ? EnemyAi[size_t(CurrentMode)] : nullptr;
    hb::SceneObject* enemy = CurrentEnemyAi.get();
    Levels* l = level();
    // Without waypoints there is neither a place to start nor a route, so the opponent keeps the
    // state it has in the scene.
    if (!enemy || !l || l->EnemyWayPoints.empty()) return;
    // Placed before it is shown, so it never appears at its scene position.
    if (hb::SceneObject* first = l->EnemyWayPoints[0].get()) placeAt(*enemy, *first);
    if (mypatrol* patrol = enemy->getComponent<mypatrol>()) {
        // The patrol gets its route and callbacks before its object is activated, so they are in
        // place when it begins to run.
        patrol->enterLevel(opponentLink(*l));
        DummyAi = patrol->DummyAi;
    } else {
        hb::logWarning("Gameplay: opponent '{}' has no mypatrol; it is shown without a patrol", enemy->name);
    }
    enemy->setActive(true);
}

// Gathers what the patrol needs from the level: the route, the flags that go with it, the player
// and two callbacks. CurrentPlayer is taken as it is now, so ActivePlayer must have run. The
// callbacks hold a Ref, not this, because the opponent may still call after the handler is
// destroyed.
opponent::LevelLink GameplayHandler::opponentLink(const Levels& l) {
    opponent::LevelLink link;
    link.waypoints = l.EnemyWayPoints;
    link.IsWalking = l.IsWalking;
    link.IsTalking = l.IsTalking;
    link.IsOnTreadmill = l.IsOnTreadmill;
    link.player = CurrentPlayer;
    hb::Ref<GameplayHandler> self = this;
    // An attack takes the controls away but decides nothing yet; the outcome waits for
    // playerCaught.
    link.attackStarted = [self] {
        if (GameplayHandler* g = self.get()) {
            showHud(&UIManager::GameplayObjectivePanel, false);
            g->DisactiveControlls();
        }
    };
    // The player's side first (the caught pose, sparks and fight sound, the fail panel 3 s later),
    // then the outcome at once. A catch after the level is won or lost changes nothing: both check
    // the outcome, and PlayFailCutCam decides once.
    link.playerCaught = [self] {
        GameplayHandler* g = self.get();
        if (!g) return;
        if (auto* pm = g->CurrentPlayer ? g->CurrentPlayer->getComponent<PlayerManager>() : nullptr)
            pm->Catch();
        g->PlayFailCutCam(kCaughtPanelDelay);
    };
    return link;
}

// Switches everything on, whatever its name suggests. ActivePlayer schedules it by this name.
void GameplayHandler::OwlFalse() {
    show(Owl, true);
    show(BIRD, true);
    if (Levels* l = level()) show(l->PickableObject, true);
}

// The number of tasks is the number of entries in TasksDescription. With three entries and a start
// at 0, the first two calls lead to tasks 1 and 2 and show their texts; the third makes the count
// 3, finds no text and schedules PlayEndCutCam after the given delay.
void GameplayHandler::OnNextCheckpoint(float delayInLevelComplete) {
    Levels* l = level();
    // Leaves before the counter moves, so a level without a LevelHandler object does not advance.
    if (!l || !l->LevelHandler) return;
    const int c = ++CurrentCheckPoint;
    // TaskswiseThings may be shorter than the task texts; past its end nothing is swapped and the
    // guide keeps its target. The test c > 0 protects the index c - 1 of the previous task's
    // object.
    if (c > 0 && size_t(c) < l->TaskswiseThings.size()) {
        show(l->TaskswiseThings[size_t(c) - 1], false);
        show(l->TaskswiseThings[size_t(c)], true);
        GameManager* g = gm();
        if ((g ? g->LevelSelected : CurrentLevel) == kRollerSkateLevel) show(interactionBtn, false);
        pointGuidance(c);
    }
    if (c >= 0 && size_t(c) < l->TasksDescription.size())
        setObjective(l->TasksDescription[size_t(c)]);
    else
        invoke("PlayEndCutCam", delayInLevelComplete);
    // The level's own script hears about every step that gets this far, including the last, where
    // the number is one past the final task.
    if (hb::SceneObject* root = l->LevelHandler.get())
        if (auto* script = root->getComponent<I_levelHandler>()) script->CheckPoint(c);
}

// Locks or unlocks the doors while their trigger objects stay as they are; AllDoorsTriggerActive
// switches the objects themselves.
void GameplayHandler::AllDoorsLocked(bool Status) {
    for (auto& o : AllDoorTriggers) {
        if (!o) continue;
        if (Door* door = o->getComponent<Door>())
            door->IsLocked(Status);
        else
            hb::logWarning("Gameplay: door trigger '{}' has no Door to lock", o->path());
    }
}

void GameplayHandler::AllDoorsTriggerActive(bool Status) {
    for (auto& o : AllDoorTriggers)
        show(o, Status);
}

// Works on the Canvas component, so the canvas object and its children stay active and can be
// brought back by the same call.
void GameplayHandler::setPlayerCanvasEnabled(bool on) {
    if (hb::Canvas* c = PlayerCanvas ? PlayerCanvas->getComponent<hb::Canvas>() : nullptr) c->setEnabled(on);
}

// Disables the whole MovementController, where a win only clears its CanControll flag and leaves
// the component enabled.
void GameplayHandler::DisactiveControlls() {
    setPlayerCanvasEnabled(false);
    if (auto* move = CurrentPlayer ? CurrentPlayer->getComponent<MovementController>() : nullptr)
        move->setEnabled(false);
}

// The answer behind the controls gate. A pause is tested first and wins over everything; after
// that the control canvas decides, by its object being active in the hierarchy and its component
// being enabled.
bool GameplayHandler::playerControlsLive() const {
    // A paused level shows a panel over play (pause, hint, the time-out offer); the panels of a
    // touch screen cover the controls, so no device reaches the character behind them either.
    if (const GameManager* g = gm(); g && g->gamePaused()) return false;
    const hb::SceneObject* canvasObject = PlayerCanvas.get();
    if (!canvasObject) return true; // nothing to follow: the level has no control canvas
    // An object without a Canvas is judged by its active state alone.
    const hb::Canvas* c = hb::Canvas::on(*canvasObject);
    return canvasObject->activeInHierarchy() && (!c || c->enabled());
}

void GameplayHandler::OnTapToStartBtnClick() {
    setPlayerCanvasEnabled(true);
    // GameManager holds the pause state, so the game is resumed through it; setting the time scale
    // directly serves only when there is none.
    if (GameManager* g = gm())
        g->isGamePaused(false);
    else
        hb::Time::setTimeScale(1);
}

// Swaps the level's pickable for the trap on the floor, shows Task2 and takes the interaction
// button away.
void GameplayHandler::MouseTrap() {
    if (Levels* l = level()) show(l->PickableObject, false);
    show(floorMouseTrap, true);
    show(floorMouseParticale, false);
    show(Task2, true);
    show(floorMouseParticale, false);
    show(interactionBtn, false);
}

// Enabling the Animator sets the fridge in motion; AnimatorFrige disables it again 2 s later and
// opens the next step.
void GameplayHandler::MouseCheeze() {
    if (auto* a = Frige ? Frige->getComponent<hb::Animator>() : nullptr) a->setEnabled(true);
    invoke("AnimatorFrige", kFridgeDelay);
}

// Runs when the fridge has moved for its 2 s. Disabling the Animator stops it where it is, the two
// buttons of the earlier steps go, and the collider of cheezs is enabled last.
void GameplayHandler::AnimatorFrige() {
    if (auto* a = Frige ? Frige->getComponent<hb::Animator>() : nullptr) a->setEnabled(false);
    show(ParticalestriggersFalse, false);
    if (TuckBocOpen* box = TuckBocOpen::Instance.get()) show(box->interactbtn, false);
    if (FrigeOpen* fridge = FrigeOpen::Instance.get()) show(fridge->PickButton, false);
    if (auto* box = cheezs ? cheezs->getComponent<hb::BoxCollider>() : nullptr) box->setEnabled(true);
}

// Moves the cheese from the world to the mouth by hiding one object and showing another; nothing
// is re-parented.
void GameplayHandler::Cheese() {
    show(cheezs, false);
    if (CheeseCollider* cheese = CheeseCollider::Instance.get()) show(cheese->ButtonInteract, true);
    show(MouthCheese, true);
    show(FinalTask, true);
}

// Cut-scenes and outcome ---------------------------------------------------------------------------

void GameplayHandler::PlayStartCutCam() {
    Levels* l = level();
    hb::SceneObject* cut = l ? l->StartCutCam.get() : nullptr;
    if (!cut) {
        // No routine is started on this path, so startCutRoutine_ stays 0 and a later skip click
        // only hides the button.
        AfterStartCutCam();
        return;
    }
    cut->setActive(true);
    hb::Timeline* t = cutSceneTimeline(cut);
    if (!t)
        hb::logWarning("Gameplay: start cut-scene '{}' has no Timeline; the level starts at once", cut->name);
    // Length 0 stands for a cut-scene without a Timeline. waitFor turns it into a wait for the
    // next frame, so the level starts one frame later.
    duration = t ? t->length() : 0;
    // The id marks the start cut-scene as running and lets a skip stop it. StartCutcam waits at
    // least a frame before it clears the id, so this assignment cannot overwrite that 0.
    startCutRoutine_ = startRoutine(StartCutcam(duration));
}

void GameplayHandler::listenToSkipButton() {
    UIManager* ui = UIManager::instance.get();
    hb::SceneObject* button = ui ? ui->SkipCutCamButton.get() : nullptr;
    hb::Button* b = button ? button->getComponent<hb::Button>() : nullptr;
    if (!b) {
        if (button)
            hb::logWarning("Gameplay: SkipCutCamButton '{}' has no Button; it cannot skip", button->name);
        return;
    }
    // Whatever else the content binds to the button, a click ends the start cut-scene.
    b->onClick.addListener([self = hb::Ref<GameplayHandler>(this)] {
        if (GameplayHandler* h = self.get()) h->OnSkipCutCamBtnClick();
    });
}

void GameplayHandler::OnSkipCutCamBtnClick() {
    // 0 means that the start cut-scene has ended or never ran. Going on would set the level up a
    // second time, so only the button is hidden.
    if (!startCutRoutine_) {
        showHud(&UIManager::SkipCutCamButton, false);
        return;
    }
    // Stopped before the level is set up; left running, the routine would call AfterStartCutCam
    // again at the end of the timeline.
    stopRoutine(startCutRoutine_);
    startCutRoutine_ = 0;
    AfterStartCutCam(); // hides the cut-scene (its timeline stops) and this button
}

bool GameplayHandler::cutScenePlaying() {
    // Uses levelAt and not level(), so that a mere query from outside never logs a missing level.
    Levels* l = levelAt(CurrentMode, CurrentLevel);
    if (!l) return false;
    auto on = [](const gameplay::ObjectRef& o) { return o && o->activeInHierarchy(); };
    // The start cut-scene counts while its routine is pending. The end one counts once the outcome
    // is decided and its object is active, so after a failure, where EndCutCam is not shown here,
    // the answer is false.
    return startCutRoutine_ != 0 || (LevelCompleteOrFail && on(l->EndCutCam));
}

void GameplayHandler::hideOpponent() {
    show(CurrentEnemyAi, false);
}

void GameplayHandler::PlayEndCutCam() {
    // The last checkpoint schedules this call with a delay, and a failure can come first. With a
    // delay of 2 s and a catch after 1 s, the failure stands and the late call ends here.
    if (LevelCompleteOrFail) return;
    showHud(&UIManager::GameplayObjectivePanel, false);
    LevelCompleteOrFail = true;
    setPlayerCanvasEnabled(false);
    if (auto* move = CurrentPlayer ? CurrentPlayer->getComponent<MovementController>() : nullptr)
        move->CanControll = false;
    hideOpponent();
    Levels* l = level();
    if (hb::SceneObject* cut = l ? l->EndCutCam.get() : nullptr) {
        cut->setActive(true);
        hb::Timeline* t = cutSceneTimeline(cut);
        if (!t) hb::logWarning("Gameplay: end cut-scene '{}' has no Timeline", cut->name);
        duration = t ? t->length() : 0;
        startRoutine(EndCutcam(duration));
    } else {
        // WinCutcam ignores its argument: duration still holds the start cut-scene's length at
        // this point, and the wait is a fixed second.
        startRoutine(WinCutcam(duration));
    }
}

void GameplayHandler::PlayFailCutCam(float _duration) {
    // A catch, a death or a repeated call after the decision stops here, before it can resume a
    // paused game or open a second panel.
    if (LevelCompleteOrFail) return;
    showHud(&UIManager::GameplayObjectivePanel, false);
    // The fail sequence runs at full speed even when the game was paused.
    if (GameManager* g = gm())
        g->isGamePaused(false);
    else
        hb::Time::setTimeScale(1);
    LevelCompleteOrFail = true;
    setPlayerCanvasEnabled(false);
    hideOpponent();
    // The wait inside runs on scaled time, so a game still paused would never reach the fail
    // panel; that is why the pause is lifted first. The length is the caller's: 2 s after a death,
    // 3 s after a catch.
    startRoutine(FailCutcam(_duration));
}

hb::Routine GameplayHandler::StartCutcam(float _duration) {
    co_await waitFor(_duration);
    // Cleared before the set-up begins, so that cutScenePlaying no longer reports the start
    // cut-scene and a late skip click cannot run the set-up again.
    startCutRoutine_ = 0;
    AfterStartCutCam();
}

hb::Routine GameplayHandler::EndCutcam(float _duration) {
    // Lasts as long as the end timeline, or one frame when there is none. The cut-scene object is
    // not hidden afterwards, so it stays on behind the panel.
    co_await waitFor(_duration);
    if (UIManager* ui = UIManager::instance.get())
        ui->OpenLevelComplete();
    else
        hb::logWarning("Gameplay: no UIManager to open the level-complete panel");
}

hb::Routine GameplayHandler::WinCutcam(float) {
    co_await hb::waitSeconds(kWinPanelDelay);
    if (UIManager* ui = UIManager::instance.get())
        ui->OpenLevelComplete();
    else
        hb::logWarning("Gameplay: no UIManager to open the level-complete panel");
}

hb::Routine GameplayHandler::FailCutcam(float _duration) {
    co_await waitFor(_duration);
    // Looked up after the wait, since the UIManager may have gone meanwhile.
    if (UIManager* ui = UIManager::instance.get())
        ui->OpenLevelFail();
    else
        hb::logWarning("Gameplay: no UIManager to open the level-fail panel");
}

// Registration -------------------------------------------------------------------------------------

HB_TYPE(Levels) {
    // The strings are the names the content uses, so a renamed member must keep its string or the
    // content must change with it.
    t.field("TasksDescription", &Levels::TasksDescription);
    t.field("TaskswiseThings", &Levels::TaskswiseThings);
    t.field("ThingsToActive", &Levels::ThingsToActive);
    t.field("StartObjective", &Levels::StartObjective);
    t.field("PlayerPos", &Levels::PlayerPos);
    t.field("EnemyWayPoints", &Levels::EnemyWayPoints);
    t.field("IsWalking", &Levels::IsWalking);
    t.field("IsTalking", &Levels::IsTalking);
    t.field("IsOnTreadmill", &Levels::IsOnTreadmill);
    t.field("StartCutCam", &Levels::StartCutCam);
    t.field("EndCutCam", &Levels::EndCutCam);
    t.field("LevelHandler", &Levels::LevelHandler);
    t.field("Time", &Levels::Time);
    t.field("DestinationTarget", &Levels::DestinationTarget);
    t.field("PickableObject", &Levels::PickableObject);
}

HB_TYPE(Modes) {
    t.field("ModeThingsToActive", &Modes::ModeThingsToActive);
    t.field("levels", &Modes::levels);
}

HB_TYPE(GameplayHandler) {
    using G = GameplayHandler;
    t.field("WaterMaterial", &G::WaterMaterial);
    t.field("TimeHandler", &G::TimeHandler);
    t.field("AllDoorTriggers", &G::AllDoorTriggers);
    t.field("modes", &G::modes);
    t.field("PlayerTYPE", &G::PlayerTYPE);
    t.field("CatCam", &G::CatCam);
    t.field("DummyAi", &G::DummyAi);
    t.field("PlayerCanvas", &G::PlayerCanvas);
    t.field("EnemyAi", &G::EnemyAi);
    // Run-time state such as this is registered next to the settings. CurrentEnemyAi,
    // CurrentPlayer, CurrentLevel and CurrentMode are assigned while the level starts, so values
    // given in the content do not last.
    t.field("CurrentEnemyAi", &G::CurrentEnemyAi);
    t.field("CurrentLevel", &G::CurrentLevel);
    t.field("CurrentMode", &G::CurrentMode);
    t.field("CurrentPlayer", &G::CurrentPlayer);
    t.field("duration", &G::duration);
    t.field("CurrentCheckPoint", &G::CurrentCheckPoint);
    t.field("LevelCompleteOrFail", &G::LevelCompleteOrFail);
    t.field("Owl", &G::Owl);
    t.field("BIRD", &G::BIRD);
    t.field("interactionBtn", &G::interactionBtn);
    t.field("floorMouseTrap", &G::floorMouseTrap);
    t.field("floorMouseParticale", &G::floorMouseParticale);
    t.field("Task2", &G::Task2);
    t.field("Frige", &G::Frige);
    t.field("ParticalestriggersFalse", &G::ParticalestriggersFalse);
    t.field("cheezs", &G::cheezs);
    t.field("MouthCheese", &G::MouthCheese);
    t.field("FinalTask", &G::FinalTask);
    t.field("AiCameraImage", &G::AiCameraImage);
    t.field("PlayerCustomization", &G::PlayerCustomization);
    t.field("Femaleplayer", &G::Femaleplayer);
    t.field("Maleplayer", &G::Maleplayer);
    t.field("CutCamCamera", &G::CutCamCamera);
    t.field("CurrrentTarget", &G::CurrrentTarget);
    // Registered methods can be called by name from content. OwlFalse, AnimatorFrige and
    // PlayEndCutCam are also named in invoke calls above, so those strings have to match the ones
    // here.
    t.method("OnNextCheckpoint", &G::OnNextCheckpoint);
    t.method("AllDoorsLocked", &G::AllDoorsLocked);
    t.method("AllDoorsTriggerActive", &G::AllDoorsTriggerActive);
    t.method("DisactiveControlls", &G::DisactiveControlls);
    t.method("OnTapToStartBtnClick", &G::OnTapToStartBtnClick);
    t.method("MouseTrap", &G::MouseTrap);
    t.method("MouseCheeze", &G::MouseCheeze);
    t.method("Cheese", &G::Cheese);
    t.method("AnimatorFrige", &G::AnimatorFrige);
    t.method("OwlFalse", &G::OwlFalse);
    t.method("PlayStartCutCam", &G::PlayStartCutCam);
    t.method("PlayEndCutCam", &G::PlayEndCutCam);
    t.method("PlayFailCutCam", &G::PlayFailCutCam);
    t.method("OnSkipCutCamBtnClick", &G::OnSkipCutCamBtnClick);
    t.method("BeforeStartCutCam", &G::BeforeStartCutCam);
    t.method("AfterStartCutCam", &G::AfterStartCutCam);
}
