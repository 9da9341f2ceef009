// input/input_system: keys by code and the named axes the game reads every frame.
//
// Sources, all merged into one view:
//   keyboard      WASD and arrows drive "Horizontal"/"Vertical"; every key by its code
//   mouse         dragging with a button held drives "Mouse X"/"Mouse Y" (left drags only
//                 when the press did not land on a UI widget); left button and wheel are the
//                 desktop pointer for the UI
//   touch         fingers are UI pointers; the on-screen controls (touch_controls.h) turn them
//                 into axes and keys
//   gamepad       SDL game controllers: left stick → Horizontal/Vertical, right stick →
//                 Mouse X/Y, A → 32 (jump), X → 101 (E, interact), Y → 113 (Q, drop), shoulders and triggers
//                 → 304 (run), Start → 27, d-pad → arrows
//   script        axis overrides and held or pressed keys, for the scenario runner and tests
//
// The app hands every SDL event to feedSdlEvent() between frames; they take effect at the next
// beginFrame (the first thing in a frame), so a key that went down is "down" for exactly one
// frame. Axis values are read at call time and are per frame (mouse and track-pad deltas are
// the movement of this frame, not per second).
//
// Axes:  "Horizontal", "Vertical"  -1..1, right and up positive
//        "Mouse X", "Mouse Y"      look delta of this frame, right and up positive; one unit is
//                                  10 window pixels of mouse drag, 10 reference pixels of
//                                  track-pad drag, or a fully tilted right stick
// Depends on the scene core (Module), SDL2's event types and, for game controllers and window
// sizes, the SDL library once a window has opened it (sdl_library.h). Feeding events never opens
// it: without it a controller that arrives is not one and mouse events use fallbackWindowSize.
#pragma once

#include "engine/scene/math.h"
#include "engine/scene/module.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

union SDL_Event;
struct _SDL_GameController;

namespace hb {

// Key codes, numbered as the game's content and code use them (letters are their lower-case
// ASCII codes, 97..122; digits 48..57).
namespace KeyCode {
constexpr int None = 0;
constexpr int Backspace = 8;
constexpr int Tab = 9;
constexpr int Return = 13;
constexpr int Escape = 27;
constexpr int Space = 32;
constexpr int A = 97, D = 100, E = 101, F = 102, Q = 113, S = 115, W = 119;
constexpr int UpArrow = 273;
constexpr int DownArrow = 274;
constexpr int RightArrow = 275;
constexpr int LeftArrow = 276;
constexpr int F1 = 282; // F1..F15 are 282..296
constexpr int RightShift = 303;
constexpr int LeftShift = 304;
constexpr int RightControl = 305;
constexpr int LeftControl = 306;
constexpr int RightAlt = 307;
constexpr int LeftAlt = 308;
constexpr int Max = 512; // codes are 0..Max-1
} // namespace KeyCode

// The game's code for an SDL key symbol; KeyCode::None when the game has no use for it.
int keyCodeFromSdl(int32_t sdlKey);

// Who holds a key. A key is held while any source holds it.
enum class KeySource : uint8_t { Keyboard, Gamepad, Script, Touch };

// A UI pointer movement of this frame. Position is 0..1 across the window, origin top-left.
struct PointerSample {
    enum class Phase : uint8_t { Down, Move, Up, Scroll };
    Phase phase = Phase::Move;
    int64_t id = 0; // kMousePointer, or a finger id
    Vec2 position{0};
    Vec2 scroll{0}; // wheel notches (Scroll), +y away from the user
};
constexpr int64_t kMousePointer = -1;

class InputSystem : public Module {
public:
    InputSystem();
    ~InputSystem() override;
    // Runs before the scenario runner, so scripted presses made at the start of a frame count
    // for that frame.
    int order() const override { return -2000; }
    void beginFrame(float unscaledDt) override;

    // Events ---------------------------------------------------------------------------------
    // Queues keyboard, mouse, finger, controller and focus events for the next frame.
    void feedSdlEvent(const SDL_Event& e);

    // Keys -----------------------------------------------------------------------------------
    bool getKey(int code) const;     // held now
    bool getKeyDown(int code) const; // went down this frame
    bool getKeyUp(int code) const;   // went up this frame
    bool anyKey() const;

