// The player character on the real binary: in the Gameplay scene, holding "Vertical" walks it.
#include "support/run_game.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <optional>
#include <sstream>
#include <string>

namespace {

using e2e::runGame;
using e2e::TempDir;
using Json = nlohmann::json;

// Every script starts with this, because each run is a new process that has to load the scene
// again before it can be read or driven.
constexpr const char* kReachGameplay = "wait-scene Gameplay 40\nwait 5\n";

// The object the live MovementController moves: the level's current player when the level
// controller names one, else the object of the first MovementController's controller.
std::optional<std::string> playerPath(const std::string& dumps) {
    std::istringstream lines(dumps);
    std::string line, fallback;
    while (std::getline(lines, line)) {
        // With exceptions turned off, a line that is not JSON parses to a discarded value, which
        // fails is_object() and is skipped.
        const Json j = Json::parse(line, nullptr, false);
        if (!j.is_object() || !j.contains("fields")) continue;
        const Json& f = j["fields"];
        // This returns at once, even when the object path is "", so callers have to test for an
        // empty string as well as for nullopt.
        if (j.value("target", "") == "@GameplayHandler" && f.contains("CurrentPlayer") &&
            f["CurrentPlayer"].is_object())
            return f["CurrentPlayer"].value("object", "");
        // Only remembered, not returned: findPlayer() dumps @MovementController before
        // @GameplayHandler, so the preferred answer may still follow.
        if (j.value("target", "") == "@MovementController" && f.contains("controller") &&
            f["controller"].is_object())
            fallback = f["controller"].value("object", "");
    }
    if (fallback.empty()) return std::nullopt;
    return fallback;
}

// Where PATH stands after STEPS, read from the dump of the object.
std::optional<std::array<double, 3>> positionAfter(const std::string& path, const std::string& steps) {
    TempDir d;
    // Both switches are set before the steps, so the walk does not depend on the level having
    // already handed control to the player.
    const std::string script = d.write(
        "read.scenario",
        std::string(kReachGameplay) + "set \"" + path + ":MovementController\" enabled true\n" + "set \"" +
            path + ":MovementController\" CanControll true\n" + steps + "dump \"" + path + "\"\nquit\n");
    auto r = runGame({"--headless", "--data-dir", d.path(), "--scene", "Gameplay", "--script", script});
    // EXPECT rather than ASSERT, since a fatal assertion can only be used in a function returning
    // void.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    while (std::getline(lines, line)) {
        const Json j = Json::parse(line, nullptr, false);
        if (!j.is_object() || j.value("target", "") != path || !j.contains("position")) continue;
        const Json& v = j["position"];
        if (v.is_array() && v.size() == 3)
            return std::array<double, 3>{v[0].get<double>(), v[1].get<double>(), v[2].get<double>()};
    }
    return std::nullopt;
}

std::optional<std::string> findPlayer() {
    TempDir d;
    const std::string probe =
        d.write("probe.scenario", std::string(kReachGameplay) + "dump @MovementController\n"
                                                                "dump @GameplayHandler\n"
                                                                "quit\n");
    auto r = runGame({"--headless", "--data-dir", d.path(), "--scene", "Gameplay", "--script", probe});
    return playerPath(r.out);
}

TEST(PlayerMovement, HoldingVerticalInTheGameplaySceneWalksThePlayer) {
    const std::optional<std::string> path = findPlayer();
    if (!path || path->empty()) GTEST_SKIP() << "the Gameplay scene has no player character yet";

    // Start and end come from two separate runs, the first with no steps. They are comparable
    // because the frame time is fixed.
    const auto start = positionAfter(*path, "");
    // The wait is as long as the hold, so the dump is taken once the 2 s of input are over.
    const auto end = positionAfter(*path, "hold-axis Vertical 1 2\nwait 2\n");
    ASSERT_TRUE(start && end) << "position of '" << *path << "' not readable";
    // Index 1 is left out, so movement along that coordinate alone does not count as walking. A dx
    // of 0 and a dz of 3 give 3, inside the accepted range of 1 to 4.3.
    const double dx = (*end)[0] - (*start)[0], dz = (*end)[2] - (*start)[2];
    const double walked = std::sqrt(dx * dx + dz * dz);
    EXPECT_GT(walked, 1.0) << *path << " stayed put";
    EXPECT_LT(walked, 4.3) << "2 s at walking speed 2 m/s is at most about 4 m";
}

// Headless runs use a fixed frame time, so the same script gives the same walk to the last bit.
TEST(PlayerMovement, TheSameScriptWalksTheSameWayTwice) {
    const std::optional<std::string> path = findPlayer();
    if (!path || path->empty()) GTEST_SKIP() << "the Gameplay scene has no player character yet";
    // Each hold is followed by a wait of the same length, so the three inputs run one after
    // another, 2.5 s in all.
    const std::string steps = "hold-axis Horizontal 0.7 0.5\nwait 0.5\nhold-axis Vertical 1 1.5\nwait 1.5\n"
                              "hold-key 304 0.5\nwait 0.5\n";
    const auto a = positionAfter(*path, steps);
    const auto b = positionAfter(*path, steps);
    ASSERT_TRUE(a && b);
    // Exact comparison of doubles is intended here; a tolerance would hide small drift between
    // runs.
    EXPECT_EQ(*a, *b);
}

} // namespace
