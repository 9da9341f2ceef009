// The opponent and the house's doors, on the real binary. In cat level 5 the owner patrols from
// inside the garage out to the driveway, and the garage door is shut and locked. While it stays
// shut the owner never passes it: it sets off the long way, out through the hall door. Once the
// door is unlocked and opened, it turns back and walks out through the garage doorway. Opening a
// locked door does nothing, and the owner stays inside for as long as it would take it to get
// round the house.
#include "support/run_game.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using e2e::runGame;
using e2e::TempDir;

constexpr const char* kOwner = "Characters/HouseOwner";
constexpr const char* kDoor = "World/House/Doors/GarageDoor/Leaf/TriggerBack:Door";

std::string start() {
    return "wait-scene Gameplay 40\nwait 5\ntap HUDCanvas/GameplayObjectivePanel/Objectivepennel/SkipBtn\n";
}

// Four seconds of the owner on the house side of the garage door (z > 0), sampled twice a second.
std::string heldInside() {
    std::string s;
    for (int i = 0; i < 8; ++i)
        s += "wait 0.5\nexpect " + std::string(kOwner) + " position.2 > 0\n";
    return s;
}

e2e::RunResult play(const TempDir& d, const std::string& script) {
    return runGame({"--headless", "--data-dir", d.path(), "--level", "0:5", "--script",
                    d.write("doors.scenario", script)});
}

TEST(DoorOpponent, TheOwnerGoesRoundAShutDoorAndThroughItOnceOpened) {
    TempDir d;
    const std::string script = start() + heldInside() + "expect " + kOwner +
                               " position.0 > 8\n" // out of the garage through the hall door
                               "call " +
                               kDoor +
                               " IsLocked false\n"
                               "call " +
                               kDoor +
                               " OnInteract\n"
                               "wait-until " +
                               kOwner +
                               " position.2 < -1 15\n"
                               "quit\n";
    auto r = play(d, script);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
}

TEST(DoorOpponent, ALockedDoorStaysShutAndTheOwnerStaysInside) {
    TempDir d;
    const std::string script =
        start() + "call " + std::string(kDoor) + " OnInteract\n" + heldInside() + heldInside() +
        heldInside() + "expect World/House/Doors/GarageDoor/Leaf tag != AlreadyOpen_Or_Locked\nquit\n";
    auto r = play(d, script);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
}

} // namespace
