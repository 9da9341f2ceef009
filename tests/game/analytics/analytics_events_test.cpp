// The analytics events the game reports: the level events with their mode and level number, the
// first visits once per installation (across restarts of the game), the game manager's
// milestones with and without the analytics service, and frames that never wait on a slow
// collector.
#include "support/game_fixture.h"

#include "analytics/game_analytics_manager.h"
#include "analytics/sdk/analytics_sdk.h"
#include "collector_server.h"
#include "core/game_manager.h"
#include "core/persistent_data_manager.h"

#include "engine/scene/registry.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using analyticssdk::Sdk;
using GameAnalyticsBrannoch::GameAnalyticsManager;
using hbtest::GameTest;
using namespace std::chrono_literals;

// One reported event as the event log has it: status, then the progression texts.
struct Reported {
    std::string status;
    std::vector<std::string> texts;
    // Equality is memberwise, so comparing two vectors of these checks the order of the events and
    // of their texts as well as the values.
    bool operator==(const Reported&) const = default;
};

// GoogleTest prints a failed comparison through this operator, so a mismatch reads as start "Maid
// Mode" "GameplayStartWithLevel3" instead of raw bytes.
std::ostream& operator<<(std::ostream& o, const Reported& r) {
    o << r.status;
    for (const auto& t : r.texts)
        o << " \"" << t << "\"";
    return o;
}

class AnalyticsTest : public GameTest {
protected:
    // What the event log holds, once everything reported so far is written.
    std::vector<Reported> reported() {
        Sdk& sdk = Sdk::get();
        // Events are written behind the caller's back, so a read without this wait could miss the
        // newest ones. The function returns a value, which rules out ASSERT_TRUE here.
        EXPECT_TRUE(sdk.waitUntilWritten(10s));
        std::vector<Reported> out;
        std::ifstream f(sdk.eventLogPath());
        for (std::string line; std::getline(f, line);) {
            auto e = analyticssdk::parseEventLine(line);
            if (!e) {
                // An unreadable line fails the test but is skipped, so the readable events are
                // still compared and shown.
                ADD_FAILURE() << "not an event line: " << line;
                continue;
            }
            out.push_back({std::string(analyticssdk::statusText(e->status)), e->progression});
        }
        return out;
    }

    // A game manager and the analytics manager made by code, started.
    void startManagers(bool fromZero) {
        hb::SceneObject* o = engine->createObject("Managers");
        gm = o->addComponent<GameManager>();
        ga = o->addComponent<GameAnalyticsManager>();
        // The first-visit flags checked below are members of this object. It is given to the
        // manager before the first frame runs.
        ga->_GA = std::make_shared<GA>();
        ga->isLevelStartingFrom0 = fromZero;
        frames(1);
    }

    // Both pointers stay null until startManagers() runs. The test that boots the real scene goes
    // through GameManager::instance instead.
    GameManager* gm = nullptr;
    GameAnalyticsManager* ga = nullptr;
};

// One row: the state set on the two managers, the game manager method called through a member
// pointer, and the event it must produce. With fromZero the reported number is level + 1, so level
// 2 gives Level3; without it level 4 stays Level4.
struct LevelCase {
    int mode, level;
    bool fromZero;
    void (GameManager::*milestone)();
    Reported expected;
};

