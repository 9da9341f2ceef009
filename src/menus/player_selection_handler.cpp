/*
 * Runs the shop where the player browses, buys and selects the cat's look. Each category has its
 * own item number, and CurrentObjectToChange names the category that the Next, Previous and
 * Purchase buttons work on. Browsing changes only the item number and the model; buying takes
 * coins and marks ownership in Gdata; selecting copies owned item numbers into the game manager,
 * where they outlast the screen. Without Gdata, browsing and buying do nothing.
 */
#include "menus/player_selection_handler.h"

#include "core/game_manager.h"

#include "engine/log/log.h"
#include "engine/scene/data_asset.h"
#include "engine/scene/registry.h"

using menus::CatCategory;

namespace {

// Skin is left out because it is a texture name, not a scene object that can be shown or hidden,
// so the reset treats it separately.
constexpr CatCategory kObjectCategories[] = {CatCategory::Glasses, CatCategory::Hat, CatCategory::Collar};

} // namespace

void PlayerSelectionHandler::awake() {
    instance = hb::Ref<PlayerSelectionHandler>(this);
}

// ResetAll comes first so that the ownership pass inside CustomizeBtnCLick starts from item 0 in
// each category. Every visit therefore begins with the default choices, not those selected last
// time.
void PlayerSelectionHandler::start() {
    IsPurchase = false;
    ResetAll();
    OnCatBtnClick();
    CustomizeBtnCLick("Skin");
    CurrentObjectToChange = "Skin";
    if (Gdata) {
        menus::showNumber(CoinText, Gdata->Coins);
        menus::showNumber(GemText, Gdata->Gems);
    }
    if (GameManager* gm = menus::gameManager("PlayerCustomization", "the visit is not reported")) {
        gm->CharacterSelectionGA();
        gm->CharacterSelectionStart();
    }
}

// Returns a reference so that callers can step or reset the category's number in place. Hat is
// handled after the switch, which gives every path a field to return.
int32_t& PlayerSelectionHandler::indexOf(CatCategory c) {
    switch (c) {
    case CatCategory::Skin:
        return SkinTextureNo;
    case CatCategory::Collar:
        return CollarNo;
    case CatCategory::Glasses:
        return GlassesNo;
    case CatCategory::Hat:
        break;
    }
    return HatNo;
}

std::vector<menus::ObjectRef>* PlayerSelectionHandler::objectsOf(CatCategory c) {
    switch (c) {
    case CatCategory::Skin:
        // Null tells callers that this category has no objects and that the SkinTexture list is to
        // be used instead.
        return nullptr;
    case CatCategory::Collar:
        return &CatPlayer.Collars;
    case CatCategory::Glasses:
        return &CatPlayer.Glasses;
    case CatCategory::Hat:
        break;
    }
    return &CatPlayer.hat;
}

size_t PlayerSelectionHandler::itemCount(CatCategory c) {
    const std::vector<menus::ObjectRef>* objects = objectsOf(c);
    return objects ? objects->size() : CatPlayer.SkinTexture.size();
}

// Moves the model from item FROM of category C to item TO (both valid item numbers).
void PlayerSelectionHandler::showItem(CatCategory c, int32_t from, int32_t to) {
    // Only the two named items are touched, so FROM must be the one now on the model or two would
    // be visible together. Neither index is checked here; NextBtnClick and PreviousBtnClick keep
    // them in range.
    if (std::vector<menus::ObjectRef>* objects = objectsOf(c)) {
        menus::setShown((*objects)[size_t(from)], false);
        menus::setShown((*objects)[size_t(to)], true);
    } else {
        // A new skin replaces the old one on the same meshes, so FROM plays no part here.
        menus::wearSkin(CatPlayer.SkinMaterial.get(), CatPlayer.SkinTexture,
                        CatPlayer.SkinTexture[size_t(to)]);
    }
}

// Clears the manager's stored choices along with the screen's own numbers, so the two agree.
// Ownership and coins are left alone, and so is what the model shows.
void PlayerSelectionHandler::ResetAll() {
    GlassesNo = CollarNo = HatNo = SkinTextureNo = 0;
    if (GameManager* gm = GameManager::instance.get())
        gm->Glasses = gm->Hat = gm->Collar = gm->CatSkinTexture = 0;
}

