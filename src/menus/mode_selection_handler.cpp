/*
 * Drives a screen with two outcomes: choose a mode or go back. The choice is written into the game
 * manager, which outlives this screen, and only then is the scene change requested. Each action
 * that needs the manager looks it up afresh and does nothing but warn when there is none. Scene
 * content reaches the methods through the names registered at the end.
 */
#include "menus/mode_selection_handler.h"

#include "core/game_manager.h"

#include "engine/log/log.h"
#include "engine/scene/registry.h"

void ModeSelectionHandler::awake() {
    instance = hb::Ref<ModeSelectionHandler>(this);
}

void ModeSelectionHandler::start() {
    levelImagesBlinking();
    if (GameManager* gm = menus::gameManager("ModeSelection", "the visit is not reported")) {
        gm->ModeSelectionGA();
        gm->ModeSelectionStart();
    }
}

void ModeSelectionHandler::levelImagesBlinking() {
    startRoutine(menus::blinkPictures(CatEyeOpen, CatEyeClose, kBlink));
}

void ModeSelectionHandler::SelectMode(int mode) {
    // The number comes from a button's argument in the scene content, so it is checked before it
    // can reach the manager.
    if (mode != 0 && mode != 1) {
        hb::logWarning("ModeSelection: there is no mode {} (0 cat, 1 maid); nothing chosen", mode);
        return;
    }
    GameManager* gm = menus::gameManager("ModeSelection", "no mode is chosen");
    if (!gm) return;
    // Both fields are set before the scene change, so they are in place for whatever the loading
    // screen does with them.
    gm->ModeSelected = mode;
    gm->ChangeToLevelSelection = true;
    gm->ChangeScene("Loading");
}

void ModeSelectionHandler::BackButtonClick() {
    if (GameManager* gm = menus::gameManager("ModeSelection", "Back goes nowhere"))
        gm->ChangeScene("MainMenu");
}

void ModeSelectionHandler::GenericButtonClick() {
    menus::playButtonClick();
}

HB_TYPE(ModeSelectionHandler) {
    using M = ModeSelectionHandler;
    // Buttons and references in scene content use these strings, so renaming one means changing
    // the content too.
    t.field("CatEyeOpen", &M::CatEyeOpen);
    t.field("CatEyeClose", &M::CatEyeClose);
    t.method("SelectMode", &M::SelectMode);
    t.method("BackButtonClick", &M::BackButtonClick);
    t.method("GenericButtonClick", &M::GenericButtonClick);
    t.method("levelImagesBlinking", &M::levelImagesBlinking);
}
