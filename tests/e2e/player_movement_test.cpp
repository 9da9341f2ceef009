// The player character on the real binary: in the Gameplay scene, holding "Vertical" walks it.
#include "support/run_game.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>
#include <sstream>
#include <string>

namespace {

using e2e::runGame;
using e2e::TempDir;
using Json = nlohmann::json;

constexpr const char* kReachGameplay = "wait-scene Gameplay 40\nwait 5\n";

// The object the live MovementController moves: the level's current player when the level
// controller names one, else the object of the first MovementController's controller.
std::optional<std::string> playerPath(const std::string& dumps) {
    std::istringstream lines(dumps);
    std::string line, fallback;
    while (std::getline(lines, line)) {
        const Json j = Json::parse(line, nullptr, false);
        if (!j.is_object() || !j.contains("fields")) continue;
        const Json& f = j["fields"];
        if (j.value("target", "") == "@GameplayHandler" && f.contains("CurrentPlayer") &&
            f["CurrentPlayer"].is_object())
            return f["CurrentPlayer"].value("object", "");
        if (j.value("target", "") == "@MovementController" && f.contains("controller") &&
            f["controller"].is_object())
            fallback = f["controller"].value("object", "");
    }
    if (fallback.empty()) return std::nullopt;
    return fallback;
}

// The runner has no step that prints an object's position, so the position is read from the
// message of an expectation that cannot hold ("..., actual [x, y, z]").
std::optional<std::array<double, 3>> positionFromFailure(const std::string& log) {
    const std::string marker = "actual ";
    const size_t at = log.rfind(marker);
    if (at == std::string::npos) return std::nullopt;
    const size_t end = log.find(']', at);
    if (end == std::string::npos) return std::nullopt;
    const Json v = Json::parse(log.substr(at + marker.size(), end + 1 - at - marker.size()), nullptr, false);
    if (!v.is_array() || v.size() != 3) return std::nullopt;
    return std::array<double, 3>{v[0].get<double>(), v[1].get<double>(), v[2].get<double>()};
}

std::optional<std::array<double, 3>> positionAfter(const std::string& path, const std::string& steps) {
    TempDir d;
    const std::string script =
        d.write("read.scenario", std::string(kReachGameplay) + "set \"" + path +
                                     ":MovementController\" enabled true\n" + "set \"" + path +
                                     ":MovementController\" CanControll true\n" + steps + "expect \"" + path +
                                     "\" position == [99999,99999,99999]\n");
    auto r = runGame({"--headless", "--data-dir", d.path(), "--scene", "Gameplay", "--script", script});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    return positionFromFailure(r.err);
}

TEST(PlayerMovement, HoldingVerticalInTheGameplaySceneWalksThePlayer) {
    TempDir d;
    const std::string probe =
        d.write("probe.scenario", std::string(kReachGameplay) + "dump @MovementController\n"
                                                                "dump @GameplayHandler\n"
                                                                "quit\n");
    auto r = runGame({"--headless", "--data-dir", d.path(), "--scene", "Gameplay", "--script", probe});
    const std::optional<std::string> path = playerPath(r.out);
    if (!path || path->empty()) GTEST_SKIP() << "the Gameplay scene has no player character yet:\n" << r.err;

    const auto start = positionAfter(*path, "");
    const auto end = positionAfter(*path, "hold-axis Vertical 1 2\n");
    ASSERT_TRUE(start && end) << "position of '" << *path << "' not readable";
    const double dx = (*end)[0] - (*start)[0], dz = (*end)[2] - (*start)[2];
    const double walked = std::sqrt(dx * dx + dz * dz);
    EXPECT_GT(walked, 1.0) << *path << " stayed put";
    EXPECT_LT(walked, 4.3) << "2 s at walking speed 2 m/s is at most about 4 m";
}

} // namespace
