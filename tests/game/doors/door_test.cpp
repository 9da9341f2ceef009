// Doors: each kind moves its leaf to the open pose over its time with its sound, tags the leaf
// as open and untags its first two children; a locked door answers with the HUD's notice even
// when it is already open; a tuck-box door ends the level; the leaf's collider moves the cat
// out of its way; a door without a leaf says so once and the level goes on.
#include "player/interaction_fixture.h"

#include "audio/audio_clips_source.h"
#include "player/doors/door.h"

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/mixer.h"
#include "engine/physics/rigidbody.h"

#include <algorithm>

namespace {

using playertest::InteractionTest;

// Builds doors from scene objects, uses them through OnInteract, lets simulated time pass and then
// reads back the leaf's pose, the tags, the log and the mixer's play history. The door() helper
// returns pointers to the parts of one door in a BuiltDoor, whose handle stays null when none was
// asked for. One parameterised test runs over the table of door kinds, and the remaining tests
// each set up a special case on the same fixture. Checks made right after OnInteract cover what it
// must do at once, while poses and sounds are read after frames have run.
struct BuiltDoor {
    hb::SceneObject* root = nullptr;
    hb::SceneObject* leaf = nullptr;
    hb::SceneObject* trigger = nullptr;
    hb::SceneObject* handle = nullptr;
    Door* door = nullptr;
};

class Doors : public InteractionTest {
protected:
    // The clips are registered under the same names that starts() searches for, so a renamed clip
    // has to change in both places.
    void SetUp() override {
        InteractionTest::SetUp();
        hb::SceneObject* holder = engine->createObject("Clips");
        auto* clips = holder->addComponent<AudioClipsSource>();
        clips->GlassDoorOpenClip = hb::clipLibrary().get("GlassDoorOpenClip");
        clips->GarageDoorOpen = hb::clipLibrary().get("GarageDoorOpen");
        frames(1);
    }

    // A 1.1 m door hinged at HINGE (root turned YAW): the leaf hangs from the hinge along +x with
    // its collider on a kinematic body; below it the trigger volume (the Door) and a handle.
    BuiltDoor door(Door_State kind, hb::Vec3 open, hb::Vec3 hinge = {0, 0, 0}, float yaw = 0,
                   bool withHandle = true) {
        // The solid collider is 1.1 wide and centred at x 0.55, so it spans x 0 to 1.1 and the
        // leaf's origin lies on the hinge edge; turning the leaf therefore swings it instead of
        // spinning it about its middle. The trigger is created before the handle, which makes them
        // the leaf's first and second child, the two whose tags an opening door changes.
        BuiltDoor d;
        d.root = engine->createObject("DoorRoot");
        d.root->transform.localPosition = hinge;
        d.root->transform.setLocalEulerAngles({0, yaw, 0});
        d.leaf = engine->createObject("Leaf", d.root);
        auto* solid = d.leaf->addComponent<hb::BoxCollider>();
        solid->center = {0.55f, 1.05f, 0};
        solid->size = {1.1f, 2.1f, 0.05f};
        d.leaf->addComponent<hb::Rigidbody>()->isKinematic = true;
        d.trigger = engine->createObject("Trigger", d.leaf);
        d.trigger->setTag("Interactable");
        d.trigger->transform.localPosition = {0.55f, 1, 0};
        auto* vol = d.trigger->addComponent<hb::BoxCollider>();
        vol->isTrigger = true;
        vol->size = {1.1f, 2, 1.2f};
        if (withHandle) {
            d.handle = engine->createObject("Handle", d.leaf);
            d.handle->setTag("Interactable");
        }
        d.door = d.trigger->addComponent<Door>();
        d.door->DoorObject = d.leaf;
        d.door->DoorState = kind;
        d.door->OpenDoorAxis = open;
        return d;
    }

    // Counts over the mixer's whole history, so an earlier start in the same test still counts.
    int starts(const char* clip) {
        auto h = engine->module<hb::AudioSystem>().mixer().history();
        return int(
            std::count_if(h.begin(), h.end(), [&](const hb::PlayRecord& r) { return r.clip == clip; }));
    }

