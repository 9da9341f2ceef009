/*
 * Each hold is a coroutine: pause the timeline, show the picture, sleep, then hide the picture and
 * resume. Pause picks the routines by scene name, and in the tutorial two of them run side by
 * side, so the hold and the hand-over of the player are timed independently. References are looked
 * up again after each wait, because their objects may be destroyed while a routine sleeps.
 * TestPlayable reaches the same effect with two chained delayed calls instead of a coroutine.
 */
#include "gameplay/cut_scene_holds.h"

#include "gameplay/ui_manager.h"
#include "player/tutorial/tutorial_handler.h"

#include "engine/log/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/registry.h"
#include "engine/scene/scene.h"

namespace {

void show(const hb::Ref<hb::SceneObject>& o, bool on) {
    if (hb::SceneObject* s = o.get()) s->setActive(on);
}

void showHudRenderPanel(bool on) {
    UIManager* ui = UIManager::instance.get();
    if (ui) show(ui->RenderPanel, on);
}

hb::SceneObject* tutorialRenderPanel() {
    TutorialHandler* tutorial = TutorialHandler::instance.get();
    return tutorial ? tutorial->RenderPanelMainMenu.get() : nullptr;
}

} // namespace

void TimelineRenderHandler::Pause() {
    if (hb::engine().activeScene().name() == kTutorialScene) {
        startRoutine(TutorialHold());
        startRoutine(TutorialEnd());
    } else {
        startRoutine(GameplayHold());
    }
}

hb::Routine TimelineRenderHandler::GameplayHold() {
    if (hb::Timeline* t = PD.get()) t->pause();
    showHudRenderPanel(true);
    show(RenderImageToActive, true);
    co_await hb::waitSeconds(DeactiveDlay);
    // With the flag false both the picture and the HUD panel go off here; with true both stay on
    // while the timeline runs on.
    show(RenderImageToActive, RenderImagePostPlaybackState);
    showHudRenderPanel(RenderImagePostPlaybackState);
    if (hb::Timeline* t = PD.get()) t->resume();
}

hb::Routine TimelineRenderHandler::TutorialHold() {
    if (hb::Timeline* t = PD.get()) t->pause();
    if (hb::SceneObject* panel = tutorialRenderPanel()) panel->setActive(true);
    show(RenderImageToActive, true);
    co_await hb::waitSeconds(DeactiveDlay);
    show(RenderImageToActive, RenderImagePostPlaybackState);
    // Here the panel goes off whatever RenderImagePostPlaybackState says; the flag decides for the
    // picture alone.
    if (hb::SceneObject* panel = tutorialRenderPanel()) panel->setActive(false);
    if (hb::Timeline* t = PD.get()) t->resume();
}

// For a 10 s timeline held at 4 s for 1 s, playback needs 1 + 6 = 7 s more, yet this routine acts
// 10 s after the hold began.
hb::Routine TimelineRenderHandler::TutorialEnd() {
    // The full length, counted from the hold, not from the start of the timeline.
    co_await hb::waitSeconds(PD ? PD->length() : 0);
    if (hb::Timeline* t = PD.get()) t->object().setActive(false);
    if (hb::SceneObject* panel = tutorialRenderPanel()) panel->setActive(false);
    if (TutorialHandler* tutorial = TutorialHandler::instance.get())
        tutorial->ActivePlayer();
    else
        hb::logWarning("Cut-scene hold: no TutorialHandler to hand the player over to");
}

void TestPlayable::start() {
    invoke("Stop", kStopAfter);
}

void TestPlayable::Stop() {
    if (auto* t = object().getComponent<hb::Timeline>()) t->pause();
    // Counted from the pause, so the timeline runs again 2.44 + 2 = 4.44 s after start.
    invoke("resume", kHoldFor);
}

void TestPlayable::resume() {
    if (auto* t = object().getComponent<hb::Timeline>()) t->resume();
}

HB_TYPE(TimelineRenderHandler) {
    t.field("RenderImageToActive", &TimelineRenderHandler::RenderImageToActive);
    t.field("RenderImagePostPlaybackState", &TimelineRenderHandler::RenderImagePostPlaybackState);
    t.field("DeactiveDlay", &TimelineRenderHandler::DeactiveDlay);
    t.field("PD", &TimelineRenderHandler::PD);
    t.method("Pause", &TimelineRenderHandler::Pause);
}

HB_TYPE(TestPlayable) {
    t.method("Stop", &TestPlayable::Stop);
    t.method("resume", &TestPlayable::resume);
}
