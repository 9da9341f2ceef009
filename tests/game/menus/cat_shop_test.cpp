// The cat shop on its real scene: what browsing, switching categories, buying and confirming do
// to the displayed items, the buttons and the game manager's choices; and the gameplay cat
// dressed in the chosen look.
#include "support/game_fixture.h"

#include "core/game_manager.h"
#include "menus/player_customization_handler.h"
#include "menus/player_selection_handler.h"

#include "engine/render/mesh_renderer.h"

namespace {

using hbtest::GameTest;

// Each test starts on the freshly loaded shop scene and presses its buttons by calling the
// handlers directly. Results are read from the shop's own indices and objects, from the saved data
// behind Gdata, and from the choices in gm.
class CatShop : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        boot();
        ASSERT_TRUE(engine->loadSceneImmediate("PlayerCustomization"));
        frames(2);
        // Read after the scene has loaded and run two frames. Both are borrowed pointers; the
        // fixture does not own them.
        shop = PlayerSelectionHandler::instance.get();
        gm = GameManager::instance.get();
        // Gdata is checked here because data() dereferences it without looking.
        ASSERT_TRUE(shop && gm && shop->Gdata);
    }
    GameData& data() { return *shop->Gdata; }
    // An empty reference counts as not shown. The object's own flag is read, so a hidden parent
    // makes no difference.
    static bool shown(const menus::ObjectRef& o) { return o.get() && o.get()->activeSelf(); }
    // ITEM is a number of presses on Next, not a target index: it names the item reached only when
    // the category opens at item 0.
    void browseTo(const char* category, int item) {
        shop->CustomizeBtnCLick(category);
        for (int i = 0; i < item; ++i)
            shop->NextBtnClick();
    }
    // Gives the texture set on the cat model's torso, or an empty string if the model has no such
    // part.
    std::string torsoSkin() {
        hb::SceneObject* torso = shop->CatPlayer.Player.get()->find("Body/Torso");
        return torso ? torso->getComponent<hb::MeshRenderer>()->material.mainTexture : "";
    }

    PlayerSelectionHandler* shop = nullptr;
    GameManager* gm = nullptr;
};

TEST_F(CatShop, BuyingPaysTheExactPriceAndSwapsPurchaseForSelect) {
    struct Case {
        int coins, left;
        // The cases lie above, at and below the price: 300 leaves 50, exactly 250 is enough and
        // leaves 0, and 200 is refused with the coins untouched.
        bool bought;
    };
    // Glasses 2 cost 250.
    for (const Case c : {Case{300, 50, true}, Case{250, 0, true}, Case{200, 200, false}}) {
        // All cases share one shop, so coins, ownership and the warning are put back each time.
        // Otherwise the second case would find the item already bought.
        data().Coins = c.coins;
        data().GlassesUnlock = {true, false, false, false, false, false};
        shop->WarningText.get()->setActive(false);
        browseTo("Glasses", 2);
        ASSERT_TRUE(shown(shop->PurchaseButton));
        shop->PurchaseBtnClick();
        EXPECT_EQ(data().Coins, c.left) << c.coins;
        EXPECT_EQ(bool(data().GlassesUnlock[2]), c.bought) << c.coins;
        EXPECT_EQ(shown(shop->SelectButton), c.bought) << c.coins;
        EXPECT_EQ(shown(shop->PurchaseButton), !c.bought) << c.coins;
        EXPECT_EQ(shown(shop->WarningText), !c.bought) << c.coins;
    }
}

TEST_F(CatShop, SwitchingCategoryTakesAnUnownedItemOffButKeepsAnOwnedOne) {
    browseTo("Glasses", 3);
    // An item that is not owned can still be tried on while its category is open.
    ASSERT_TRUE(shown(shop->CatPlayer.Glasses[3]));
    shop->CustomizeBtnCLick("Hat");
    EXPECT_EQ(shop->GlassesNo, 0);
    EXPECT_FALSE(shown(shop->CatPlayer.Glasses[3]));

    // The same steps again with nothing but the ownership changed, so the different result comes
    // from that alone.
    data().GlassesUnlock[3] = true;
    browseTo("Glasses", 3);
    shop->CustomizeBtnCLick("Hat");
    EXPECT_EQ(shop->GlassesNo, 3);
    EXPECT_TRUE(shown(shop->CatPlayer.Glasses[3]));
    // The arrows follow the open category: Hat stands at item 0 even though Glasses stays at 3.
    EXPECT_FALSE(shown(shop->PreviousButton));
}