TEST_F(AnalyticsTest, LevelEventsCarryTheModeAndTheLevelNumberEveryTime) {
    const LevelCase cases[] = {
        {1, 2, true, &GameManager::GamePlayGA, {"start", {"Maid Mode", "GameplayStartWithLevel3"}}},
        {1, 2, true, &GameManager::LevelCompleteGA, {"complete", {"Maid Mode", "Level3Completed"}}},
        {0, 0, false, &GameManager::LevelFailGA, {"fail", {"Cat Mode", "Level0Failed"}}},
        {0, 19, true, &GameManager::LevelCompleteGA, {"complete", {"Cat Mode", "Level20Completed"}}},
        {0, 4, false, &GameManager::GamePlayGA, {"start", {"Cat Mode", "GameplayStartWithLevel4"}}},
        {7, 0, true, &GameManager::LevelFailGA, {"fail", {"Maid Mode", "Level1Failed"}}}, // any mode but 0
    };
    // All rows share this one pair of managers, so each row also runs on what the row before left
    // behind. The true given here is overwritten by every row.
    startManagers(true);
    std::vector<Reported> expected;
    for (const LevelCase& c : cases) {
        gm->ModeSelected = c.mode;
        gm->LevelSelected = c.level;
        ga->isLevelStartingFrom0 = c.fromZero;
        (gm->*c.milestone)();
        // The number is reset on the analytics manager only after use. A value left over would be
        // carried into the next row's event.
        EXPECT_EQ(ga->LevelSelected, 0) << c.expected << ": back to 0 after the event";
        expected.push_back(c.expected);
    }
    // The log is read once after all rows, so this also proves that no row added an extra event or
    // changed the order.
    EXPECT_EQ(reported(), expected);

    gm->GamePlayGA(); // level events have no first-time flag
    // The log is read again from its beginning: six rows and this repeated start make seven
    // events.
    EXPECT_EQ(reported().size(), expected.size() + 1);
}

TEST_F(AnalyticsTest, EachFirstVisitIsReportedOnceAndSaved) {
    // The call is wrapped in a function because six visits go through the game manager while the
    // garage one is called on the analytics manager directly. The flag is a member pointer, so one
    // loop can check a different flag for each row.
    struct Visit {
        std::function<void()> call;
        bool GA::*flag;
        const char* text;
    };
    startManagers(true);
    const Visit visits[] = {
        {[&] { gm->FirstLoadingGA(); }, &GA::FirstLoading, "First_Loading"},
        {[&] { gm->MainMenuGA(); }, &GA::MainMenu, "Main_Menu"},
        {[&] { gm->TutorialGA(); }, &GA::Tutorial, "Tutorial"},
        {[&] { gm->LevelSelectionGA(); }, &GA::LevelSelection, "Level_Selection"},
        {[&] { gm->CharacterSelectionGA(); }, &GA::CharacterSelection, "Character_Selection"},
        {[&] { ga->GA_GarageSelection(); }, &GA::GarageSelection, "Garage_Selection"},
        {[&] { gm->ModeSelectionGA(); }, &GA::ModeSelection, "Mode_Selection"},
    };
    std::vector<Reported> expected;
    for (const Visit& v : visits) {
        v.call();
        // The second call must add nothing: only one expected event is pushed for the two calls.
        v.call();
        EXPECT_TRUE((*ga->_GA).*v.flag) << v.text;
        expected.push_back({"start", {v.text}});
    }
    EXPECT_EQ(reported(), expected);
    // Fourteen calls give seven warnings, because a repeated visit stops at its flag before it
    // tries to save.
    EXPECT_EQ(countLog(hb::LogLevel::Warning, "no PersistentDataManager"), 7)
        << "without a save-data manager each first visit says it was not saved";
}

// The real boot scene twice on one data folder: what the first run reported, the second does not.
TEST_F(AnalyticsTest, FirstVisitsAreReportedOncePerInstallationAcrossRestarts) {
    boot();
    // Four seconds leave one second of margin after the milestone.
    runSeconds(4); // the boot screen's first-loading milestone comes at 3 s
    GameManager::instance->MainMenuGA();
    GameManager::instance->MainMenuGA();
    EXPECT_EQ(reported(), (std::vector<Reported>{{"start", {"First_Loading"}}, {"start", {"Main_Menu"}}}));
    EXPECT_NE(store().getString("GameAnalytics").find("\"MainMenu\":true"), std::string::npos)
        << "saved when it was reported, not only at the quit";

    engine.reset(); // killed, not quit: no quit-time save
    // The prefs are closed and the data assets cleared between the two engines, so that the second
    // run depends on what the first one saved and not on objects still in memory.
    hb::closePrefs();
    hb::clearDataAssets();
    engine = std::make_unique<hb::Engine>();
    boot();
    runSeconds(4);
    GameManager::instance->MainMenuGA();
    GameManager::instance->ModeSelectionGA();
    // The event log carries over from the first run, so the expected list is cumulative.
    // Mode_Selection is the only event the second run adds, although it passes the boot milestone
    // and the main menu again.
    EXPECT_EQ(reported(),
              (std::vector<Reported>{
                  {"start", {"First_Loading"}}, {"start", {"Main_Menu"}}, {"start", {"Mode_Selection"}}}));
}

