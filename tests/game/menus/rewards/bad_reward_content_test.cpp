// Reward content the menu cannot use — a wheel whose weights add up to zero or go negative, a
// calendar day without a unit — is refused as the menu loads with one line naming it; the panels
// still open, and nothing is paid.
#include "menus/rewards/rewards_fixture.h"

#include "engine/json/json.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <sstream>

namespace fs = std::filesystem;

namespace hbtest {
namespace {

// The component of TYPE on whichever object of the scene holds one.
hb::Json* componentOfType(hb::Json& o, const std::string& type) {
    // An object's own components are searched before anything below it, and the first match wins.
    // The result points into the document, so edits made through it change the document itself.
    if (o.is_object() && o.contains("components"))
        for (hb::Json& c : o["components"])
            if (c.value("type", "") == type) return &c;
    // Both list names are tried at every level, so the search can begin at the scene as a whole or
    // at a single object.
    for (const char* list : {"children", "objects"})
        if (o.is_object() && o.contains(list))
            for (hb::Json& c : o[list])
                if (hb::Json* hit = componentOfType(c, type)) return hit;
    return nullptr;
}

// The shipped content in a folder of the test's own, with the main menu changed by EDIT.
class BadRewardContent : public MenuRewardsTest {
protected:
    // Has to run before openMenu(), so that the menu is loaded from the changed copy. EDIT gets
    // the parsed scene and alters it in place; the shipped files are only read.
    void useMenu(const std::function<void(hb::Json& menuScene)>& edit) {
        content = fs::path(dataDir) / "content";
        // The copy has no overwrite option and fails on files that already exist, so it needs a
        // data folder without an earlier copy.
        fs::copy(HB_CONTENT_DIR, content, fs::copy_options::recursive);
        const fs::path scene = content / "scenes" / "MainMenu.json";
        std::stringstream text;
        text << std::ifstream(scene).rdbuf();
        hb::JsonParse doc = hb::parseJson(text.str());
        ASSERT_TRUE(doc.ok());
        edit(*doc.value);
        // The temporary stream closes at the end of this statement, so the scene is completely
        // written before the content root points to it.
        std::ofstream(scene) << doc.value->dump(1);
        hb::setContentRoot(content.string());
    }
    fs::path content;
};

TEST_F(BadRewardContent, AWheelItCannotDrawFromIsRefusedAtLoadAndItsPanelStillOpens) {
    struct Case {
        const char* name;
        std::function<void(hb::Json& pieces)> edit;
        // The reason as it ends the log line. Pieces are counted from 0 there, so p[3] is "piece
        // 3".
        const char* why;
    };
    const Case cases[] = {
        {"weights add up to zero",
         [](hb::Json& p) {
             for (auto& x : p)
                 x["weight"] = 0;
         },
         "the weights add up to 0"},
        {"a negative weight", [](hb::Json& p) { p[3]["weight"] = -4; }, "piece 3 has a negative weight"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own data folder for the copy and a log without the refusal of the
        // case before.
        TearDown();
        SetUp();
        useMenu([&](hb::Json& s) { c.edit((*componentOfType(s, "SpinWheel"))["pieces"]); });
        openMenu();
        // This count fixes the full line, with the object's path and the reason. The next one uses
        // the common part alone, so a second refusal for another object or reason would show up.
        EXPECT_EQ(
            log.count("SpinWheel MainMenu:Canvas/SpinWheelPanel/Card/Wheel: the piece table is refused: " +
                      std::string(c.why)),
            1);
        EXPECT_EQ(log.count("the piece table is refused"), 1);
        ASSERT_TRUE(tap("Canvas/MainPannel/Rewards/SpinWheelButton"));
        EXPECT_TRUE(shown("Canvas/SpinWheelPanel"));
        frames(20);
        // Noted before the tap, so that a payout from the attempted spin would show as a
        // difference.
        const int coins = data().Coins, gems = data().Gems;
        ASSERT_TRUE(tap(kSpinButton));
        // Long enough for a wheel that did start to turn to give itself away by a payout or a
        // prize panel.
        runSeconds(5);
        EXPECT_EQ(data().Coins, coins);
        EXPECT_EQ(data().Gems, gems);
        EXPECT_FALSE(shown(kGoldPanel));
        EXPECT_FALSE(shown(kGemPanel));
        EXPECT_TRUE(shown(kSpinButton)) << "a spin that never happened costs the player nothing";
        EXPECT_TRUE(at(kSpinButton)->getComponent<hb::Button>()->interactable);
        // Counted again after opening the panel and trying to spin: neither may repeat the line.
        EXPECT_EQ(log.count("the piece table is refused"), 1);
    }
}

TEST_F(BadRewardContent, ADayWithoutAUnitRefusesTheCalendarAtLoadAndItsPanelStillOpens) {
    // The list counts from 0 and the message from 1, so entry 4 is reported as day 5. The key is
    // removed altogether, not left empty.
    useMenu([](hb::Json& s) { (*componentOfType(s, "DailyRewardCalendar"))["days"][4].erase("unit"); });
    openMenu();
    EXPECT_EQ(log.count("DailyRewardCalendar MainMenu:Canvas/DailyRewardPanel/Card/Calendar: the days are "
                        "refused: day 5 has no unit"),
              1);
    ASSERT_TRUE(tap("Canvas/MainPannel/Rewards/DailyRewardButton"));
    EXPECT_TRUE(shown("Canvas/DailyRewardPanel/Card/Calendar"));
    EXPECT_EQ(at("Canvas/DailyRewardPanel/Card/Calendar/Status")->getComponent<hb::Text>()->text,
              "Daily rewards are not available");
    EXPECT_FALSE(at("Canvas/DailyRewardPanel/Card/ClaimButton")->getComponent<hb::Button>()->interactable);
    const int coins = data().Coins, gems = data().Gems;
    // Called directly, past the disabled button, to show that the calendar itself refuses as well.
    EXPECT_FALSE(calendar()->Claim());
    EXPECT_EQ(data().Coins, coins);
    EXPECT_EQ(data().Gems, gems);
    // A refused claim must leave no trace in the store, or a later visit would read it as
    // progress.
    EXPECT_FALSE(store().hasKey(DailyRewardCalendar::kStoreKey));
    EXPECT_EQ(log.count("the days are refused"), 1);
}

} // namespace
} // namespace hbtest
