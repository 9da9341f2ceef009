// The owner in the real house, Cat Mode level 0: it walks its living-room loop back to waypoint 0
// on the house's navmesh, and a cat standing in its way is chased and caught, after which the
// level-fail sequence runs once.
#include "support/game_fixture.h"

#include "gameplay/gameplay_handler.h"
#include "gameplay/ui_manager.h"
#include "opponent/field_of_view.h"
#include "opponent/mypatrol.h"

#include "engine/nav/nav_system.h"

#include <cmath>

namespace {

class HouseOpponent : public hbtest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        ASSERT_TRUE(engine->loadSceneImmediate("Gameplay"));
        gh = GameplayHandler::instance.get();
        ASSERT_NE(gh, nullptr);
        ASSERT_FALSE(gh->EnemyAi.empty());
        owner = gh->EnemyAi[0].get();
        ASSERT_NE(owner, nullptr);
        patrol = owner->getComponent<mypatrol>();
        ASSERT_NE(patrol, nullptr) << "the owner patrols";
        ASSERT_NE(owner->getComponent<fieldOfView>(), nullptr) << "and looks";
        frames(1); // the level starts: the owner is placed and shown
        cat = gh->CurrentPlayer.get();
        ASSERT_NE(cat, nullptr);
        ASSERT_TRUE(owner->activeInHierarchy());
    }

    GameplayHandler* gh = nullptr;
    hb::SceneObject* owner = nullptr;
    hb::SceneObject* cat = nullptr;
    mypatrol* patrol = nullptr;
};

TEST_F(HouseOpponent, TheOwnerWalksItsLoopBackToWaypointZero) {
    cat->transform.setPosition({2, 0.02f, 30}); // out in the garden, out of its way
    ASSERT_TRUE(patrol->IsWalking) << "level 0's owner walks";
    const size_t n = patrol->_waypoints.size();
    ASSERT_GE(n, 2u);
    std::vector<int> visited;
    for (int f = 0; f < 60 * 60 && visited.size() < n + 1; ++f) {
        frames(1);
        if (visited.empty() || visited.back() != patrol->currentNode) visited.push_back(patrol->currentNode);
    }
    std::vector<int> loop;
    for (size_t i = 1; i <= n; ++i)
        loop.push_back(int(i % n));
    loop.push_back(1);
    EXPECT_EQ(visited, loop) << "every waypoint reached in order within a minute, then 0 again";
    EXPECT_EQ(countLog(hb::LogLevel::Warning, "navmesh"), 0);
    const hb::Vec3 p = owner->transform.position();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
}

TEST_F(HouseOpponent, ACatInItsWayIsChasedAndCaughtAndTheLevelFailsOnce) {
    // The cat waits on the owner's way to its next waypoint, where it looks.
    cat->transform.setPosition(patrol->target->transform.position() + hb::Vec3(0, 0.02f, 0));
    bool chased = false;
    int f = 0;
    while (!gh->LevelCompleteOrFail && f++ < 60 * 40) {
        frames(1);
        chased = chased || patrol->target.get() == cat;
    }
    EXPECT_TRUE(chased);
    ASSERT_TRUE(gh->LevelCompleteOrFail) << "caught within 40 s";
    EXPECT_FALSE(owner->activeSelf());
    runSeconds(3.5);
    UIManager* ui = UIManager::instance.get();
    ASSERT_NE(ui, nullptr);
    EXPECT_TRUE(ui->AlreadyWonOrLost);
    ASSERT_NE(ui->LevelFailed.get(), nullptr);
    EXPECT_TRUE(ui->LevelFailed->activeInHierarchy());
    if (hb::SceneObject* dummy = gh->DummyAi.get()) { // without one the catch is immediate
        EXPECT_FALSE(dummy->activeSelf()) << "the dummy leaves after the catch";
    }
    runSeconds(3);
    EXPECT_TRUE(ui->LevelFailed->activeInHierarchy());
}

// Every level's route is walkable: its start within the agent's placement reach of the navmesh
// (the opponent is put there), every waypoint within the reach a destination is snapped from.
TEST_F(HouseOpponent, EveryLevelsWaypointsLieOnTheHouseNavmesh) {
    hb::NavSystem& nav = hb::navigation();
    ASSERT_TRUE(nav.hasMesh());
    for (size_t m = 0; m < gh->modes.size(); ++m)
        for (size_t l = 0; l < gh->modes[m].levels.size(); ++l) {
            const auto& route = gh->modes[m].levels[l].EnemyWayPoints;
            for (size_t i = 0; i < route.size(); ++i) {
                ASSERT_NE(route[i].get(), nullptr) << m << "/" << l << " #" << i;
                const hb::Vec3 p = route[i]->transform.position();
                hb::Vec3 on(0);
                const float reach = i == 0 ? nav.placementExtents.x : nav.targetExtents.x;
                EXPECT_TRUE(nav.samplePosition(p, reach, on) && std::abs(on.y - p.y) < 1.5f)
                    << "mode " << m << " level " << l << " waypoint " << i << " '" << route[i]->name << "'";
            }
        }
}

} // namespace