TEST_F(AnalyticsTest, ADuplicateManagerDestroysItselfAndTheFirstKeepsReporting) {
    startManagers(true);
    hb::SceneObject* copy = engine->createObject("Copy");
    copy->addComponent<GameAnalyticsManager>();
    // The copy gets a frame to start, notice the registered manager and remove itself.
    frames(1);
    EXPECT_EQ(GameAnalyticsManager::instance.get(), ga);
    gm->LevelSelected = 0;
    gm->LevelFailGA();
    // Level 0 counted from zero is reported as Level1. A single entry also shows that the copy did
    // not report the event a second time.
    EXPECT_EQ(reported(), (std::vector<Reported>{{"fail", {"Cat Mode", "Level1Failed"}}}));
}

TEST_F(AnalyticsTest, WithoutTheAnalyticsServiceAMilestoneSaysItReportsNothing) {
    // Only the game manager is created, so each milestone below has no analytics manager to hand
    // its event to.
    auto* g = engine->createObject("GameManager")->addComponent<GameManager>();
    for (const char* m :
         {"FirstLoadingGA", "MainMenuGA", "TutorialGA", "CharacterSelectionGA", "LevelSelectionGA",
          "ModeSelectionGA", "GamePlayGA", "LevelCompleteGA", "LevelFailGA"}) {
        // Calling by name lets the same string pick the method and complete the expected log line.
        ASSERT_TRUE(hb::callMethod(*g, m, hb::MethodArg::none())) << m;
        EXPECT_EQ(countLog(hb::LogLevel::Info, std::string("no analytics service is running, so ") + m), 1)
            << m;
    }
}

// Frames go on while the collector sits on a request: the request is the sender thread's.
TEST_F(AnalyticsTest, FramesAndMilestonesNeverWaitOnASlowCollector) {
    hbtest::CollectorServer server;
    ASSERT_TRUE(server.start());
    // The hold is set before anything is reported, so the very first request is the one that
    // hangs.
    server.hold();
    Sdk::Settings s;
    s.collectorUrl = server.url();
    Sdk::get().configure(s);
    startManagers(true);
    gm->GamePlayGA();
    // Waits at most five seconds, 500 rounds of 10 ms. Without a request already hanging, the
    // frames below would prove nothing.
    for (int i = 0; i < 500 && !server.holdingARequest(); ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(server.holdingARequest());

    gm->LevelSelected = 1;
    gm->LevelFailGA();
    gm->GamePlayGA();
    frames(30);
    EXPECT_TRUE(server.holdingARequest()) << "the frames ran while the first request hangs";
    EXPECT_EQ(reported().size(), 3u) << "and the events reached the disk meanwhile";

    // The release has to come before the delivery wait, which would otherwise run out while the
    // collector still holds the request.
    server.release();
    ASSERT_TRUE(Sdk::get().waitUntilDelivered(10s));
    // Shows that the hold ended through release() and not through the server's own time limit, so
    // the earlier checks really ran against a hanging request.
    EXPECT_FALSE(server.heldTooLong());
    EXPECT_EQ(server.texts(), (std::vector<std::string>{"GameplayStartWithLevel1", "Level2Failed",
                                                        "GameplayStartWithLevel2"}));
}

} // namespace