    // The dot product of two unit quaternions is the cosine of half the angle between them: for a
    // quarter turn it is about 0.707, acos gives 45° and doubling gives 90°. The absolute value is
    // needed because q and -q are the same rotation, and the cap at 1 keeps rounding from pushing
    // acos into NaN.
    static float angleBetween(const hb::Quat& a, const hb::Quat& b) {
        return glm::degrees(2.0f * std::acos(std::min(1.0f, std::fabs(glm::dot(a, b)))));
    }
};

enum class Pose { LocalRotation, WorldRotation, LocalPosition, Unmoved };

// The meaning of open depends on pose: Euler degrees for the two rotation poses, a local position
// for LocalPosition, and a value expected to have no effect for Unmoved.
struct Kind {
    const char* name;
    Door_State state;
    hb::Vec3 open;
    Pose pose;
    float seconds;    // time the motion takes
    const char* clip; // sound after it starts, or null
};

class DoorKinds : public Doors, public ::testing::WithParamInterface<Kind> {};

TEST_P(DoorKinds, OpenTheLeafToItsPoseOverItsTimeWithItsSoundAndTagIt) {
    const Kind& k = GetParam();
    // A turned root tells a local rotation from a world one.
    BuiltDoor d = door(k.state, k.open, {2, 0, 3}, 90);
    frames(1);
    const hb::Quat localBefore = d.leaf->transform.localRotation;
    const hb::Vec3 posBefore = d.leaf->transform.localPosition;
    d.door->OnInteract();
    // No frame has run since OnInteract, so the tags must change within the call and not when the
    // motion ends.
    EXPECT_TRUE(d.leaf->compareTag(Door::kOpenTag));
    EXPECT_TRUE(d.trigger->compareTag("Untagged")) << "the first child stops asking for the button";
    EXPECT_TRUE(d.handle->compareTag("Untagged"));
    frames(2);
    // The null test comes first because building a std::string from a null clip is undefined; a
    // kind without a clip thus expects zero starts of both sounds.
    EXPECT_EQ(starts("GlassDoorOpenClip"), k.clip && std::string(k.clip) == "GlassDoorOpenClip" ? 1 : 0);
    EXPECT_EQ(starts("GarageDoorOpen"), k.clip && std::string(k.clip) == "GarageDoorOpen" ? 1 : 0);

    const auto reached = [&] {
        const hb::Transform& t = d.leaf->transform;
        switch (k.pose) {
        case Pose::LocalRotation:
            return angleBetween(t.localRotation, hb::quatFromEuler(k.open)) < 0.5f;
        case Pose::WorldRotation:
            return angleBetween(t.rotation(), hb::quatFromEuler(k.open)) < 0.5f;
        case Pose::LocalPosition:
            return glm::length(t.localPosition - k.open) < 1e-3f;
        case Pose::Unmoved:
            return angleBetween(t.localRotation, localBefore) < 1e-3f && t.localPosition == posBefore;
        }
        return false;
    };
    // An unmoved leaf satisfies reached() from the beginning, so the halfway check would fail for
    // it. For the garage door the waits are 2 s and then 2.2 s, the extra 0.2 s leaving room for
    // the last frames of the motion.
    if (k.pose != Pose::Unmoved) {
        runSeconds(k.seconds * 0.5);
        EXPECT_FALSE(reached()) << "halfway through its " << k.seconds << " s";
    }
    runSeconds(k.seconds * 0.5 + 0.2);
    EXPECT_TRUE(reached());
    // The root is turned 90°, so a leaf at world rotation zero is about 90° away from zero
    // locally. Had the door turned in local space, this angle would be near 0.
    if (k.pose == Pose::WorldRotation) {
        EXPECT_GT(angleBetween(d.leaf->transform.localRotation, hb::quatFromEuler(k.open)), 45)
            << "the main door turns in world space";
    }

    // The collider went with the leaf: a ray across the closed doorway passes now.
    if (k.pose == Pose::LocalRotation || k.pose == Pose::WorldRotation || k.pose == Pose::LocalPosition) {
        frames(2);
        // The ray is set up in the root's frame, which does not move with the leaf: it crosses the
        // closed leaf's plane 0.75 m from the hinge at height 0.5. The raised garage leaf spans
        // heights 2.1 to 4.2, so the ray passes beneath it.
        const hb::Vec3 across = d.root->transform.transformPoint({0.75f, 0.5f, -1});
        const hb::Vec3 dir = d.root->transform.rotation() * hb::Vec3(0, 0, 1);
        hb::RaycastHit hit;
        const bool blocked =
            hb::physics().raycast(across, dir, 2, &hit, hb::kAllLayers) && hit.object() == d.leaf;
        EXPECT_FALSE(blocked) << "the leaf's collider left the doorway";
    }

    // Used again: nothing more moves or sounds.
    d.door->OnInteract();
    frames(2);
    EXPECT_LE(starts("GlassDoorOpenClip") + starts("GarageDoorOpen"), 1);
}

// Main's zero rotation is still a real motion because the test starts the root at 90°. Tuck's 2 s
// merely sets the wait, which is 1.2 s since the halfway step is skipped.
INSTANTIATE_TEST_SUITE_P(
    All, DoorKinds,
    ::testing::Values(
        Kind{"Glass", Door_State::GlassDoor, {0, -90, 0}, Pose::LocalRotation, 2, "GlassDoorOpenClip"},
        Kind{"Wooden", Door_State::WoodenDoor, {0, 85, 0}, Pose::LocalRotation, 2, nullptr},
        Kind{"Garage", Door_State::GarageDoor, {0, 2.1f, 0}, Pose::LocalPosition, 4, "GarageDoorOpen"},
        Kind{"Main", Door_State::MainDoor, {0, 0, 0}, Pose::WorldRotation, 2, nullptr},
        Kind{"Tuck", Door_State::TuckDoor, {0, 90, 0}, Pose::Unmoved, 2, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Doors, ALockedDoorSaysSoEveryTimeOpenedOrNotAndAnOpenedOneStaysOpen) {
    levelScreens();
    hb::SceneObject* notice = engine->createObject("DoorLockedText");
    notice->setActive(false);
    ui->DoorLockedText = notice;
    BuiltDoor d = door(Door_State::WoodenDoor, {0, 85, 0});
    frames(1);

    d.door->IsLocked(true);
    d.door->OnInteract();
    EXPECT_TRUE(notice->activeSelf()) << "a locked, closed door shows the notice";
    EXPECT_FALSE(d.leaf->compareTag(Door::kOpenTag)) << "and does not open";
    // Hidden by hand so that the later check proves a second showing and not a leftover from the
    // first.
    notice->setActive(false);

    d.door->IsLocked(false);
    d.door->OnInteract();
    // The wait outlasts the 2 s swing; a rotation captured earlier would differ from the later one
    // merely because the leaf was still turning.
    runSeconds(2.2);
    const hb::Quat open = d.leaf->transform.localRotation;
    d.door->IsLocked(true);
    d.door->OnInteract();
    EXPECT_TRUE(notice->activeSelf()) << "a locked, opened door shows the notice too";
    runSeconds(0.5);
    EXPECT_LT(angleBetween(d.leaf->transform.localRotation, open), 1e-3f) << "locking does not close it";
}

// Without a handle the leaf has the trigger as its single child, so untagging the first two
// children must cope with a missing second one.
TEST_F(Doors, ALeafWithOneChildOpens) {
    BuiltDoor d = door(Door_State::GlassDoor, {0, -90, 0}, {0, 0, 0}, 0, false);
    ASSERT_EQ(d.leaf->childCount(), 1u);
    frames(1);
    d.door->OnInteract();
    runSeconds(2.2);
    EXPECT_TRUE(d.leaf->compareTag(Door::kOpenTag));
    EXPECT_TRUE(d.trigger->compareTag("Untagged"));
    EXPECT_LT(angleBetween(d.leaf->transform.localRotation, hb::quatFromEuler({0, -90, 0})), 0.5f);
}

TEST_F(Doors, ATuckBoxDoorOpensSilentlyRunsTheTuckForTwoSecondsAndEndsTheLevelAtOnce) {
    levelScreens();
    hb::SceneObject* tuck = engine->createObject("ToyTruckBox");
    auto* anim = tuck->addComponent<hb::Animator>();
    // Disabled beforehand so that finding it enabled can be put down to the door.
    anim->setEnabled(false);
    BuiltDoor d = door(Door_State::WoodenDoor, {0, 85, 0});
    d.door->Tuckbox = true;
    d.door->Tuck = tuck;
    frames(1);
    ASSERT_FALSE(gh->LevelCompleteOrFail);
    d.door->OnInteract();
    EXPECT_TRUE(anim->enabled()) << "the tuck box's animation runs";
    EXPECT_TRUE(gh->LevelCompleteOrFail) << "the end cut-scene starts at once";
    runSeconds(1.5);
    EXPECT_TRUE(anim->enabled());
    // Together with the 1.5 s before, this reaches 2.2 s, just past the 2 s stop.
    runSeconds(0.7);
    EXPECT_FALSE(anim->enabled()) << "stopped again 2 s later";
    EXPECT_EQ(starts("GlassDoorOpenClip") + starts("GarageDoorOpen"), 0);
}

TEST_F(Doors, TheSwingingLeafMovesTheCatOutOfItsWay) {
    floor();
    playertest::Presence p = presence();
    // The cat stands in the leaf's sweep (0.8 m from the hinge, 40° round from the closed leaf).
    p.cat.object->transform.localPosition = {0.6f, 0.02f, 0.5f};
    BuiltDoor d = door(Door_State::WoodenDoor, {0, -90, 0});
    frames(2);
    d.door->OnInteract();
    runSeconds(2.5);
    // In the leaf's own frame its collider always spans x 0 to 1.1, however far it has swung, so
    // the test needs no angles. It allows 0.1 m beyond either end, and 0.9 of the radius lets the
    // cat touch the leaf without counting as inside.
    const hb::Vec3 local = d.leaf->transform.inverseTransformPoint(p.cat.cc->worldCenter());
    const bool insideLeaf = local.x > -0.1f && local.x < 1.2f && std::fabs(local.z) < p.cat.cc->radius * 0.9f;
    EXPECT_FALSE(insideLeaf) << "the cat is not left inside the leaf (leaf-local " << local.x << ", "
                             << local.z << ")";
    // A leaf that swept straight through the cat could also leave it outside, so its displacement
    // is checked as well.
    EXPECT_GT(glm::length(p.cat.object->transform.position() - hb::Vec3(0.6f, 0.02f, 0.5f)), 0.1f)
        << "it was moved";
}

TEST_F(Doors, ADoorWithoutALeafWarnsOnceAndTheLevelGoesOn) {
    levelScreens();
    hb::SceneObject* t = box("BrokenDoorTrigger", {0, 1, 0}, {1, 2, 1}, "Default", true);
    t->setTag("Interactable");
    // DoorObject is left unset, and the door is used twice to show that the warning is not
    // repeated.
    auto* broken = t->addComponent<Door>();
    frames(1);
    broken->OnInteract();
    broken->OnInteract();
    frames(1);
    EXPECT_EQ(log.count("BrokenDoorTrigger"), 1) << "one warning naming the door";
    EXPECT_FALSE(gh->LevelCompleteOrFail);
    const int task = gh->CurrentCheckPoint;
    gh->OnNextCheckpoint(0);
    EXPECT_EQ(gh->CurrentCheckPoint, task + 1) << "the level still plays";
}

TEST_F(Doors, AllDoorsLockedLocksEveryDoorTriggerOfTheHouseAndSkipsOneWithoutADoor) {
    levelScreens();
    BuiltDoor a = door(Door_State::WoodenDoor, {0, 85, 0});
    BuiltDoor b = door(Door_State::GlassDoor, {0, -90, 0}, {3, 0, 0});
    hb::SceneObject* plain = engine->createObject("NotADoor");
    gh->AllDoorTriggers = {a.trigger, b.trigger, plain};
    gh->AllDoorsLocked(true);
    EXPECT_TRUE(a.door->Locked);
    EXPECT_TRUE(b.door->Locked);
    // Read before the unlocking call, which goes over the same list, so the count covers the
    // locking pass alone.
    EXPECT_EQ(log.count("NotADoor"), 1);
    gh->AllDoorsLocked(false);
    EXPECT_FALSE(a.door->Locked || b.door->Locked);
}

} // namespace
