/*
 * Runs the level screen from the selected mode and the progress counter in the save record. Waking
 * up copies the chosen mode's list into the working fields, and start then scrolls to the origin,
 * unlocks buttons and reports the visit, so the copy has to come first. ResetButtons turns the
 * counter into open levels and sets length, which levelImagesBlinking uses to pick the picture to
 * blink. The button handlers leave through the game manager, and do nothing beyond its lookup when
 * there is none.
 */
#include "menus/level_selection_handler.h"

#include "core/game_manager.h"

#include "engine/app/application.h"
#include "engine/log/log.h"
#include "engine/scene/data_asset.h"
#include "engine/scene/registry.h"
#include "engine/storage/kv_store.h"

namespace {

// Without a game manager the mode reads as 0, which shows the cat list.
int selectedMode() {
    const GameManager* gm = GameManager::instance.get();
    return gm ? gm->ModeSelected : 0;
}

} // namespace

void LevelSelectionHandler::awake() {
    instance = hb::Ref<LevelSelectionHandler>(this);
    const bool maid = selectedMode() == 1;
    menus::setShown(CatLevels.Root, !maid);
    menus::setShown(MaidLevels.Root, maid);
    const LevelList& list = maid ? MaidLevels : CatLevels;
    // An empty button list leaves all four working fields as they were, Content included.
    if (list.LevelButton.empty()) return; // the scene set the arrays directly
    Content = list.Content;
    LevelButton = list.LevelButton;
    ImageAnim_1 = list.ImageAnim_1;
    ImageAnim_2 = list.ImageAnim_2;
}

void LevelSelectionHandler::start() {
    if (hb::RectTransform* c = Content.get()) c->anchoredPosition = {0, 0};
    ResetButtons();
    if (GameManager* gm = menus::gameManager("LevelSelection", "the visit is not reported")) {
        gm->LevelSelectionGA();
        gm->LevelSelectionStart();
    }
}

void LevelSelectionHandler::ResetButtons() {
    int counter = 0;
    // Without a save record the counter stays 0, so only level 0 opens.
    if (Gdata) counter = selectedMode() == 0 ? Gdata->M0LevelCompleted : Gdata->M1LevelCompleted;
    // A negative counter only comes from a damaged save; the first level is always open.
    if (counter < 0) {
        hb::logWarning("LevelSelection: the stored progress of mode {} is {}; level 0 is open",
                       selectedMode(), counter);
        counter = 0;
    }
    hb::prefs().setInt(kLevelReachedKey, counter);
    length = counter;
    // The counter itself is included: a counter of 3 opens levels 0 to 3, the three completed ones
    // and the next. The list size ends the loop when the counter is larger.
    for (size_t i = 0; i < LevelButton.size() && int64_t(i) <= counter; ++i) {
        // The overlay is child 2, so a button needs at least three children before it is touched.
        if (hb::SceneObject* b = LevelButton[i].get(); b && b->childCount() > 2)
            b->child(2)->setActive(false);
        if (i < ImageAnim_1.size()) menus::setShown(ImageAnim_1[i], true);
    }
    levelImagesBlinking();
}

void LevelSelectionHandler::levelImagesBlinking() {
    // Every level won: all are open and none blinks.
    if (length < 0 || size_t(length) >= ImageAnim_1.size() || size_t(length) >= ImageAnim_2.size()) return;
    startRoutine(menus::blinkPictures(ImageAnim_1[size_t(length)], ImageAnim_2[size_t(length)], kBlink));
}

void LevelSelectionHandler::SelectLevel(int level) {
    GameManager* gm = menus::gameManager("LevelSelection", "no level is chosen");
    if (!gm) return;
    // The level and the flag are set before the scene change is requested, so they are in place
    // when it begins.
    gm->LevelSelected = level;
    gm->ChangeToPlayerSelection = true;
    gm->ChangeScene("Loading");
    gm->LevelBtnAd();
}

void LevelSelectionHandler::BackButtonClick() {
    if (GameManager* gm = menus::gameManager("LevelSelection", "Back goes nowhere"))
        gm->ChangeScene("ModeSelection");
}

void LevelSelectionHandler::GenericButtonClick() {
    menus::playButtonClick();
}

void LevelSelectionHandler::LockedLevelClick() {
    menus::playLockClick();
}

HB_TYPE(LevelList) {
    t.field("Root", &LevelList::Root);
    t.field("Content", &LevelList::Content);
    t.field("LevelButton", &LevelList::LevelButton);
    t.field("ImageAnim_1", &LevelList::ImageAnim_1);
    t.field("ImageAnim_2", &LevelList::ImageAnim_2);
}

// The field strings are the keys used in the scene content, so renaming one means changing the
// content too.
HB_TYPE(LevelSelectionHandler) {
    using L = LevelSelectionHandler;
    t.field("Gdata", &L::Gdata);
    t.field("CatLevels", &L::CatLevels);
    t.field("MaidLevels", &L::MaidLevels);
    t.field("Content", &L::Content);
    t.field("LevelButton", &L::LevelButton);
    t.field("ImageAnim_1", &L::ImageAnim_1);
    t.field("ImageAnim_2", &L::ImageAnim_2);
    t.field("length", &L::length);
    t.method("SelectLevel", &L::SelectLevel);
    t.method("BackButtonClick", &L::BackButtonClick);
    t.method("ResetButtons", &L::ResetButtons);
    t.method("GenericButtonClick", &L::GenericButtonClick);
    t.method("LockedLevelClick", &L::LockedLevelClick);
    t.method("levelImagesBlinking", &L::levelImagesBlinking);
}
