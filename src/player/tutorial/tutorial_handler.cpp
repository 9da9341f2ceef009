/*
 * Leads the player through numbered steps, with ControllsIndex choosing the control, objective and
 * exercise, while the two image lists keep their own indices. ActivePlayer hands over the
 * character; pick-ups then call NextControllActive, and the first DropBtnClick starts CheckRun,
 * which watches the stamina bar. finish() ends the tutorial once and schedules the return to the
 * main menu. Steps whose exercise is absent from the scene are passed over by making the calls the
 * player's action would have made.
 */
#include "player/tutorial/tutorial_handler.h"

#include "player/movement_controller.h"

#include "audio/sound_cues.h"
#include "core/game_manager.h"

#include "engine/input/input_system.h"
#include "engine/log/log.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/engine.h"
#include "engine/scene/registry.h"

namespace {

void show(const hb::Ref<hb::SceneObject>& o, bool on) {
    if (hb::SceneObject* s = o.get()) s->setActive(on);
}

// Out-of-range indices are ignored, so callers may step one past the end of a list.
template <class List>
void showAt(const List& list, int32_t i, bool on) {
    if (i >= 0 && size_t(i) < list.size()) show(list[size_t(i)], on);
}

// Every textured mesh of the character wears the default fur: the menus may have left another.
void wearTexture(hb::SceneObject* character, const std::string& texture) {
    // An empty texture name leaves the materials as they are.
    if (!character || texture.empty()) return;
    std::vector<hb::MeshRenderer*> meshes;
    character->getComponentsInChildren(meshes, true);
    for (hb::MeshRenderer* m : meshes)
        if (!m->material.mainTexture.empty()) m->material.mainTexture = texture;
}

} // namespace

void TutorialHandler::awake() {
    // The first handler to wake keeps the role; a later one does not replace it while it is set.
    if (!instance) instance = this;
}

void TutorialHandler::start() {
    audio::playMusic(&AudioClipsSource::MainMenuClip);
    // These are registered content fields, so values stored in the scene are discarded here.
    ControllsIndex = ImagesIndex = BlackImageIndex = 0;
    if (ObjectiveText && !Objectives.empty()) ObjectiveText->SetText(Objectives[0]);
    wearTexture(PlayerMat.get(), PlayerTexture);
    if (GameManager* gm = GameManager::instance.get()) {
        gm->TutorialGA();
        gm->MainMenuTutorialStart();
    }
}

void TutorialHandler::update() {
    // The run exercise counts tiring runs only, which the on-screen run button makes; a keyboard
    // player's Shift presses that button while the exercise is on. Like the button's, the run
    // lasts until the stick is let go.
    if (!OneTime || finished_) return;
    if (hb::Input::getKeyDown(MovementController::kRunKey))
        if (MovementController* mc = movement()) mc->RunTrue();
}

MovementController* TutorialHandler::movement() const {
    return CurrentPlayer ? CurrentPlayer->getComponent<MovementController>() : nullptr;
}

void TutorialHandler::ActivePlayer() {
    show(SkipBtn, false);
    if (MovementController* mc = movement())
        mc->CanControll = true;
    else
        hb::logWarning("TutorialHandler: no character with a MovementController to hand over");
    ControllsIndex = 0;
    if (ObjectiveText && !Objectives.empty()) ObjectiveText->SetText(Objectives[0]);
    if (hb::SceneObject* p = CurrentPlayer.get()) {
        if (hb::SceneObject* at = PlayerPos.get()) {
            // Placed before it is activated, so a hidden character first shows at the start
            // position.
            p->transform.setPosition(at->transform.position());
            p->transform.setRotation(at->transform.rotation());
        }
        p->setActive(true);
    }
    if (hb::SceneObject* pc = PlayerCanvas.get()) {
        pc->setActive(true);
        if (auto* c = pc->getComponent<hb::Canvas>()) c->setEnabled(true);
    }
    // Step 0 is not entered through NextControllActive, so its exercise has to be checked here.
    skipMissingExercise();
}

void TutorialHandler::NextControllActive() {
    ++ControllsIndex;
    showStep();
    // When called from inside the skip loop this returns at once, and the loop itself checks the
    // new step.
    skipMissingExercise();
}

void TutorialHandler::NextControllActive(float Delay) {
    // The call goes by registered name, and HB_TYPE registers the overload without arguments, so
    // this does not call itself.
    invoke("NextControllActive", Delay);
}

void TutorialHandler::showStep() {
    // A negative index turns into a huge size_t and fails the test. Past the end of the list the
    // control and objective stay as they are, but the image still advances.
    if (size_t(ControllsIndex) < ControllsToActive.size()) {
        if (ObjectiveText && size_t(ControllsIndex) < Objectives.size())
            ObjectiveText->SetText(Objectives[size_t(ControllsIndex)]);
        showAt(ControllsToActive, ControllsIndex, true);
    }
    NextImageActive();
    if (ControllsIndex == kCheeseStep) {
        show(Cheese, true);
        show(Trape, true);
        // Control 0 is hidden on entering step 1 and brought back for this step.
        showAt(ControllsToActive, 0, true);
    }
    if (ControllsIndex == 1) showAt(ControllsToActive, 0, false);
}

// With three images: index 0 hides the first and shows the second; index 2 hides the last and
// moves to 3, where nothing is shown; further calls return early.
void TutorialHandler::NextImageActive() {
    if (size_t(ImagesIndex) >= ImgaesToActive.size()) return;
    showAt(ImgaesToActive, ImagesIndex, false);
    ++ImagesIndex;
    showAt(ImgaesToActive, ImagesIndex, true);
}