TEST_F(CatShop, BrowsingStopsAtEitherEndAndTheSkinFollowsTheIndex) {
    browseTo("Skin", 1);
    EXPECT_EQ(torsoSkin(), shop->CatPlayer.SkinTexture[1]);
    const int last = int(shop->CatPlayer.SkinTexture.size()) - 1;
    // More presses than there are items. Starting from 1, an index without a stop would end at
    // last + 3, and one that wrapped round would not rest on last.
    for (int i = 0; i < last + 2; ++i)
        shop->NextBtnClick();
    EXPECT_EQ(shop->SkinTextureNo, last);
    EXPECT_FALSE(shown(shop->NextButton));
    // From last, this many steps back would reach -2 without the stop at 0.
    for (int i = 0; i < last + 2; ++i)
        shop->PreviousBtnClick();
    EXPECT_EQ(shop->SkinTextureNo, 0);
    EXPECT_FALSE(shown(shop->PreviousButton));
    EXPECT_EQ(torsoSkin(), shop->CatPlayer.SkinTexture[0]);
}

TEST_F(CatShop, ConfirmingKeepsEachOwnedDisplayedItemAndLeavesUnownedOnesAlone) {
    // Ownership is given before browsing, because leaving Collar for Hat would otherwise take the
    // collar off again.
    data().HatUnlock[2] = true;
    data().CollarUnlock[1] = true;
    browseTo("Collar", 1);
    browseTo("Hat", 2);
    shop->SelectBtnClick();
    EXPECT_EQ(gm->Hat, 2);
    // Hat is the open category, so this shows that one press confirms the other categories too.
    EXPECT_EQ(gm->Collar, 1);
    EXPECT_EQ(gm->Glasses, 0);
    EXPECT_EQ(gm->CatSkinTexture, 0);
    EXPECT_TRUE(shown(shop->LetsGoButton));
    EXPECT_FALSE(shown(shop->SelectButton));

    // Item 0 not owned (a damaged save): the choice stays as it was.
    gm->Glasses = 4;
    // Glasses still display item 0, so the 4 survives only if confirming passes over an unowned
    // item instead of writing its index.
    data().GlassesUnlock[0] = false;
    shop->SelectBtnClick();
    EXPECT_EQ(gm->Glasses, 4);
}

TEST_F(CatShop, TheMaidButtonSwapsTheModelsAndTheCatButtonSwapsThemBack) {
    shop->OnMaidBtnClick();
    EXPECT_TRUE(shown(shop->MaidPlayer.Player));
    EXPECT_FALSE(shown(shop->CatPlayer.Player));
    EXPECT_FALSE(shown(shop->CatPlayer.CustomizButtons[0]));
    EXPECT_EQ(shop->CurrentPlayer.get(), shop->MaidPlayer.Player.get());
    shop->OnCatBtnClick();
    EXPECT_FALSE(shown(shop->MaidPlayer.Player));
    EXPECT_TRUE(shown(shop->CatPlayer.Player));
    for (const auto& b : shop->CatPlayer.CustomizButtons)
        EXPECT_TRUE(shown(b));
}

TEST_F(CatShop, TheGameplayCatWearsTheChosenItemsAndItemZeroForOneItDoesNotHave) {
    hb::SceneObject* cat = engine->createObject("GameplayCat");
    auto* dress = cat->addComponent<PlayerCustomizationHandler>();
    for (auto* list : {&dress->CatPlayer.Glasses, &dress->CatPlayer.hat, &dress->CatPlayer.Collars})
        for (int i = 0; i < 3; ++i) {
            hb::SceneObject* item = engine->createObject("Item", cat);
            // Hidden at first, so an active item is one that the handler put on.
            item->setActive(false);
            list->push_back(hb::Ref<hb::SceneObject>(item));
        }
    // With three items in each list, 2 is the last valid index, 7 lies past the end and -1 lies
    // below the start. The latter two fall back to item 0.
    gm->Glasses = 2;
    gm->Hat = 7;
    gm->Collar = -1;
    // Counted beforehand so that earlier lines do not matter: one new warning is due for the hat
    // and one for the collar.
    const int before = countLog(hb::LogLevel::Warning, "item 0 is worn");
    dress->ApplyCatCustomization();
    EXPECT_TRUE(dress->CatPlayer.Glasses[2].get()->activeSelf());
    EXPECT_FALSE(dress->CatPlayer.Glasses[0].get()->activeSelf());
    EXPECT_TRUE(dress->CatPlayer.hat[0].get()->activeSelf());
    EXPECT_TRUE(dress->CatPlayer.Collars[0].get()->activeSelf());
    EXPECT_EQ(countLog(hb::LogLevel::Warning, "item 0 is worn") - before, 2);
}

} // namespace
