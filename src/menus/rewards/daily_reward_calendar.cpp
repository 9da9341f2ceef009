/*
 * Keeps the calendar record in memory, draws it on the day tiles and turns a claim into a stored
 * record plus a call to the handler. The store is read once, on first need, and the content is
 * judged once; later calls reuse both results. Every redraw goes through refresh(), which derives
 * the whole panel from the record and the current time. Claim() moves the record on and writes it
 * before the handler hears of the day.
 */
#include "menus/rewards/daily_reward_calendar.h"

#include "menus/rewards/reward_pictures.h"

#include "engine/app/application.h"
#include "engine/log/log.h"
#include "engine/scene/object.h"
#include "engine/scene/registry.h"
#include "engine/scene/scene.h"
#include "engine/storage/kv_store.h"
#include "engine/time/clock.h"

#include <chrono>

namespace {

// One clock shared by all calendars, so setClock() affects each of them. While the slot is empty,
// now() reads the system clock.
DailyRewardCalendar::Clock& clockSlot() {
    static DailyRewardCalendar::Clock c;
    return c;
}

int64_t systemUtcSeconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

void showChild(hb::SceneObject* tile, const char* name, bool on) {
    // A missing tile or child is skipped, so a tile need not have every marker.
    if (hb::SceneObject* c = tile ? tile->find(name) : nullptr) c->setActive(on);
}

} // namespace

void DailyRewardCalendar::setClock(Clock c) {
    clockSlot() = std::move(c);
}

int64_t DailyRewardCalendar::now() {
    const Clock& c = clockSlot();
    return c ? c() : systemUtcSeconds();
}

std::string DailyRewardCalendar::where() const {
    const hb::Scene* s = object().scene();
    return (s ? s->name() + ":" : std::string()) + object().path();
}

bool DailyRewardCalendar::checkContent() {
    // The first verdict stands: days changed later are not judged again, and the refresh each
    // second does not repeat the error line.
    if (checked_) return !refused_;
    checked_ = true;
    std::string why;
    if (days.size() != size_t(rewards::kCalendarDays))
        why =
            "it has " + std::to_string(days.size()) + " days, not " + std::to_string(rewards::kCalendarDays);
    // The why.empty() test stops at the first fault and skips the loop when the count is already
    // wrong, so the log names one reason.
    for (size_t i = 0; why.empty() && i < days.size(); ++i) {
        if (days[i].unit.empty())
            why = "day " + std::to_string(i + 1) + " has no unit";
        else if (days[i].reward < 0)
            why = "day " + std::to_string(i + 1) + " has a negative reward (" +
                  std::to_string(days[i].reward) + ")";
    }
    refused_ = !why.empty();
    if (refused_)
        hb::logError("DailyRewardCalendar {}: the days are refused: {}; nothing can be claimed", where(),
                     why);
    return !refused_;
}

void DailyRewardCalendar::load() {
    if (loaded_) return;
    // Set before reading, so an unreadable text warns once and not at each refresh. From here on
    // record_ is what counts; later changes to the store are not picked up.
    loaded_ = true;
    hb::KeyValueStore& store = hb::prefs();
    if (!store.hasKey(kStoreKey)) return; // never claimed: day 1 is due
    std::string why;
    const std::string text = store.getString(kStoreKey, "");
    if (auto r = rewards::parseCalendar(text, why)) {
        record_ = *r;
        return;
    }
    record_ = {};
    hb::logWarning(
        "DailyRewardCalendar: the stored calendar \"{}\" cannot be read ({}); it starts again at day 1",
        kStoreKey, why);
}

void DailyRewardCalendar::awake() {
    rewards::registerRewardPictures();
    checkContent();
    load();
}

void DailyRewardCalendar::onEnable() {
    refresh();
}

void DailyRewardCalendar::update() {
    // The countdown moves on, and a day that falls due while the panel is open lights up.
    sinceRefresh_ += hb::Time::unscaledDeltaTime();
    // Unscaled time keeps the countdown moving while game time is paused. refresh() sets the
    // counter back to 0.
    if (sinceRefresh_ < 1) return;
    refresh();
}

rewards::CalendarView DailyRewardCalendar::view() const {
    return rewards::viewAt(record_, now());
}