// Only hides the current image; unlike NextImageActive it does not show the next.
void TutorialHandler::NextBlackImage() {
    if (size_t(BlackImageIndex) >= BlackImages.size()) return;
    showAt(BlackImages, BlackImageIndex, false);
    ++BlackImageIndex;
}

void TutorialHandler::skipMissingExercise() {
    // Each skip enters the next step, whose exercise is checked in turn by this loop.
    if (skipping_) return;
    skipping_ = true;
    // Example with DropStep 2 and exercises missing at 0 and 1: step 0 advances to 1, step 1
    // advances to 2, and the loop stops at the exercise present there. Steps beyond the end of
    // Exercises are not treated as missing.
    while (!finished_ && ControllsIndex >= 0 && size_t(ControllsIndex) < Exercises.size() &&
           !Exercises[size_t(ControllsIndex)]) {
        const int32_t step = ControllsIndex;
        const std::string what =
            size_t(step) < Objectives.size() ? Objectives[size_t(step)] : std::to_string(step);
        hb::logWarning("TutorialHandler: the exercise of step {} (\"{}\") is missing from the scene; skipped",
                       step, what);
        if (step < DropStep) {
            // The same pair of calls a first pick-up makes in the tutorial, so the black images
            // keep pace with the steps.
            NextControllActive();
            NextBlackImage();
        } else if (step == DropStep) {
            // Goes through the drop itself, so the run exercise is started as well.
            DropBtnClick();
        } else {
            finish();
        }
        if (ControllsIndex == step) break; // nothing moved on (the drop was counted already)
    }
    skipping_ = false;
}

void TutorialHandler::DropBtnClick() {
    // Later drops only hide the button; a second CheckRun is not started.
    if (!OneTime) {
        NextControllActive();
        OneTime = true;
        startRoutine(CheckRun());
    }
    show(DropButton, false);
}

hb::Routine TutorialHandler::CheckRun() {
    if (!StaminaFillImage) {
        hb::logWarning("TutorialHandler: no stamina bar to watch; the run exercise is skipped");
        finish();
        co_return;
    }
    // Also ends the routine when finish() was reached another way, such as by a skipped step.
    while (!finished_) {
        // The bar is looked up again each frame; if it disappears the tutorial finishes instead of
        // waiting forever.
        if (hb::Image* bar = StaminaFillImage.get(); !bar || bar->fillAmount() < kEndBelow) {
            finish();
            co_return;
        }
        co_await hb::nextFrame();
    }
}

void TutorialHandler::finish() {
    // CheckRun and the skip loop can both arrive here; without this latch the effects and the
    // scene change would be triggered twice.
    if (finished_) return;
    finished_ = true;
    show(CongratulationsText, true);
    show(FireWroksParticles, true);
    if (hb::Canvas* c = canvas.get()) c->setEnabled(false);
    invoke("MainPanelDelay", kMainMenuDelay);
    if (MovementController* mc = movement()) mc->CanControll = false;
    audio::playEffect(&AudioClipsSource::LevelSuccessClip);
}

void TutorialHandler::MainPanelDelay() {
    GameManager* gm = GameManager::instance.get();
    if (!gm) {
        hb::logWarning("TutorialHandler: no GameManager; loading the main menu directly");
        // Lets the scene return to the menu even when it was started without a GameManager.
        hb::engine().loadScene(kMainMenu);
        return;
    }
    gm->ChangeScene(kMainMenu);
    gm->IsTutorial = false;
}

void TutorialHandler::OnSkipBtnClick() {
    // Leaves at once, without the delay or the congratulations of finish().
    MainPanelDelay();
}

void TutorialHandler::GenericBtnClick() {
    audio::playEffect(&AudioClipsSource::GenericButtonClick);
}

HB_TYPE(TutorialHandler) {
    using T = TutorialHandler;
    t.field("SkipBtn", &T::SkipBtn);
    t.field("FireWroksParticles", &T::FireWroksParticles);
    t.field("canvas", &T::canvas);
    t.field("Cheese", &T::Cheese);
    t.field("Trape", &T::Trape);
    t.field("Objectives", &T::Objectives);
    t.field("RenderPanelMainMenu", &T::RenderPanelMainMenu);
    t.field("DropButton", &T::DropButton);
    t.field("ImgaesToActive", &T::ImgaesToActive);
    t.field("ControllsToActive", &T::ControllsToActive);
    t.field("BlackImages", &T::BlackImages);
    t.field("StaminaFillImage", &T::StaminaFillImage);
    t.field("ObjectiveText", &T::ObjectiveText);
    t.field("CongratulationsText", &T::CongratulationsText);
    t.field("PlayerPos", &T::PlayerPos);
    t.field("CurrentPlayer", &T::CurrentPlayer);
    t.field("PlayerCanvas", &T::PlayerCanvas);
    t.field("PlayerMat", &T::PlayerMat);
    t.field("PlayerTexture", &T::PlayerTexture);
    t.field("ControllsIndex", &T::ControllsIndex);
    t.field("ImagesIndex", &T::ImagesIndex);
    t.field("BlackImageIndex", &T::BlackImageIndex);
    t.field("Exercises", &T::Exercises);
    t.field("DropStep", &T::DropStep);
    t.method("ActivePlayer", &T::ActivePlayer);
    // The cast picks one of two overloads; the one taking a delay relies on this name resolving to
    // the version without arguments.
    t.method("NextControllActive", static_cast<void (T::*)()>(&T::NextControllActive));
    t.method("NextBlackImage", &T::NextBlackImage);
    t.method("NextImageActive", &T::NextImageActive);
    t.method("DropBtnClick", &T::DropBtnClick);
    t.method("OnSkipBtnClick", &T::OnSkipBtnClick);
    t.method("GenericBtnClick", &T::GenericBtnClick);
    t.method("MainPanelDelay", &T::MainPanelDelay);
}
