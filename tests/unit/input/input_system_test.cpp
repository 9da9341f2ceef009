/*
 * Drives the input system with hand-made SDL events and scripted calls, then reads back key states
 * and axis values. Events passed to feedSdlEvent take effect at the next frame, so the tests feed
 * first, run frames, and only then look. Scripted presses, releases and axis overrides show at
 * once, without a frame in between. The mouse drag test runs on the UI fixture because where a
 * press lands relative to a widget decides whether the drag turns the view.
 */
#include "ui/ui_fixture.h"

#include <SDL.h>

using namespace hb;
using hbtest::EngineTest;
using hbtest::UiTest;

namespace {

SDL_Event key(bool down, SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

// Takes SDL's raw signed 16-bit value, where 32767 is a stick pushed all the way.
SDL_Event padAxis(SDL_GameControllerAxis axis, int16_t v) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = uint8_t(axis);
    e.caxis.value = v;
    return e;
}

SDL_Event padButton(SDL_GameControllerButton b, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = uint8_t(b);
    return e;
}

SDL_Event mouseButton(bool down, int x, int y, uint8_t button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// Position and movement are separate SDL fields and nothing here derives one from the other, so
// callers must pass values that agree.
SDL_Event mouseMotion(int x, int y, int dx, int dy) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    return e;
}

class InputTest : public EngineTest {
protected:
    // Safe to bind here because the engine belongs to the base class, which is constructed before
    // this member.
    InputSystem& input = engine.module<InputSystem>();
    // The three answers for one key in one frame, compared together so that a check also catches a
    // flag that should be off.
    struct Seen {
        bool down, held, up;
        bool operator==(const Seen&) const = default;
    };
    Seen seen(int code) const { return {input.getKeyDown(code), input.getKey(code), input.getKeyUp(code)}; }
};

} // namespace

TEST(KeyCodes, SdlKeysMapToTheGameCodes) {
    struct Case {
        SDL_Keycode sdl;
        int code;
    };
    // Letters, Space and Escape keep their ASCII values, while Shift, arrows and function keys get
    // codes of their own. CapsLock stands for a key without a game code, which gives 0.
    for (const Case& k :
         {Case{SDLK_a, 97}, Case{SDLK_z, 122}, Case{SDLK_SPACE, 32}, Case{SDLK_ESCAPE, 27},
          Case{SDLK_LSHIFT, 304}, Case{SDLK_UP, 273}, Case{SDLK_DOWN, 274}, Case{SDLK_RIGHT, 275},
          Case{SDLK_LEFT, 276}, Case{SDLK_F1, 282}, Case{SDLK_CAPSLOCK, 0}})
        EXPECT_EQ(keyCodeFromSdl(k.sdl), k.code) << "SDL key " << k.sdl;
}

TEST_F(InputTest, KeyGoesDownIsHeldAndGoesUpOnSuccessiveFrames) {
    input.feedSdlEvent(key(true, SDLK_LSHIFT));
    EXPECT_EQ(seen(304), (Seen{false, false, false})) << "events count from the next frame";
    frames(1);
    EXPECT_EQ(seen(304), (Seen{true, true, false}));
    input.feedSdlEvent(key(true, SDLK_LSHIFT, /*repeat*/ true));
    frames(1);
    EXPECT_EQ(seen(304), (Seen{false, true, false})) << "auto-repeat is not a new press";
    input.feedSdlEvent(key(false, SDLK_LSHIFT));
    frames(1);
    EXPECT_EQ(seen(304), (Seen{false, false, true}));
    frames(1);
    EXPECT_EQ(seen(304), (Seen{false, false, false}));

    // Scripted: a press is down this frame and up the next; a hold lasts until released.
    input.pressKey(KeyCode::Space);
    // No frame has run since pressKey.
    EXPECT_EQ(seen(32), (Seen{true, true, false}));
    frames(1);
    EXPECT_EQ(seen(32), (Seen{false, false, true}));
    input.setKeyHeld(KeyCode::Space, true);
    // The down flag belongs to the first frame of a hold, so after three frames only the held flag
    // is left.
    frames(3);
    EXPECT_EQ(seen(32), (Seen{false, true, false}));
    // Keyboard and script are separate holders: the key stays held until both let go.
    input.feedSdlEvent(key(true, SDLK_SPACE));
    // Press and release arrive within one frame, and the script's hold has to survive the
    // keyboard's release.
    input.feedSdlEvent(key(false, SDLK_SPACE));
    frames(1);
    EXPECT_TRUE(input.getKey(32));
    input.setKeyHeld(KeyCode::Space, false);
    // The script was the last holder, so its release shows as key up immediately.
    EXPECT_EQ(seen(32), (Seen{false, false, true}));

    // Codes above and below the valid range are each logged and otherwise ignored.
    input.pressKey(9999);
    input.pressKey(-1);
    EXPECT_EQ(log.count("no such key"), 2);
}

