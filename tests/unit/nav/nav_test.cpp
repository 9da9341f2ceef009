/*
 * Builds small rooms out of box colliders, bakes a navmesh over them through the real engine, and
 * checks path queries, walking agents and the bake cache against it. Colliders and the settings of
 * the NavMeshSurface feed a bake, the bake is written under the data folder, and NavSystem answers
 * both calculatePath() and the agents from the result. An agent joins the mesh during a frame, so
 * tests run frames(1) between creating one and using it. The counters in stats() and the captured
 * log tell a bake from a cache load. The data folder is process-wide state, so it is put back
 * after use.
 */
#include "physics/phys_helpers.h"

#include "engine/app/application.h"
#include "engine/content/content.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_system.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace hb;
using hbtest::PhysTest;
namespace fs = std::filesystem;

namespace {

// A 20 m × 10 m room (floor top at y = 0) split by a wall along x = 0 with a gap at its +Z end,
// and a fresh data folder for the bake cache.
class NavTest : public PhysTest {
protected:
    // The base class comes first because box() and createObject() need its engine. The data folder
    // is switched before anything can bake, which keeps cache files out of the real one.
    void SetUp() override {
        PhysTest::SetUp();
        // Process id and test name keep parallel runs apart. Leftovers are removed as well, since
        // an old cache file would turn an expected bake into a cache load.
        dataDir =
            fs::temp_directory_path() / ("hb_nav_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dataDir);
        previousDataDir = Application::dataDir();
        Application::setDataDir(dataDir.string());
        // The centre lies half the thickness below zero, -0.25 + 0.5 / 2 = 0, so walkable ground
        // is at y = 0, with x from -10 to 10 and z from -5 to 5.
        box("Floor", {0, -0.25f, 0}, {20, 0.5f, 10});
        box("Wall", {0, 1.25f, -1}, {0.2f, 2.5f, 8}); // z from -5 to 3; the gap is z 3..5
        SceneObject* s = engine.createObject("Navigation");
        surface = s->addComponent<NavMeshSurface>();
        // Radius and height match what agent() gives its agents, so the mesh is baked for the size
        // that walks on it.
        surface->agentRadius = 0.3f;
        surface->agentHeight = 1.0f;
        surface->agentMaxClimb = 0.3f;
    }
    void TearDown() override {
        Application::setDataDir(previousDataDir);
        fs::remove_all(dataDir);
        PhysTest::TearDown();
    }
    // Speed and stopping distance stay at their defaults unless the test sets them. The returned
    // agent is not on the mesh until a frame has run.
    NavMeshAgent* agent(const std::string& name, Vec3 pos) {
        SceneObject* o = engine.createObject(name);
        o->transform.localPosition = pos;
        auto* a = o->addComponent<NavMeshAgent>();
        a->radius = 0.3f;
        a->height = 1.0f;
        return a;
    }
    NavSystem& nav() { return engine.module<NavSystem>(); }
    fs::path dataDir;
    std::string previousDataDir;
    NavMeshSurface* surface = nullptr;
};

// Starting at 1 makes an empty or single-corner path 0 long, with no index below zero.
float pathLength(const std::vector<Vec3>& c) {
    float d = 0;
    for (size_t i = 1; i < c.size(); ++i)
        d += glm::length(c[i] - c[i - 1]);
    return d;
}

} // namespace

// No build() and no frame comes before the first query, so the query itself has to bring about the
// bake.
TEST_F(NavTest, PathGoesAroundTheWall) {
    std::vector<Vec3> corners;
    ASSERT_EQ(nav().calculatePath({-5, 0, -3}, {5, 0, -3}, corners), NavStatus::Ok);
    // A straight line would have two corners, so a third one means the path bends.
    ASSERT_GE(corners.size(), 3u);
    EXPECT_NEAR(corners.front().x, -5, 0.2f);
    EXPECT_NEAR(corners.back().x, 5, 0.2f);
    // The straight line is 10 m. By the wall's end at (0, 3) each half is sqrt(5² + 6²) = 7.8 m,
    // about 15.6 m in all, so 15 separates the two routes.
    EXPECT_GT(pathLength(corners), 15.0f) << "through the gap at the far end, not through the wall";
    for (const Vec3& c : corners)
        if (std::fabs(c.x) < 0.4f) {
            EXPECT_GT(c.z, 3.0f);
        }
    Vec3 on(0);
    EXPECT_TRUE(nav().samplePosition({2, 0.5f, 2}, 1, on));
    EXPECT_NEAR(on.y, 0, 0.15f);
    EXPECT_FALSE(nav().samplePosition({40, 0, 0}, 1, on));
    // The vector still holds the path found above, so this also checks that a failed query empties
    // it.
    EXPECT_EQ(nav().calculatePath({40, 0, 40}, {5, 0, -3}, corners), NavStatus::OffMesh);
    EXPECT_TRUE(corners.empty());
}

TEST_F(NavTest, AnAgentWalksAroundTheWallAndStopsWithinItsStoppingDistance) {
    NavMeshAgent* a = agent("Guide", {-5, 0, -3});
    a->speed = 3.5f;
    a->stoppingDistance = 0.5f;
    frames(1);
    ASSERT_TRUE(a->isOnNavMesh());
    ASSERT_TRUE(a->setDestination({5, 0, -3}));
    EXPECT_FALSE(a->pathPending());
    EXPECT_TRUE(a->hasPath());
    EXPECT_GT(a->remainingDistance(), 15.0f);
    bool crossedThroughWall = false;
    float lastX = a->transform().position().x;
    // At 60 frames a second this is ten seconds, or 35 m at 3.5 m/s, ample for a path of about 16
    // m.
    for (int i = 0; i < 60 * 10; ++i) {
        frames(1);
        const Vec3 p = a->transform().position();
        // A change of sign in x between two frames means the agent passed the wall's plane. With z
        // below 3 it did so where the wall stands, not in the gap.
        if ((lastX < 0) != (p.x < 0) && p.z < 3) crossedThroughWall = true;
        lastX = p.x;
    }
    EXPECT_FALSE(crossedThroughWall);
    const Vec3 end = a->transform().position();
    // Using the agent's own height on both sides leaves only the horizontal distance to compare.
    EXPECT_LE(glm::length(end - Vec3(5, end.y, -3)), 0.5f + 0.1f);
    EXPECT_LE(a->remainingDistance(), 0.5f + 1e-3f);
    EXPECT_LT(glm::length(a->velocity()), 1e-3f) << "it stopped";
    EXPECT_FALSE(a->hasPath());
    // Stopping has to last: further frames must not let the agent drift or set off again.
    frames(30);
    EXPECT_LT(glm::length(a->transform().position() - end), 1e-3f);
}

TEST_F(NavTest, AnAgentOffTheMeshSaysSoAndStaysPut) {
    NavMeshAgent* a = agent("Lost", {40, 0, 40});
    frames(1);
    EXPECT_FALSE(a->isOnNavMesh());
    EXPECT_TRUE(log.contains("is not on the navmesh"));
    EXPECT_FALSE(a->setDestination({5, 0, -3}));
    frames(30);
    // Exact equality is meant here, as an agent without a mesh must not have its transform written
    // at all.
    EXPECT_EQ(a->transform().position(), Vec3(40, 0, 40));
    // Warping means leaving the crowd and joining it again.
    ASSERT_TRUE(a->warp({-5, 0, 2}));
    EXPECT_TRUE(a->isOnNavMesh());
    EXPECT_NEAR(a->transform().position().x, -5, 0.05f);
    EXPECT_FALSE(a->warp({60, 0, 0}));
}

TEST_F(NavTest, TargetsOffTheMeshAreSnappedOntoIt) {
    NavMeshAgent* a = agent("Guide", {-5, 0, -3});
    frames(1);
    ASSERT_TRUE(a->setDestination({5, 1.5f, -3})) << "a point in the air above the floor";
    EXPECT_NEAR(a->destination().y, 0, 0.15f);
    // The floor ends at z = 5, so this point is 25 m beyond it, while the one above was only 1.5 m
    // over the floor.
    EXPECT_FALSE(a->setDestination({5, 0, 30})) << "too far from any polygon";
}

TEST_F(NavTest, ALongFrameDoesNotScatterAgents) {
    NavMeshAgent* a = agent("Guide", {-5, 0, -3});
    a->speed = 3.5f;
    a->acceleration = 100;
    frames(1);
    ASSERT_TRUE(a->setDestination({-5, 0, 4}));
    // An acceleration of 100 reaches 3.5 m/s within a few frames, so the agent is at full speed
    // when the hitch comes, with most of its 7 m still ahead.
    frames(30);
    const Vec3 before = a->transform().position();
    engine.tick(2.0f); // a hitch
    const float moved = glm::length(a->transform().position() - before);
    // Two seconds at 3.5 m/s would be 7 m. The step is bounded by maxCrowdDeltaTime instead, and
    // the lower bound below shows that the long frame still moved the agent.
    EXPECT_LE(moved, 3.5f * nav().maxCrowdDeltaTime + 0.01f);
    EXPECT_GT(moved, 0.1f);
}

TEST_F(NavTest, MovingTheTransformWarpsTheAgent) {
    NavMeshAgent* a = agent("Guide", {-5, 0, -3});
    frames(1);
    // The new place is across the wall and 11 m away, too far to have been walked in two frames.
    a->transform().localPosition = {6, 0, 0};
    frames(2);
    EXPECT_NEAR(a->transform().position().x, 6, 0.05f);
    EXPECT_TRUE(a->isOnNavMesh());
}

TEST_F(NavTest, TheBakeIsCachedOnDiskByItsInputs) {
    ASSERT_EQ(surface->build(), NavStatus::Ok);
    EXPECT_EQ(nav().stats().bakes, 1);
    EXPECT_EQ(nav().stats().cacheWrites, 1);
    ASSERT_TRUE(fs::exists(dataDir / "navcache"));
    ASSERT_EQ(surface->build(), NavStatus::Ok);
    EXPECT_EQ(nav().stats().bakes, 1) << "same inputs: read from the cache";
    EXPECT_EQ(nav().stats().cacheLoads, 1);
    EXPECT_TRUE(log.contains("Navmesh loaded from cache"));
    // Other inputs, another bake.
    surface->agentRadius = 0.4f;
    ASSERT_EQ(surface->build(), NavStatus::Ok);
    EXPECT_EQ(nav().stats().bakes, 2);
    // The surface's settings are unchanged this time, so the third bake shows that the colliders
    // count as inputs too.
    box("Crate", {4, 0.5f, 2}, {1, 1, 1});
    ASSERT_EQ(surface->build(), NavStatus::Ok);
    EXPECT_EQ(nav().stats().bakes, 3);
    std::vector<Vec3> corners;
    EXPECT_EQ(nav().calculatePath({-5, 0, -3}, {5, 0, -3}, corners), NavStatus::Ok);
}

TEST_F(NavTest, ADamagedCacheFileIsRebakedNotTrusted) {
    ASSERT_EQ(surface->build(), NavStatus::Ok);
    ASSERT_EQ(nav().stats().bakes, 1);
    fs::path file;
    // The folder was emptied in SetUp() and one bake has run since, so keeping the last entry is
    // enough to find its file.
    for (auto& e : fs::directory_iterator(dataDir / "navcache"))
        file = e.path();
    ASSERT_FALSE(file.empty());
    for (const std::string damage : {"truncated", "flipped"}) {
        std::string bytes;
        {
            std::ifstream in(file, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        // Truncation changes the file's length, while the flip alters one byte near the end and
        // keeps the length, so a size check alone would not notice it.
        if (damage == "truncated")
            bytes.resize(bytes.size() / 2);
        else
            bytes[bytes.size() - 10] ^= 0x5a;
        // The stream is a temporary that closes at the end of this statement, so the damaged bytes
        // are on disk before build() reads them.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        // Without this, the message from the first kind of damage would satisfy the check for the
        // second.
        log.clear();
        const int before = nav().stats().bakes;
        ASSERT_EQ(surface->build(), NavStatus::Ok) << damage;
        EXPECT_EQ(nav().stats().bakes, before + 1) << damage;
        EXPECT_TRUE(log.contains("is unusable")) << damage;
    }
}

TEST_F(NavTest, NothingToWalkOnFailsWithALogLine) {
    engine.destroy(engine.findByPath("Floor"));
    engine.destroy(engine.findByPath("Wall"));
    frames(1);
    EXPECT_EQ(surface->build(), NavStatus::Failed);
    EXPECT_TRUE(log.contains("Navmesh bake failed"));
    std::vector<Vec3> corners;
    // NoMesh differs from the OffMesh seen earlier: there a mesh existed and the point was too far
    // from it.
    EXPECT_EQ(nav().calculatePath({0, 0, 0}, {1, 0, 0}, corners), NavStatus::NoMesh);
}

class NavScene : public PhysTest {};

TEST_F(NavScene, LoadedTwiceBakesOnce) {
    const fs::path dir = fs::temp_directory_path() / ("hb_nav_content_" + std::to_string(::getpid()));
    fs::create_directories(dir / "scenes");
    std::ofstream(dir / "build.json") << R"({"scenes": ["House"]})";
    // The surface is listed before the floor and the wall, so a bake made as soon as its component
    // was created would find no colliders.
    std::ofstream(dir / "scenes/House.json") << R"({"objects": [
        {"name": "Navigation", "components": [{"type": "NavMeshSurface", "agentRadius": 0.3, "agentHeight": 1}]},
        {"name": "Opponent", "position": [-4, 0, 0], "components": [{"type": "NavMeshAgent", "speed": 3}]},
        {"name": "Floor", "position": [0, -0.25, 0], "components": [{"type": "BoxCollider", "size": [12, 0.5, 8]}]},
        {"name": "Wall", "position": [0, 1.25, -1], "components": [{"type": "BoxCollider", "size": [0.2, 2.5, 6]}]}
    ]})";
    const std::string previous = Application::dataDir();
    Application::setDataDir((dir / "data").string());
    setContentRoot(dir.string());
    ASSERT_TRUE(engine.loadSceneImmediate("House"));
    NavSystem& nav = engine.module<NavSystem>();
    EXPECT_EQ(nav.stats().bakes, 1) << "baked when the scene loaded, after all its colliders";
    auto* a = engine.findByPath("Opponent")->getComponent<NavMeshAgent>();
    EXPECT_TRUE(a->isOnNavMesh());
    ASSERT_TRUE(engine.loadSceneImmediate("House"));
    // The counters belong to the engine's module and run on across scene loads, so an unchanged 1
    // means the second load did not bake.
    EXPECT_EQ(nav.stats().bakes, 1);
    EXPECT_EQ(nav.stats().cacheLoads, 1);
    // The second load creates the scene's objects anew, so the agent has to be looked up again.
    a = engine.findByPath("Opponent")->getComponent<NavMeshAgent>();
    EXPECT_TRUE(a->isOnNavMesh());
    EXPECT_TRUE(a->setDestination({4, 0, -2}));
    Application::setDataDir(previous);
    fs::remove_all(dir);
}