// Opens a category. The name is kept as text and translated again on each button press; a name
// that categoryNamed does not know is still stored, and Next, Previous and Purchase then do
// nothing. Unowned previews are dropped in every category, not just the one being left.
void PlayerSelectionHandler::CustomizeBtnCLick(std::string Name) {
    menus::setShown(PurchaseButton, false);
    menus::setShown(SelectButton, true);
    CurrentObjectToChange = Name;
    ResetCustomizeActiveObjects();
    CatCategory c;
    // The category's enum value is used directly as the button index, so ButtonImages must be
    // listed in the order of that enum.
    if (menus::categoryNamed(Name, c)) ChangeSpritesOfButtons(int(c));
}

// An unowned item must not stay on the model once the player looks elsewhere: the shop would
// otherwise show a look the player cannot wear.
void PlayerSelectionHandler::ResetCustomizeActiveObjects() {
    menus::setShown(NextButton, true);
    if (Gdata)
        for (CatCategory c : kObjectCategories) {
            int32_t& n = indexOf(c);
            std::vector<menus::ObjectRef>& objects = *objectsOf(c);
            // An owned item keeps its number and stays on the model, so a look can be put together
            // across several categories.
            if (menus::ownedAt(menus::ownedOf(*Gdata, c), n)) continue;
            // The range check matters for an empty category, where the number is 0 but there is no
            // object 0.
            if (n >= 0 && size_t(n) < objects.size()) menus::setShown(objects[size_t(n)], false);
            n = 0;
        }
    // A skin cannot be hidden like an object; an unowned one is removed by putting texture 0 back
    // on.
    if (Gdata && !menus::ownedAt(Gdata->CatSkinUnlock, SkinTextureNo)) {
        SkinTextureNo = 0;
        if (!CatPlayer.SkinTexture.empty())
            menus::wearSkin(CatPlayer.SkinMaterial.get(), CatPlayer.SkinTexture, CatPlayer.SkinTexture[0]);
    }
    menus::setShown(NextButton, true);
    menus::setShown(PreviousButton, false);
}

// All buttons go back to white first, so at most one is left grey. An index outside the list just
// clears the highlight.
void PlayerSelectionHandler::ChangeSpritesOfButtons(int index) {
    for (const auto& img : ButtonImages)
        if (hb::Image* i = img.get()) i->color = {1, 1, 1, 1};
    if (index >= 0 && size_t(index) < ButtonImages.size())
        if (hb::Image* i = ButtonImages[size_t(index)].get()) i->color = {0.5f, 0.5f, 0.5f, 1};
}

// Steps forward one item and stops at the last. With five items, a press at item 3 moves to 4,
// swaps the two on the model and hides Next. In an empty category last is -1, so no step is taken.
void PlayerSelectionHandler::NextBtnClick() {
    CatCategory c;
    if (!menus::categoryNamed(CurrentObjectToChange, c) || !Gdata) return;
    int32_t& n = indexOf(c);
    const int32_t last = int32_t(itemCount(c)) - 1;
    if (n < last) {
        // The number changes before the model does, so n - 1 is the item being taken off. n is a
        // reference, so the new position is already stored.
        ++n;
        menus::setShown(NextButton, true);
        showItem(c, n - 1, n);
        if (n == last) menus::setShown(NextButton, false);
    }
    menus::setShown(PreviousButton, true);
    // Runs even when no step was taken, so the Select or Purchase button and the price match the
    // item now in view.
    BtnChecker(menus::ownedAt(menus::ownedOf(*Gdata, c), n), menus::priceAt(menus::pricesOf(*Gdata, c), n));
}

// The mirror of NextBtnClick: from item 1 it moves to 0, shows it in place of 1 and hides
// Previous. A number at or beyond the item count does not step, which keeps showItem within its
// list.
void PlayerSelectionHandler::PreviousBtnClick() {
    CatCategory c;
    if (!menus::categoryNamed(CurrentObjectToChange, c) || !Gdata) return;
    int32_t& n = indexOf(c);
    if (n > 0 && size_t(n) < itemCount(c)) {
        --n;
        menus::setShown(PreviousButton, true);
        showItem(c, n + 1, n);
        if (n == 0) menus::setShown(PreviousButton, false);
    }
    menus::setShown(NextButton, true);
    BtnChecker(menus::ownedAt(menus::ownedOf(*Gdata, c), n), menus::priceAt(menus::pricesOf(*Gdata, c), n));
}

