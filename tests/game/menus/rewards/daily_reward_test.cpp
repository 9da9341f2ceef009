// The daily-reward calendar on the real main menu: a claimed day stays claimed whatever the clock
// does, each day pays once, the claim texts, and a stored calendar that cannot be read.
#include "menus/rewards/rewards_fixture.h"

#include "engine/json/json.h"

namespace hbtest {
namespace {

// Time here is the fixture's clock variable, which the tests set by hand. A claim goes through the
// button or straight to calendar()->Claim(), and calling openMenu() again stands for a new visit
// that reads the calendar from the store.
class DailyRewards : public MenuRewardsTest {
protected:
    void SetUp() override {
        MenuRewardsTest::SetUp();
        openMenu();
    }
    // Taps only when the panel is closed, so a test can call it at every step, whether or not the
    // menu was opened anew.
    void openDaily() {
        if (!shown("Canvas/DailyRewardPanel")) {
            ASSERT_TRUE(tap("Canvas/MainPannel/Rewards/DailyRewardButton"));
        }
        ASSERT_TRUE(shown("Canvas/DailyRewardPanel/Card/Calendar"));
    }
    // Coins and gems together, for "did anything pay".
    int wealth() { return data().Coins + data().Gems; }
    // DAY counts from 1, as the tiles are named; CHILD is the marker looked for on the tile, such
    // as "Today" or "Claimed".
    bool tileShows(int day, const char* child) {
        return shown("Canvas/DailyRewardPanel/Card/Calendar/Day" + std::to_string(day) + "/" + child);
    }
    bool claimOpen() {
        return at("Canvas/DailyRewardPanel/Card/ClaimButton")->getComponent<hb::Button>()->interactable;
    }
    std::string text(const std::string& path) { return at(path)->getComponent<hb::Text>()->text; }
    static constexpr const char* kStatus = "Canvas/DailyRewardPanel/Card/Calendar/Status";
    static constexpr const char* kRewardText = "Canvas/DailyRewardPanel/Card/Calendar/RewardText";
};

TEST_F(DailyRewards, DayOneClaimedThenTheClockSetBackADayStaysClaimedAndPaysNothingMore) {
    openDaily();
    EXPECT_TRUE(claimOpen());
    EXPECT_TRUE(tileShows(1, "Today"));
    const int coins = data().Coins;
    ASSERT_TRUE(tap("Canvas/DailyRewardPanel/Card/ClaimButton"));
    EXPECT_EQ(data().Coins - coins, 100);
    EXPECT_EQ(text(kRewardText), "You got 100 Coins!");
    EXPECT_TRUE(tileShows(1, "Claimed"));

    // The clock now stands one day before the claim, and the next reward is due one day after it,
    // which gives the 48 hours in the status text.
    clock -= kDay;
    openMenu(); // a new visit reads the calendar back from the store
    openDaily();
    EXPECT_TRUE(tileShows(1, "Claimed"));
    EXPECT_FALSE(tileShows(1, "Today"));
    // Setting the clock back must not offer the next day either.
    EXPECT_FALSE(tileShows(2, "Today"));
    EXPECT_FALSE(claimOpen());
    EXPECT_EQ(text(kStatus), "Next reward in 48 h");
    const int before = wealth();
    // Bypasses the closed button, so the calendar's own check is tested too.
    EXPECT_FALSE(calendar()->Claim());
    EXPECT_EQ(wealth(), before);
    EXPECT_EQ(data().Coins - coins, 100);
}

TEST_F(DailyRewards, EveryClockCasePaysEachDayOnce) {
    struct Step {
        // Counted from the first claim and not from the previous step; negative means that the
        // clock was set back.
        int64_t at;  // seconds after the first claim
        int wantDay; // the day it pays, 0: nothing
        bool reopen; // a new menu visit first
    };
    struct Case {
        const char* name;
        int64_t start; // UTC of the first claim
        std::vector<Step> steps;
    };
    // Noon plus 12 hours is midnight, less 30 seconds. The step at 60 is therefore 00:00:30 on the
    // next date and still pays nothing: a full day has to pass, not just a change of date.
    const int64_t beforeMidnight = kNoonUtc + 12 * 3600 - 30; // 23:59:30
    // A day becomes due at exactly kDay after the last claim, not a second sooner. After a year's
    // gap just one day is paid, day 2, and the wait restarts from that claim: 366 days less a
    // minute is too early, 366 days pays day 3. After day 7 the count returns to day 1.
    const Case cases[] = {
        {"clock set back a day",
         kNoonUtc,
         {{0, 1, false}, {-kDay, 0, true}, {kDay - 1, 0, true}, {kDay, 2, false}}},
        {"clock a year forward",
         kNoonUtc,
         {{0, 1, false},
          {365 * kDay, 2, true},
          {365 * kDay, 0, false},
          {366 * kDay - 60, 0, true},
          {366 * kDay, 3, false}}},
        {"a claim across midnight",
         beforeMidnight,
         {{0, 1, false}, {60, 0, false}, {60, 0, true}, {kDay, 2, false}}},
        // A flight to UTC+9 or the change to summer time moves the phone's local clock hours
        // on; real (UTC) time moves minutes, and that is all the calendar reads.
        {"a time zone or summer time change",
         kNoonUtc,
         {{0, 1, false}, {600, 0, true}, {3600, 0, true}, {kDay, 2, true}}},
        {"a whole week and round again",
         kNoonUtc,
         {{0, 1, false},
          {kDay, 2, false},
          {2 * kDay, 3, true},
          {3 * kDay, 4, false},
          {4 * kDay, 5, false},
          {5 * kDay, 6, true},
          {6 * kDay, 7, false},
          {6 * kDay + 3600, 0, false},
          {7 * kDay, 1, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp has already opened a menu on an empty store; each case needs that state again, or
        // claims would carry over from the case before.
        TearDown();
        SetUp();
        for (const Step& s : c.steps) {
            SCOPED_TRACE(s.at);
            // Set before the menu is opened, so that a new visit loads the calendar at the new
            // time.
            clock = c.start + s.at;
            if (s.reopen) openMenu();
            openDaily();
            const int coins = data().Coins, gems = data().Gems;
            EXPECT_EQ(calendar()->Claim(), s.wantDay != 0);
            // Null on a step that should pay nothing, which makes both expected differences below
            // 0.
            const DailyReward* r = s.wantDay ? calendar()->rewardOfDay(s.wantDay) : nullptr;
            const bool gemsDay = r && r->unit == "Gems";
            EXPECT_EQ(data().Coins - coins, r && !gemsDay ? r->reward : 0);
            EXPECT_EQ(data().Gems - gems, r && gemsDay ? r->reward : 0);
            // On a paying step no time has passed since the claim; on the others the day is still
            // not due. Either way the second call is refused.
            EXPECT_FALSE(calendar()->Claim()) << "a second tap pays nothing";
            EXPECT_FALSE(claimOpen());
        }
    }
}

TEST_F(DailyRewards, TheClaimTextAndWhatItPaysFollowTheUnitAndAmount) {
    struct Case {
        const char* unit;
        int amount;
        int coins, gems;
        // An amount of 0 is left out of the text, which then reads "You got Coins!".
        const char* text;
    };
    const Case cases[] = {
        {"Gems", 25, 0, 25, "You got 25 Gems!"},
        {"Coins", 100, 100, 0, "You got 100 Coins!"},
        {"Coins", 0, 0, 0, "You got Coins!"},
        {"gems", 5, 5, 0, "You got 5 gems!"}, // only "Gems" exactly pays gems
    };
    openDaily();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Changes day 1 in memory only. Entry 0 of the list is the day passed as 1 below.
        calendar()->days[0].unit = c.unit;
        calendar()->days[0].reward = c.amount;
        const int coins = data().Coins, gems = data().Gems;
        // Calls the menu's payout step without Claim(), so the one-claim-a-day rule does not stop
        // four payouts in a row.
        menu->OnDailyRewardClaimed(1);
        EXPECT_EQ(data().Coins - coins, c.coins);
        EXPECT_EQ(data().Gems - gems, c.gems);
        EXPECT_EQ(text(kRewardText), c.text);
        // The coin display must be right as soon as the call returns, after a payout in gems as
        // well.
        EXPECT_EQ(text("Canvas/Coins/Amount"), std::to_string(data().Coins));
    }
}

TEST_F(DailyRewards, AClaimIsInTheStoreAtOnceTogetherWithItsPayout) {
    openDaily();
    ASSERT_TRUE(calendar()->Claim());
    // Nothing runs between the claim and this read, so Claim() itself must have written the store.
    const hb::JsonParse cal = hb::parseJson(store().getString(DailyRewardCalendar::kStoreKey));
    ASSERT_TRUE(cal.ok());
    EXPECT_EQ((*cal.value)["Claimed"], 1);
    EXPECT_EQ((*cal.value)["LastClaimUtc"], clock);
    const hb::JsonParse saved = hb::parseJson(store().getString("GameData"));
    ASSERT_TRUE(saved.ok());
    // The coins are stored along with the claim. If they came later, a game closed in between
    // would keep the day as claimed but lose its reward.
    EXPECT_EQ((*saved.value)["Coins"], data().Coins);
}

TEST_F(DailyRewards, AStoredCalendarThatCannotBeReadStartsAgainAtDayOneWithOneWarning) {
    // In order: no JSON, a list instead of an object, a day above 7, no time, a day of 0, a
    // negative time, a day that is no whole number, and a time too large for 64 bits.
    const char* stored[] = {
        "not json",
        "[1, 2]",
        R"({"Claimed": 9, "LastClaimUtc": 1766491200})",
        R"({"Claimed": 2})",
        R"({"Claimed": 0, "LastClaimUtc": 1766491200})",
        R"({"Claimed": 3, "LastClaimUtc": -5})",
        R"({"Claimed": 1.5, "LastClaimUtc": 1766491200})",
        R"({"Claimed": 3, "LastClaimUtc": 99999999999999999999})",
    };
    for (const char* text : stored) {
        SCOPED_TRACE(text);
        TearDown();
        SetUp();
        // Written after SetUp has opened its menu, so the openMenu() below is the visit that reads
        // this text.
        ASSERT_EQ(store().setString(DailyRewardCalendar::kStoreKey, text), hb::StoreStatus::Ok);
        openMenu();
        openDaily();
        frames(90); // the panel refreshes; the warning is not repeated
        // Exactly one line, although the menu has been opened and the panel has been on screen for
        // 90 frames.
        EXPECT_EQ(log.count("the stored calendar \"DailyReward\" cannot be read"), 1);
        EXPECT_TRUE(tileShows(1, "Today"));
        EXPECT_FALSE(tileShows(1, "Claimed"));
        EXPECT_EQ(store().getString(DailyRewardCalendar::kStoreKey), text)
            << "kept until a claim replaces it";
        const int coins = data().Coins;
        // The unreadable calendar does not block the player: day 1 can be claimed at once and pays
        // its usual 100.
        ASSERT_TRUE(calendar()->Claim());
        EXPECT_EQ(data().Coins - coins, 100);
        // The claim replaces the old text as a whole, so nothing of the bad calendar remains for
        // the next visit.
        EXPECT_EQ(store().getString(DailyRewardCalendar::kStoreKey),
                  R"({"Claimed":1,"LastClaimUtc":)" + std::to_string(clock) + "}");
    }
}

} // namespace
} // namespace hbtest
