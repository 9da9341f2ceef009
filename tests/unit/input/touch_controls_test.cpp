#include "ui/ui_fixture.h"

#include "engine/input/touch_controls.h"

#include <SDL.h>

using namespace hb;
using hbtest::UiTest;

namespace {

SDL_Event finger(Uint32 type, SDL_FingerID id, Vec2 screenPx) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    // Finger positions are 0..1 of the window, y down.
    e.tfinger.x = screenPx.x / 1920.f;
    e.tfinger.y = 1 - screenPx.y / 1080.f;
    return e;
}

// The in-level control canvas: a stick on the left, a look pad on the right half, a run button.
class ControlsTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        hud = canvas("PlayerCanvas");
        SceneObject* stickObj = rect(hud, "Stick", {0, 0}, {0, 0}, {300, 300}, {400, 400});
        stickObj->addComponent<Image>();
        stick = stickObj->addComponent<VirtualJoystick>();
        SceneObject* padObj = rect(hud, "Look", {0.5f, 0}, {1, 1}, {0, 0}, {0, 0});
        padObj->addComponent<Image>()->color.a = 0;
        pad = padObj->addComponent<TouchTrackPad>();
        SceneObject* runObj = rect(hud, "Run", {1, 0}, {1, 0}, {-150, 150}, {160, 160});
        runObj->addComponent<Image>();
        run = runObj->addComponent<OnScreenButton>();
        run->keyCode = KeyCode::LeftShift;
        frames(1);
    }
    SceneObject* hud = nullptr;
    VirtualJoystick* stick = nullptr;
    TouchTrackPad* pad = nullptr;
    OnScreenButton* run = nullptr;
    const Vec2 stickCentre{300, 300};
};

} // namespace

TEST_F(ControlsTest, StickGivesAxesWithDeadZoneAndLetsGoWithItsCanvas) {
    struct Case {
        Vec2 offset; // screen pixels from the centre; the radius is 200
        Vec2 expect;
    };
    for (const Case& k : {Case{{100, 0}, {0.5f, 0}}, Case{{0, -200}, {0, -1}}, Case{{400, 0}, {1, 0}},
                          Case{{10, 5}, {0, 0}}, Case{{300, 400}, {0.6f, 0.8f}}}) {
        ui.pointerDown(1, stickCentre);
        ui.pointerMove(1, stickCentre + k.offset);
        frames(1);
        EXPECT_NEAR(input.getAxis("Horizontal"), k.expect.x, 1e-4f) << k.offset.x << "," << k.offset.y;
        EXPECT_NEAR(input.getAxis("Vertical"), k.expect.y, 1e-4f) << k.offset.x << "," << k.offset.y;
        ui.pointerUp(1, stickCentre + k.offset);
        frames(1);
        EXPECT_EQ(input.getAxis("Horizontal"), 0);
    }
    ui.pointerDown(1, stickCentre + Vec2(200, 0));
    frames(1);
    EXPECT_EQ(input.getAxis("Horizontal"), 1);
    hud->getComponent<Canvas>()->setEnabled(false);
    frames(1);
    EXPECT_EQ(input.getAxis("Horizontal"), 0) << "a disabled canvas stops the controls";
    EXPECT_FALSE(stick->isHeld());
}

TEST_F(ControlsTest, TrackPadFeedsLookAxesWithSmoothing) {
    // Smoothing 0: this frame's drag, in reference pixels × 0.1, and nothing once it stops.
    pad->SetSmoothing(0);
    ui.pointerDown(5, {1400, 500});
    ui.pointerMove(5, {1450, 480});
    frames(1);
    EXPECT_FLOAT_EQ(input.getAxis("Mouse X"), 5);
    EXPECT_FLOAT_EQ(input.getAxis("Mouse Y"), -2);
    frames(1);
    EXPECT_EQ(input.getAxis("Mouse X"), 0);

    // Smoothing 0.5 keeps 45% of the previous output per 1/60 s: a glide, not a jump.
    pad->SetSmoothing(0.5f);
    ui.pointerMove(5, {1550, 480});
    frames(1);
    EXPECT_NEAR(input.getAxis("Mouse X"), 10 * 0.55f, 1e-4f);
    frames(1);
    EXPECT_NEAR(input.getAxis("Mouse X"), 10 * 0.55f * 0.45f, 1e-4f);
    ui.pointerUp(5, {1550, 480});
    frames(30);
    EXPECT_EQ(input.getAxis("Mouse X"), 0);

    // Drags are measured in reference pixels, so the look speed does not depend on the screen.
    ui.setScreenSize({1280, 720});
    pad->SetSmoothing(0);
    ui.pointerDown(5, {1000, 300});
    ui.pointerMove(5, {1000 + 50 * 2.f / 3.f, 300});
    frames(1);
    EXPECT_NEAR(input.getAxis("Mouse X"), 5, 1e-4f);
    ui.pointerUp(5, {1000, 300});

    pad->SetSmoothing(7);
    EXPECT_EQ(pad->smoothing(), 1);
    const FieldInfo* f = TypeRegistry::get().find("TouchTrackPad")->field("smoothing");
    FieldContext cx;
    ASSERT_TRUE(f->read(pad, Json(-2), cx));
    EXPECT_EQ(pad->smoothing(), 0);
}

