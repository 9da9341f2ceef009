// menus/rewards/daily_reward_calendar: the daily-reward calendar on the main menu's daily panel.
// It keeps the week of seven days (rules in menus/rewards/daily_calendar.h), shows which day may
// be claimed and when the next one is due, remembers claims in the store under "DailyReward",
// and hands each claim to the game (onClaimed, with the day number 1..7), which pays it.
//
// Content: `days`, seven reward records, each with a unit ("Coins", "Gems"), an amount
// (`reward`) and a picture (`sprite`); `dayTiles`, one tile per day, whose children by name show
// the day: "Amount" (text: the amount), "Picture" (image: the sprite), "Claimed" (shown once
// claimed), "Today" (shown while it may be claimed); `claimButton` (interactable only while a day
// is due), `statusText` ("Day 3 is ready!" / "Next reward in 5 h 12 min"), and the panel's
// reward picture and text (`rewardImage`, `rewardText`), which the game's claim handler fills.
//
// Bad content — not seven days, a day without a unit, a negative amount — is refused when the
// calendar is first checked (checkContent(), which the main menu runs at its start): one error
// line naming the scene and object; the panel still opens and says the reward is not available,
// and nothing can be claimed. A stored calendar that cannot be read starts again at day 1 with
// one warning; its text stays in the store until the next claim writes a sound one.
//
// The clock is UTC seconds from the system clock; tests put in their own with setClock().
//
// Content sample:
//   {"type": "DailyRewardCalendar",
//    "days": [{"unit": "Coins", "reward": 100, "sprite": "reward_coins"}, ...],
//    "dayTiles": [{"ref": 51}, ...], "claimButton": {"ref": 60}, "statusText": {"ref": 61},
//    "rewardImage": {"ref": 62}, "rewardText": {"ref": 63}}
// Main thread only. Depends on menus/rewards/daily_calendar, menus/menu_common, the engine
// scene, ui, storage and app (the store).
#pragma once

#include "menus/menu_common.h"
#include "menus/rewards/daily_calendar.h"

#include "engine/scene/behaviour.h"
#include "engine/scene/record_codec.h"
#include "engine/ui/sprite.h"
#include "engine/ui/widgets.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One day's reward.
struct DailyReward {
    HB_INLINE_RECORD;
    std::string unit;  // "Gems" pays gems; any other unit pays coins
    int reward = 0;    // the amount
    hb::Sprite sprite; // its picture
};

class DailyRewardCalendar : public hb::Behaviour {
public:
    static constexpr const char* kStoreKey = "DailyReward";
    using Clock = std::function<int64_t()>; // UTC seconds

    std::vector<DailyReward> days;
    std::vector<menus::ObjectRef> dayTiles;
    hb::Ref<hb::Button> claimButton;
    hb::Ref<hb::Text> statusText;
    hb::Ref<hb::Image> rewardImage;
    hb::Ref<hb::Text> rewardText;

    // The game's claim handler: called once per claim with the day number 1..7.
    std::function<void(int day)> onClaimed;

    // Checks the days once (one error line when refused); true when they can be claimed.
    bool checkContent();
    // Claims the day that is due now, if any (the claim button). True when a day was claimed.
    bool Claim();
    // The reward of day DAY (1..7); nullptr outside the week.
    const DailyReward* rewardOfDay(int day) const;
    // The stored state as this calendar holds it.
    const rewards::CalendarRecord& record() const { return record_; }
    // The view at the current clock.
    rewards::CalendarView view() const;

    static void setClock(Clock c); // empty: the system clock again
    static int64_t now();

    void awake() override;
    void onEnable() override;
    void update() override;

private:
    void load();
    void refresh();
    std::string where() const;

    bool checked_ = false, refused_ = false, loaded_ = false;
    rewards::CalendarRecord record_;
    float sinceRefresh_ = 0;
};
