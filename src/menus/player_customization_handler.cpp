/*
 * Puts the look stored in the game manager onto the gameplay cat: one object each for glasses, hat
 * and collar, and one texture for the skin. Chosen numbers pass through menus::existingItem before
 * they index a list, because the shop's choice may not exist on this model. Categories with an
 * empty list are skipped.
 */
#include "menus/player_customization_handler.h"

#include "core/game_manager.h"
#include "menus/cat_items.h"

#include "engine/scene/registry.h"

namespace {

// Only shows and never hides, so it relies on the other items of the category being hidden in the
// scene. The empty check must come first: with no items, even the replacement number 0 would index
// past the end.
void showItem(const std::vector<menus::ObjectRef>& items, int32_t chosen, const char* what) {
    if (items.empty()) return;
    menus::setShown(items[size_t(menus::existingItem(chosen, items.size(), what))], true);
}

} // namespace

void PlayerCustomizationHandler::awake() {
    // The first live handler keeps the slot; a later one does not replace it.
    if (!instance.get()) instance = hb::Ref<PlayerCustomizationHandler>(this);
}

void PlayerCustomizationHandler::ApplyCatCustomization() {
    const GameManager* gm = menus::gameManager("PlayerCustomizationHandler", "the cat wears item 0");
    // A default-built manager supplies the choices when there is no live one, so the code below
    // needs only one path.
    const GameManager none;
    const GameManager& g = gm ? *gm : none;
    showItem(CatPlayer.Glasses, g.Glasses, "Cat glasses");
    showItem(CatPlayer.hat, g.Hat, "Cat hat");
    showItem(CatPlayer.Collars, g.Collar, "Cat collar");
    if (!CatPlayer.SkinTexture.empty()) {
        const int32_t skin = menus::existingItem(g.CatSkinTexture, CatPlayer.SkinTexture.size(), "Cat skin");
        menus::wearSkin(CatPlayer.SkinMaterial.get(), CatPlayer.SkinTexture,
                        CatPlayer.SkinTexture[size_t(skin)]);
    }
}

void PlayerCustomizationHandler::ResetCatCustomization() {
    const GameManager* gm = GameManager::instance.get();
    // Acts only for level 0 of mode 0, the first cat level, and returns without a warning
    // otherwise.
    if (!gm || gm->LevelSelected != 0 || gm->ModeSelected != 0) return;
    for (const auto* items : {&CatPlayer.Glasses, &CatPlayer.hat, &CatPlayer.Collars})
        if (!items->empty()) menus::setShown((*items)[0], true);
    if (!CatPlayer.SkinTexture.empty())
        menus::wearSkin(CatPlayer.SkinMaterial.get(), CatPlayer.SkinTexture, CatPlayer.SkinTexture[0]);
}

HB_TYPE(Cat_Player) {
    t.field("Glasses", &Cat_Player::Glasses);
    t.field("hat", &Cat_Player::hat);
    t.field("Collars", &Cat_Player::Collars);
    t.field("SkinTexture", &Cat_Player::SkinTexture);
    t.field("SkinMaterial", &Cat_Player::SkinMaterial);
}

HB_TYPE(Maid_Player) {}

HB_TYPE(PlayerCustomizationHandler) {
    using P = PlayerCustomizationHandler;
    t.field("CatPlayer", &P::CatPlayer);
    t.field("MaidPlayer", &P::MaidPlayer);
    t.method("ApplyCatCustomization", &P::ApplyCatCustomization);
    t.method("ApplyMaidCustomization", &P::ApplyMaidCustomization);
    t.method("ResetCatCustomization", &P::ResetCatCustomization);
}