TEST_F(ControlsTest, OnScreenButtonHoldsItsKeyAlongsideTheKeyboard) {
    const Vec2 runCentre = run->object().getComponent<RectTransform>()->screenRect().center();
    int downs = 0, ups = 0;
    run->onDown.addListener([&] { ++downs; });
    run->onUp.addListener([&] { ++ups; });

    ui.pointerDown(3, runCentre);
    EXPECT_TRUE(input.getKeyDown(304));
    frames(1);
    EXPECT_TRUE(input.getKey(304));
    EXPECT_FALSE(input.getKeyDown(304));
    SDL_Event shift{};
    shift.type = SDL_KEYDOWN;
    shift.key.keysym.sym = SDLK_LSHIFT;
    input.feedSdlEvent(shift);
    frames(1);
    ui.pointerUp(3, runCentre);
    EXPECT_TRUE(input.getKey(304)) << "the keyboard still holds it";
    shift.type = SDL_KEYUP;
    input.feedSdlEvent(shift);
    frames(1);
    EXPECT_FALSE(input.getKey(304));
    EXPECT_TRUE(input.getKeyUp(304));
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 1);

    // Hidden while held: the key is let go.
    ui.pointerDown(3, runCentre);
    run->object().setActive(false);
    frames(1);
    EXPECT_FALSE(input.getKey(304));
    EXPECT_EQ(ups, 2);
}

// Two fingers at once through SDL finger events: one steers, one looks; a second finger on the
// held stick drives nothing.
TEST_F(ControlsTest, EachFingerDrivesOneControl) {
    input.feedSdlEvent(finger(SDL_FINGERDOWN, 1, stickCentre));
    input.feedSdlEvent(finger(SDL_FINGERMOTION, 1, stickCentre + Vec2(0, 100)));
    input.feedSdlEvent(finger(SDL_FINGERDOWN, 2, {1400, 500}));
    input.feedSdlEvent(finger(SDL_FINGERMOTION, 2, {1430, 500}));
    frames(1);
    EXPECT_NEAR(input.getAxis("Vertical"), 0.5f, 1e-3f);
    EXPECT_NEAR(input.getAxis("Mouse X"), 3, 1e-3f);

    input.feedSdlEvent(finger(SDL_FINGERDOWN, 3, stickCentre + Vec2(-150, 0)));
    input.feedSdlEvent(finger(SDL_FINGERMOTION, 3, stickCentre + Vec2(-190, 0)));
    frames(1);
    EXPECT_NEAR(input.getAxis("Horizontal"), 0, 1e-3f) << "the stick follows its first finger";
    EXPECT_NEAR(input.getAxis("Vertical"), 0.5f, 1e-3f);

    // Finger 2 leaves the pad and wanders over the stick: it still only drives the pad.
    input.feedSdlEvent(finger(SDL_FINGERMOTION, 2, stickCentre));
    input.feedSdlEvent(finger(SDL_FINGERUP, 1, stickCentre + Vec2(0, 100)));
    frames(1);
    EXPECT_EQ(input.getAxis("Vertical"), 0);
    EXPECT_TRUE(pad->isHeld());
    input.feedSdlEvent(finger(SDL_FINGERUP, 2, stickCentre));
    input.feedSdlEvent(finger(SDL_FINGERUP, 3, stickCentre));
    frames(1);
    EXPECT_FALSE(pad->isHeld());
}