// Shows exactly one of the two buttons: Select for an owned item, Purchase for any other. The
// price label is updated in both cases.
void PlayerSelectionHandler::BtnChecker(bool ItemToCheckUnlock, int PriceToCheck) {
    menus::setShown(SelectButton, ItemToCheckUnlock);
    menus::setShown(PurchaseButton, !ItemToCheckUnlock);
    menus::showNumber(PurchaseText, PriceToCheck);
}

// Takes the payment and reports success only through IsPurchase, which the caller must clear
// beforehand. With 500 coins and a price of 300, 200 remain; a price equal to the balance also
// goes through and leaves 0. When coins are short, the balance stays as it is and only the warning
// is shown.
void PlayerSelectionHandler::PriceChecker(int PriceToBeCheck) {
    if (!Gdata) return;
    if (Gdata->Coins < PriceToBeCheck) {
        menus::setShown(WarningText, true);
        return;
    }
    Gdata->Coins -= PriceToBeCheck;
    menus::showNumber(CoinText, Gdata->Coins);
    menus::setShown(PurchaseButton, false);
    menus::setShown(SelectButton, true);
    IsPurchase = true;
}

void PlayerSelectionHandler::PurchaseBtnClick() {
    CatCategory c;
    if (!menus::categoryNamed(CurrentObjectToChange, c) || !Gdata) return;
    // Cleared first, or a success left from an earlier purchase would make a refused payment count
    // as paid.
    IsPurchase = false;
    const int32_t n = indexOf(c);
    const int32_t price = menus::priceAt(menus::pricesOf(*Gdata, c), n);
    // An item without a price in the record cannot be sold: a negative price would pay the player.
    if (price < 0) {
        hb::logWarning("PlayerCustomization: {} {} has no price; it is not for sale", CurrentObjectToChange,
                       n);
        return;
    }
    PriceChecker(price);
    if (!IsPurchase) return;
    std::vector<bool>& owned = menus::ownedOf(*Gdata, c);
    // The ownership list may be shorter than the item list. Buying item 5 with three entries grows
    // it to six, with 3 and 4 marked unowned, before entry 5 is set.
    if (owned.size() <= size_t(n)) owned.resize(size_t(n) + 1, false);
    owned[size_t(n)] = true;
}

// Keeps the look from all four categories at once, whichever is open. An unowned item on the model
// is passed over, and the manager's earlier choice for that category stands.
void PlayerSelectionHandler::SelectBtnClick() {
    GameManager* gm = menus::gameManager("PlayerCustomization", "the look is not kept");
    if (gm && Gdata)
        for (CatCategory c :
             {CatCategory::Glasses, CatCategory::Hat, CatCategory::Collar, CatCategory::Skin}) {
            const int32_t n = indexOf(c);
            // choiceOf gives a pointer to a manager field, so this one assignment writes the field
            // that belongs to the category.
            if (menus::ownedAt(menus::ownedOf(*Gdata, c), n)) gm->*menus::choiceOf(c) = n;
        }
    menus::setShown(SelectButton, false);
    menus::setShown(LetsGoButton, true);
}

void PlayerSelectionHandler::LetsGoButtonClick() {
    GameManager* gm = menus::gameManager("PlayerCustomization", "the level does not start");
    if (!gm) return;
    gm->ChangeScene("Loading");
    gm->PlayBtnAd();
}

void PlayerSelectionHandler::BackButtonClick() {
    if (GameManager* gm = menus::gameManager("PlayerCustomization", "Back goes nowhere"))
        gm->ChangeScene("LevelSelection");
}