// A volume over the gap: closed (flags 0) nothing crosses it, paths nor agents; opened, the
// agent already on its way takes the gap at once.
TEST_F(NavTest, AVolumeClosesAndOpensTheGapForPathsAndAgents) {
    SceneObject* gap = engine.createObject("Gap");
    gap->transform.localPosition = {0, 0, 4};
    auto* way = gap->addComponent<NavMeshVolume>();
    way->center = {0, 1, 0};
    // Around (0, 4) this covers x from -0.4 to 0.4 and z from 2.9 to 5.1, slightly more than the
    // gap, so no strip stays open beside it.
    way->size = {0.8f, 2, 2.2f};
    way->setFlags(0);
    NavMeshAgent* a = agent("Walker", {-5, 0, -3});
    a->speed = 3.5f;
    frames(1);
    ASSERT_TRUE(a->isOnNavMesh());
    EXPECT_GT(way->polygonCount(), 0) << "the gap baked as polygons of its own";
    std::vector<Vec3> corners;
    EXPECT_NE(nav().calculatePath({-5, 0, -3}, {5, 0, -3}, corners), NavStatus::Ok) << "closed";
    // The target is accepted although the way is closed, and the agent keeps it. Nothing below
    // sets it again after the gap opens.
    ASSERT_TRUE(a->setDestination({5, 0, -3}));
    for (int i = 0; i < 60 * 6; ++i) {
        frames(1);
        // Checked on each frame, so a brief crossing is caught even if the agent came back.
        ASSERT_LT(a->transform().position().x, 0.0f) << "frame " << i << ": the agent crossed a closed gap";
    }
    way->setFlags(1);
    EXPECT_EQ(nav().calculatePath({-5, 0, -3}, {5, 0, -3}, corners), NavStatus::Ok) << "open";
    frames(60 * 8);
    EXPECT_LT(glm::length(a->transform().position() - Vec3(5, a->transform().position().y, -3)), 0.3f)
        << "the agent went through once it opened";
    // A rebake keeps the flags the volume holds.
    way->setFlags(0);
    ASSERT_EQ(surface->build(), NavStatus::Ok);
    EXPECT_NE(nav().calculatePath({-5, 0, -3}, {5, 0, -3}, corners), NavStatus::Ok);
}