const DailyReward* DailyRewardCalendar::rewardOfDay(int day) const {
    // Day 0 needs the first test: it would pass the second one and then index with a
    // wrapped-around size_t.
    if (day < 1 || size_t(day) > days.size()) return nullptr;
    return &days[size_t(day - 1)];
}

void DailyRewardCalendar::refresh() {
    sinceRefresh_ = 0;
    // Both calls return at once after their first run, so refresh() works whichever entry point
    // comes first.
    load();
    const bool ok = checkContent();
    const rewards::CalendarView v = view();
    for (size_t i = 0; i < dayTiles.size(); ++i) {
        hb::SceneObject* tile = dayTiles[i].get();
        if (!tile) continue;
        // Tiles and days are separate lists; a tile beyond the last day keeps its own amount and
        // picture but still gets its markers set.
        if (i < days.size()) {
            if (hb::SceneObject* a = tile->find("Amount"))
                if (hb::Text* t = a->getComponent<hb::Text>()) t->text = std::to_string(days[i].reward);
            if (hb::SceneObject* p = tile->find("Picture"))
                if (hb::Image* img = p->getComponent<hb::Image>()) img->sprite = days[i].sprite;
        }
        showChild(tile, "Claimed", int(i) < v.shownClaimed);
        // claimable is -1 while nothing is due, which matches no tile. With three days claimed and
        // the fourth due, tiles 0 to 2 show "Claimed" and tile 3 shows "Today".
        showChild(tile, "Today", ok && int(i) == v.claimable);
    }
    if (hb::Button* b = claimButton.get()) b->interactable = ok && v.claimable >= 0;
    if (hb::Text* t = statusText.get()) {
        if (!ok)
            t->text = "Daily rewards are not available";
        else if (v.claimable >= 0)
            t->text = "Day " + std::to_string(v.claimable + 1) + " is ready!";
        else
            t->text = "Next reward in " + rewards::waitText(v.waitSeconds);
    }
}

bool DailyRewardCalendar::Claim() {
    load();
    if (!checkContent()) {
        hb::logWarning("DailyRewardCalendar {}: the days were refused, so nothing is claimed", where());
        return false;
    }
    // One reading of the clock serves both the claim and the message below, so the two cannot
    // disagree when a day falls due in between.
    const int64_t t = now();
    const std::optional<rewards::CalendarRecord> next = rewards::claimAt(record_, t);
    if (!next) {
        const rewards::CalendarView v = rewards::viewAt(record_, t);
        hb::logInfo("DailyRewardCalendar: nothing to claim yet; the next day is due in {}{}",
                    rewards::waitText(v.waitSeconds),
                    v.clockBehind ? " (the clock is behind the last claim)" : "");
        refresh();
        return false;
    }
    // Moved on before the store write and the handler, so another Claim() from inside the handler,
    // or after a failed write, finds nothing due.
    record_ = *next;
    // After a claim the count equals the number of the day just claimed, 1..7.
    const int day = record_.Claimed;
    if (hb::prefs().setString(kStoreKey, rewards::formatCalendar(record_)) != hb::StoreStatus::Ok)
        hb::logWarning(
            "DailyRewardCalendar: the claim of day {} is not in the store; this run still counts it", day);
    refresh();
    hb::logInfo("DailyRewardCalendar: day {} claimed", day);
    if (onClaimed) {
        // A copy is called, so a handler that replaces onClaimed does not destroy the function
        // that is still running.
        const auto handler = onClaimed;
        handler(day);
    } else {
        hb::logWarning("DailyRewardCalendar {}: no claim handler, so day {} pays nothing", where(), day);
    }
    // True means the record moved on, even when the store write failed or no handler was set.
    return true;
}

HB_TYPE(DailyReward) {
    t.field("unit", &DailyReward::unit);
    t.field("reward", &DailyReward::reward);
    t.field("sprite", &DailyReward::sprite);
}

// The strings are the keys content uses, so renaming one breaks existing content. The record, the
// flags and onClaimed are not registered.
HB_TYPE(DailyRewardCalendar) {
    using C = DailyRewardCalendar;
    t.field("days", &C::days);
    t.field("dayTiles", &C::dayTiles);
    t.field("claimButton", &C::claimButton);
    t.field("statusText", &C::statusText);
    t.field("rewardImage", &C::rewardImage);
    t.field("rewardText", &C::rewardText);
    t.method("Claim", &C::Claim);
}