    // Axes -----------------------------------------------------------------------------------
    // Value of axis NAME this frame. An override wins over every device. An unknown name
    // (no device, control or override feeds it) reads 0 and logs once.
    float getAxis(std::string_view name) const;

    // Scripted input -------------------------------------------------------------------------
    void setAxisOverride(const std::string& name, float value);
    void clearAxisOverride(const std::string& name);
    void clearAxisOverrides();
    // Holds or releases CODE as the script source (independent of keyboard and touch).
    void setKeyHeld(int code, bool held);
    // Down now, up at the start of the next frame.
    void pressKey(int code);

    // Feeds for the on-screen controls ------------------------------------------------------------
    // Adds VALUE to axis NAME for this frame only (cleared when the next frame begins).
    void addFrameAxis(std::string_view name, float value);
    // Touch holds nest: two buttons on the same code keep it held until both let go.
    void holdKey(int code, KeySource source, bool held);

    // UI pointers ------------------------------------------------------------------------------
    // Pointer movements that arrived for this frame, in order.
    const std::vector<PointerSample>& pointerSamples() const { return pointers_; }
    // The UI marks a pointer whose press landed on a widget; a claimed mouse press does not look.
    void claimPointer(int64_t id) { claimed_.insert(id); }
    bool isPointerClaimed(int64_t id) const { return claimed_.count(id) != 0; }
    // Adds a pointer movement to the next frame, as if it came from a device (tests, tools).
    void queuePointer(const PointerSample& s) { queuedPointers_.push_back(s); }

    // Tuning ---------------------------------------------------------------------------------
    float mouseLookPerPixel = 0.1f; // "Mouse X/Y" units per window pixel of mouse drag
    float lookStickScale = 1.0f;    // "Mouse X/Y" per frame at full right-stick tilt
    float stickDeadZone = 0.15f;    // gamepad sticks, 0..1 of full tilt
    // Window size in points, for mouse events without a live window (tests). Default 1920x1080.
    Vec2 fallbackWindowSize{1920, 1080};

    int64_t frame() const { return frame_; }

private:
    struct KeyState {
        bool keyboard = false, script = false, pulse = false;
        int16_t gamepad = 0, touch = 0;
        int64_t downFrame = -1, upFrame = -1;
        bool held() const { return keyboard || script || pulse || gamepad > 0 || touch > 0; }
    };
    struct QueuedKey {
        int code;
        bool down;
        KeySource source;
    };
    template <class F>
    void changeKey(int code, F&& change);
    bool validCode(int code, const char* what) const;
    void applyEvent(const SDL_Event& e);
    void applyControllerAxis(int axis, int16_t value);
    void applyControllerButton(int button, bool down);
    Vec2 windowSize(uint32_t windowId) const;
    float keyAxis(int negA, int negB, int posA, int posB) const;
    float frameAxis(std::string_view name) const;

    std::array<KeyState, KeyCode::Max> keys_{};
    int64_t frame_ = 0;
    std::vector<int> pulsesToRelease_;
    std::vector<SDL_Event> queuedEvents_;
    std::vector<PointerSample> queuedPointers_;
    std::vector<PointerSample> pointers_;
    std::unordered_set<int64_t> claimed_;
    std::unordered_map<std::string, float> overrides_;
    std::unordered_map<std::string, float> frameAxes_;
    std::unordered_set<std::string> fedAxes_; // names a control has fed at least once
    mutable std::unordered_set<std::string> warnedAxes_;
    mutable std::unordered_set<int> warnedCodes_;
    bool mouseLeft_ = false, mouseRight_ = false;
    Vec2 mouseDragLeft_{0}, mouseDragRight_{0}; // window pixels this frame, y up
    Vec2 mousePos_{0};                          // 0..1 of the window, origin top-left
    float padAxes_[6] = {0, 0, 0, 0, 0, 0};     // SDL_GameControllerAxis order, -1..1
    bool padTriggerHeld_[2] = {false, false};
    std::vector<_SDL_GameController*> controllers_;
};

// Shorthands for game code: the current engine's InputSystem (0 / false when there is none).
namespace Input {
float getAxis(std::string_view name);
bool getKey(int code);
bool getKeyDown(int code);
bool getKeyUp(int code);
} // namespace Input

} // namespace hb