TEST_F(InputTest, KeyboardAndGamepadDriveTheAxesAndOverridesWin) {
    input.feedSdlEvent(key(true, SDLK_d));
    input.feedSdlEvent(key(true, SDLK_UP));
    frames(1);
    EXPECT_EQ(input.getAxis("Horizontal"), 1);
    EXPECT_EQ(input.getAxis("Vertical"), 1);
    input.feedSdlEvent(key(true, SDLK_a));
    frames(1);
    EXPECT_EQ(input.getAxis("Horizontal"), 0) << "left and right cancel";
    input.feedSdlEvent(key(false, SDLK_a));
    input.feedSdlEvent(key(false, SDLK_d));
    input.feedSdlEvent(key(false, SDLK_UP));

    // The keys were released just above, so from the next frame the pad alone accounts for the
    // axis values. SDL reports a stick pushed up as negative, yet Vertical must read +1. The 3000
    // on the right stick is about 9% of full travel and must give exactly 0, not a small drift.
    input.feedSdlEvent(padAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767));
    input.feedSdlEvent(padAxis(SDL_CONTROLLER_AXIS_LEFTY, -32767)); // stick pushed up
    input.feedSdlEvent(padAxis(SDL_CONTROLLER_AXIS_RIGHTX, 3000));  // inside the dead zone
    input.feedSdlEvent(padAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 30000));
    input.feedSdlEvent(padButton(SDL_CONTROLLER_BUTTON_A, true));
    frames(1);
    EXPECT_FLOAT_EQ(input.getAxis("Horizontal"), 1);
    EXPECT_FLOAT_EQ(input.getAxis("Vertical"), 1);
    EXPECT_EQ(input.getAxis("Mouse X"), 0);
    EXPECT_TRUE(input.getKey(KeyCode::LeftShift)) << "trigger runs";
    EXPECT_TRUE(input.getKeyDown(KeyCode::Space)) << "A jumps";

    input.setAxisOverride("Horizontal", -0.25f);
    // 3 lies outside the -1 to 1 of a stick and must come back unclamped.
    input.setAxisOverride("Mouse X", 3);
    EXPECT_EQ(input.getAxis("Horizontal"), -0.25f);
    EXPECT_EQ(input.getAxis("Mouse X"), 3);
    frames(2);
    EXPECT_EQ(input.getAxis("Horizontal"), -0.25f) << "overrides last until cleared";
    input.clearAxisOverride("Horizontal");
    // The stick never moved back, so its last value of 1 returns without a new event.
    EXPECT_FLOAT_EQ(input.getAxis("Horizontal"), 1);

    EXPECT_EQ(input.getAxis("Fire9"), 0);
    // The second lookup of the same unknown name must add no log line, or a script asking every
    // frame would flood the log.
    EXPECT_EQ(input.getAxis("Fire9"), 0);
    EXPECT_EQ(log.count("no axis named 'Fire9'"), 1);
}

// Dragging the mouse looks around, unless the press landed on a widget.
TEST_F(InputTest, GamepadFaceButtonsPressTheirKeys) {
    struct Case {
        SDL_GameControllerButton button;
        int code;
    };
    for (Case c : {Case{SDL_CONTROLLER_BUTTON_A, KeyCode::Space}, Case{SDL_CONTROLLER_BUTTON_X, KeyCode::E},
                   Case{SDL_CONTROLLER_BUTTON_Y, KeyCode::Q}}) {
        SCOPED_TRACE(c.code);
        input.feedSdlEvent(padButton(c.button, true));
        frames(1);
        EXPECT_TRUE(input.getKeyDown(c.code));
        input.feedSdlEvent(padButton(c.button, false));
        frames(1);
        EXPECT_FALSE(input.getKey(c.code));
    }
}

TEST_F(UiTest, MouseDragLooksUnlessThePressIsOnAWidget) {
    // Gives the size used to turn SDL's top-down mouse rows into the UI's bottom-up coordinates:
    // row 980 becomes 1080 - 980 = 100.
    input.fallbackWindowSize = {1920, 1080};
    image(canvas("Hud"), "Button", {0, 0}, {0, 0}, {100, 100}, {200, 200});
    input.feedSdlEvent(mouseButton(true, 1000, 500));
    input.feedSdlEvent(mouseMotion(1050, 480, 50, -20));
    frames(1);
    // Movement counts a tenth per pixel: 50 pixels give 5, and -20 rows, which is upwards in SDL,
    // give +2.
    EXPECT_FLOAT_EQ(input.getAxis("Mouse X"), 5);
    EXPECT_FLOAT_EQ(input.getAxis("Mouse Y"), 2) << "moving up is positive";
    frames(1);
    EXPECT_EQ(input.getAxis("Mouse X"), 0) << "a frame without movement";
    input.feedSdlEvent(mouseButton(false, 1050, 480));

    // SDL y is down: pixel row 980 is 100 pixels above the bottom, on the widget.
    input.feedSdlEvent(mouseButton(true, 100, 980));
    // The press position decides for the whole drag, so these 50 pixels must not show up as 5.
    input.feedSdlEvent(mouseMotion(150, 980, 50, 0));
    frames(1);
    EXPECT_EQ(input.getAxis("Mouse X"), 0);
    input.feedSdlEvent(mouseButton(false, 150, 980));
    // The right button always looks.
    input.feedSdlEvent(mouseButton(true, 100, 980, SDL_BUTTON_RIGHT));
    // Starts from the same spot on the widget, and 30 pixels still give 3.
    input.feedSdlEvent(mouseMotion(130, 980, 30, 0));
    frames(1);
    EXPECT_FLOAT_EQ(input.getAxis("Mouse X"), 3);
}
