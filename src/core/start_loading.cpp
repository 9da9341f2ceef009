/*
 * Runs the boot sequence from two timers and one tween, all set up in start. The timers apply
 * first-run defaults and send the GameManager's first-loading calls; the end of the tween picks
 * the next scene. The save record is optional throughout: without it the defaults are skipped and
 * the player goes to "MainMenu".
 */
#include "core/start_loading.h"

#include "core/game_manager.h"

#include "engine/log/log.h"
#include "engine/scene/data_asset.h"
#include "engine/scene/engine.h"
#include "engine/scene/registry.h"

void StartLoading::start() {
    if (!Gdata) hb::logError("StartLoading: no GameData record is set; the first-run checks are skipped");
    invoke("FirstTimeCheck", kFirstTimeCheckDelay);
    invoke("ShowNecessary", kShowNecessaryDelay);
    // The tween belongs to this screen, so it runs on time with or without a bar to show it.
    const float from = core::barFill(LoadingFilImage);
    // The tween starts at the bar's present fill but takes the same time whatever that is, so
    // TutorialCheck does not come earlier for a partly filled bar.
    hb::engine()
        .tweens()
        .to(this, from, 1.0f, kBarSeconds, [this](float v) { core::setBarFill(LoadingFilImage, v); })
        .ease(hb::Ease::Linear)
        .onComplete([this] { TutorialCheck(); });
}

void StartLoading::FirstTimeCheck() {
    if (Gdata && Gdata->FirstTime) applyFirstRunDefaults(*Gdata);
}

void StartLoading::ShowNecessary() {
    GameManager* gm = GameManager::instance.get();
    if (!gm) {
        hb::logWarning("StartLoading: no GameManager for the first milestone and boot placement");
        return;
    }
    gm->FirstLoadingGA();
    gm->FirstLoadingStart();
}

void StartLoading::TutorialCheck() {
    const bool tutorial = Gdata && Gdata->FirstTimePlayingGamePlay;
    const char* next = tutorial ? "MainMenuTutorial" : "MainMenu";
    if (GameManager* gm = GameManager::instance.get()) {
        gm->ChangeScene(next);
    } else {
        hb::logWarning("StartLoading: no GameManager; loading {} directly", next);
        hb::engine().loadScene(next);
    }
    // A true tutorial implies Gdata is set, so no second null test is needed here.
    if (tutorial) Gdata->FirstTimePlayingGamePlay = false;
}

HB_TYPE(StartLoading) {
    t.field("LoadingFilImage", &StartLoading::LoadingFilImage);
    t.field("Gdata", &StartLoading::Gdata);
    t.method("FirstTimeCheck", &StartLoading::FirstTimeCheck);
    t.method("ShowNecessary", &StartLoading::ShowNecessary);
    t.method("TutorialCheck", &StartLoading::TutorialCheck);
}
