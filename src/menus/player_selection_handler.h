// menus/player_selection_handler: the controller of the "PlayerCustomization" screen, the cat
// shop before a level. The player browses the items of one category at a time on the cat
// model (Next / Previous, no wrap-around), buys an unowned item with coins (Purchase; too few
// coins show WarningText and change nothing), confirms the look (Select: each category's
// displayed item, when owned, becomes the game manager's choice) and goes on to the level
// (Lets go, through the loading screen). Every visit starts from item 0 in all four categories.
// Purchases are not saved here: the coins and the ownership reach the store with the next save
// of the record (a level's result, a payout or the quit).
//
// The maid button shows the maid model instead and hides the category buttons; the cat button
// brings the cat and its category buttons back.
// Content sample:
//   {"type": "PlayerSelectionHandler", "Gdata": "data/game_data.json",
//    "CatPlayer": {"Player": {"ref": 60}, "Glasses": [{"ref": 61}, ...], "hat": [...], "Collars": [...],
//                  "SkinTexture": ["cat_tabby", "cat_black"], "SkinMaterial": {"ref": 60},
//                  "CustomizButtons": [...]},
//    "MaidPlayer": {"Player": {"ref": 70}}, "NextButton": {"ref": 80}, ...}
//   a category button: "onClick": [{"target": {"ref": 2}, "method": "CustomizeBtnCLick", "arg": "Hat"}]
// Main thread only. Depends on core/game_manager, core/game_data, menus/cat_items, menus/menu_common,
// the engine scene and ui.
#pragma once

#include "core/game_data.h"
#include "menus/cat_items.h"
#include "menus/menu_common.h"

#include "engine/scene/behaviour.h"
#include "engine/scene/record_codec.h"
#include "engine/ui/widgets.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The shop's cat model and its items.
struct CatPlayer {
    HB_INLINE_RECORD;
    menus::ObjectRef Player;                             // the cat model
    std::vector<menus::ObjectRef> Glasses, hat, Collars; // item objects on the model, by item number
    std::vector<std::string> SkinTexture;                // skin texture names, by item number
    menus::ObjectRef SkinMaterial;                       // root of the meshes that wear the skin
    std::vector<menus::ObjectRef> CustomizButtons;       // the category buttons
};

// The shop's maid model.
struct MaidPlayer {
    HB_INLINE_RECORD;
    menus::ObjectRef Player;
};

class PlayerSelectionHandler : public hb::Behaviour {
public:
    static inline hb::Ref<PlayerSelectionHandler> instance;

    std::shared_ptr<GameData> Gdata;
    ::CatPlayer CatPlayer;
    ::MaidPlayer MaidPlayer;
    menus::ObjectRef NextButton, PreviousButton, SelectButton, PurchaseButton, LetsGoButton;
    hb::Ref<hb::Text> CoinText, GemText, PurchaseText;
    menus::ObjectRef WarningText;
    int32_t GlassesNo = 0, CollarNo = 0, HatNo = 0, SkinTextureNo = 0;
    std::string CurrentObjectToChange;
    bool IsPurchase = false;
    menus::ObjectRef CurrentPlayer;
    std::vector<hb::Ref<hb::Image>> ButtonImages; // category buttons' images, in button order

    void awake() override;
    void start() override;

    void CustomizeBtnCLick(std::string Name);
    void NextBtnClick();
    void PreviousBtnClick();
    void PurchaseBtnClick();
    void SelectBtnClick();
    void LetsGoButtonClick();
    void BackButtonClick();
    void OnCatBtnClick();
    void OnMaidBtnClick();
    void DisactiveLetsGoButton();
    void GenericButtonClick();

    void ResetAll();
    void ResetCustomizeActiveObjects();
    void ChangeSpritesOfButtons(int index);
    void BtnChecker(bool ItemToCheckUnlock, int PriceToCheck);
    void PriceChecker(int PriceToBeCheck);

private:
    int32_t& indexOf(menus::CatCategory c);
    std::vector<menus::ObjectRef>* objectsOf(menus::CatCategory c); // nullptr for the skin
    size_t itemCount(menus::CatCategory c);
    void showItem(menus::CatCategory c, int32_t from, int32_t to);
};