// Coming back from the maid puts her away and gives the cat its category buttons back; otherwise
// both models would stand on the stand and the cat could not be dressed any more.
void PlayerSelectionHandler::OnCatBtnClick() {
    menus::setShown(MaidPlayer.Player, false);
    for (const auto& b : CatPlayer.CustomizButtons)
        menus::setShown(b, true);
    menus::setShown(CatPlayer.Player, true);
    CurrentPlayer = CatPlayer.Player;
    ChangeSpritesOfButtons(0);
}

// The category buttons go away because they dress only the cat. The cat's item numbers and the
// open category are not touched, so its look is unchanged when the player returns.
void PlayerSelectionHandler::OnMaidBtnClick() {
    menus::setShown(CatPlayer.Player, false);
    menus::setShown(MaidPlayer.Player, true);
    for (const auto& b : CatPlayer.CustomizButtons)
        menus::setShown(b, false);
    CurrentPlayer = MaidPlayer.Player;
}

void PlayerSelectionHandler::DisactiveLetsGoButton() {
    menus::setShown(LetsGoButton, false);
}

void PlayerSelectionHandler::GenericButtonClick() {
    menus::playButtonClick();
}

// The keys are the names scene content uses, odd spellings and capitals included; changing one
// here cuts it off from content that still has the old name.
HB_TYPE(CatPlayer) {
    t.field("Player", &CatPlayer::Player);
    t.field("Glasses", &CatPlayer::Glasses);
    t.field("hat", &CatPlayer::hat);
    t.field("Collars", &CatPlayer::Collars);
    t.field("SkinTexture", &CatPlayer::SkinTexture);
    t.field("SkinMaterial", &CatPlayer::SkinMaterial);
    t.field("CustomizButtons", &CatPlayer::CustomizButtons);
}

HB_TYPE(MaidPlayer) {
    t.field("Player", &MaidPlayer::Player);
}

HB_TYPE(PlayerSelectionHandler) {
    using P = PlayerSelectionHandler;
    t.field("Gdata", &P::Gdata);
    t.field("CatPlayer", &P::CatPlayer);
    t.field("MaidPlayer", &P::MaidPlayer);
    t.field("NextButton", &P::NextButton);
    t.field("PreviousButton", &P::PreviousButton);
    t.field("SelectButton", &P::SelectButton);
    t.field("PurchaseButton", &P::PurchaseButton);
    t.field("LetsGoButton", &P::LetsGoButton);
    t.field("CoinText", &P::CoinText);
    t.field("GemText", &P::GemText);
    t.field("PurchaseText", &P::PurchaseText);
    t.field("WarningText", &P::WarningText);
    // The item numbers, CurrentObjectToChange, IsPurchase and CurrentPlayer are registered too,
    // but start() overwrites them, so values set for them in content do not last past the opening
    // of the screen.
    t.field("GlassesNo", &P::GlassesNo);
    t.field("CollarNo", &P::CollarNo);
    t.field("HatNo", &P::HatNo);
    t.field("SkinTextureNo", &P::SkinTextureNo);
    t.field("CurrentObjectToChange", &P::CurrentObjectToChange);
    t.field("IsPurchase", &P::IsPurchase);
    t.field("CurrentPlayer", &P::CurrentPlayer);
    t.field("ButtonImages", &P::ButtonImages);
    t.method("CustomizeBtnCLick", &P::CustomizeBtnCLick);
    t.method("NextBtnClick", &P::NextBtnClick);
    t.method("PreviousBtnClick", &P::PreviousBtnClick);
    t.method("PurchaseBtnClick", &P::PurchaseBtnClick);
    t.method("SelectBtnClick", &P::SelectBtnClick);
    t.method("LetsGoButtonClick", &P::LetsGoButtonClick);
    t.method("BackButtonClick", &P::BackButtonClick);
    t.method("OnCatBtnClick", &P::OnCatBtnClick);
    t.method("OnMaidBtnClick", &P::OnMaidBtnClick);
    t.method("DisactiveLetsGoButton", &P::DisactiveLetsGoButton);
    t.method("GenericButtonClick", &P::GenericButtonClick);
    t.method("ResetAll", &P::ResetAll);
    t.method("ResetCustomizeActiveObjects", &P::ResetCustomizeActiveObjects);
    t.method("ChangeSpritesOfButtons", &P::ChangeSpritesOfButtons);
}
