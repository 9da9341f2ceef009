/*
 * Gathers keyboard, mouse, touch, controller and scripted input into key states, axis values and
 * pointer samples for one frame at a time. feedSdlEvent() mostly just queues; beginFrame()
 * advances the frame number, drops the previous frame's values and then applies the queue. Key
 * changes from every source pass through changeKey(), which stamps the frame in which a key went
 * down or up, and the queries compare those stamps with the current frame. The functions in
 * namespace Input forward to the current engine's InputSystem and answer 0 or false when there is
 * none.
 */
#include "engine/input/input_system.h"

#include "engine/log/log.h"
#include "engine/scene/engine.h"
#include "engine/sdl/sdl_library.h"

#include <algorithm>
#include <cmath>

namespace hb {

// SDL uses the character code for printable keys, so these pass through, with letters in lower
// case: 'A' (65) becomes 97. Keys without a mapping give KeyCode::None, which applyEvent() drops.
int keyCodeFromSdl(int32_t k) {
    if (k > 0 && k < 127) return (k >= 'A' && k <= 'Z') ? k + 32 : k;
    switch (k) {
    case SDLK_DELETE:
        return 127;
    case SDLK_UP:
        return KeyCode::UpArrow;
    case SDLK_DOWN:
        return KeyCode::DownArrow;
    case SDLK_RIGHT:
        return KeyCode::RightArrow;
    case SDLK_LEFT:
        return KeyCode::LeftArrow;
    case SDLK_RSHIFT:
        return KeyCode::RightShift;
    case SDLK_LSHIFT:
        return KeyCode::LeftShift;
    case SDLK_RCTRL:
        return KeyCode::RightControl;
    case SDLK_LCTRL:
        return KeyCode::LeftControl;
    case SDLK_RALT:
        return KeyCode::RightAlt;
    case SDLK_LALT:
        return KeyCode::LeftAlt;
    case SDLK_KP_ENTER:
        return 271;
    default:
        break;
    }
    // SDL numbers F1 to F12 in one run and F13 onwards in another, hence two ranges: SDLK_F3 gives
    // F1 + 2, SDLK_F14 gives F1 + 13.
    if (k >= SDLK_F1 && k <= SDLK_F12) return KeyCode::F1 + (k - SDLK_F1);
    if (k >= SDLK_F13 && k <= SDLK_F15) return KeyCode::F1 + 12 + (k - SDLK_F13);
    return KeyCode::None;
}

InputSystem::InputSystem() = default;

// Controllers are only ever opened through a loaded library.
InputSystem::~InputSystem() {
    if (controllers_.empty()) return;
    const SdlApi* sdl = sdlLibraryIfLoaded();
    for (SDL_GameController* c : controllers_)
        if (c) sdl->GameControllerClose(c);
}

// Guards the calls that index keys_ with a code from outside. Each bad code is logged once,
// whatever the action, so a script repeating the mistake every frame does not flood the log.
bool InputSystem::validCode(int code, const char* what) const {
    if (code > 0 && code < KeyCode::Max) return true;
    if (warnedCodes_.insert(code).second)
        logWarning("Input: {} of key code {} ignored (no such key)", what, code);
    return false;
}

// CODE must already be valid, as it indexes keys_ directly. The edges come from comparing held()
// before and after, so a change that leaves the key held, or leaves it up, stamps nothing. A press
// and release within one frame stamps both, and then getKeyDown() and getKeyUp() are both true
// while getKey() is false.
template <class F>
void InputSystem::changeKey(int code, F&& change) {
    KeyState& k = keys_[size_t(code)];
    const bool before = k.held();
    change(k);
    const bool after = k.held();
    if (!before && after) k.downFrame = frame_;
    if (before && !after) k.upFrame = frame_;
}

void InputSystem::beginFrame(float) {
    // Must come first: edges stamped below then belong to the new frame, and those of the last
    // frame stop matching without being cleared.
    ++frame_;
    // Ends the presses made by pressKey(). A pulse set during frame 10 is released here with frame
    // 11 as its up frame, unless another source still holds the key. A code listed twice does no
    // harm, as the second release changes nothing.
    for (int code : pulsesToRelease_)
        changeKey(code, [](KeyState& k) { k.pulse = false; });
    pulsesToRelease_.clear();
    // The per-frame values have to be emptied before the queue is applied, since applyEvent() adds
    // to the pointers and drags.
    frameAxes_.clear();
    pointers_.clear();
    mouseDragLeft_ = mouseDragRight_ = Vec2(0);
    // Tested before this frame's events are applied, so the claim still holds in the frame that
    // handles the button's release and goes at the start of the next one.
    if (!mouseLeft_) claimed_.erase(kMousePointer);
    // Finger claims end with their finger; the UI claims again on the next press.
    for (auto it = claimed_.begin(); it != claimed_.end();)
        it = (*it != kMousePointer) ? claimed_.erase(it) : std::next(it);

    // Swapping empties the queue first, so an event queued from here on waits for the next frame.
    std::vector<SDL_Event> events;
    events.swap(queuedEvents_);
    for (const SDL_Event& e : events)
        applyEvent(e);
    // Samples queued by other code come after those made from SDL events.
    for (const PointerSample& s : queuedPointers_)
        pointers_.push_back(s);
    queuedPointers_.clear();
}

// Keeps the events that applyEvent() understands for the next beginFrame(). Controllers are opened
// and closed right here, not when the queue is applied.
void InputSystem::feedSdlEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
    case SDL_CONTROLLERAXISMOTION:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        queuedEvents_.push_back(e);
        break;
    case SDL_WINDOWEVENT:
        // Only focus loss is let through, which is why applyEvent() can treat any window event as
        // one.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) queuedEvents_.push_back(e);
        break;
    case SDL_CONTROLLERDEVICEADDED: {
        // Only SDL's own queue reports real devices, and that queue needs the library loaded.
        const SdlApi* sdl = sdlLibraryIfLoaded();
        // For this event `which` is a device index, as the two calls expect. In the removal event
        // below it is an instance id, so the two must not be compared.
        if (sdl && sdl->IsGameController(e.cdevice.which)) {
            if (SDL_GameController* c = sdl->GameControllerOpen(e.cdevice.which)) {
                // The list owns the controller until its removal event or the destructor closes
                // it.
                controllers_.push_back(c);
                const char* name = sdl->GameControllerName(c);
                logInfo("Input: game controller '{}' connected", name ? name : "?");
            } else {
                logWarning("Input: a game controller could not be opened: {}", sdl->GetError());
            }
        }
        break;
    }
    case SDL_CONTROLLERDEVICEREMOVED:
        for (auto it = controllers_.begin(); it != controllers_.end(); ++it) {
            const SdlApi* sdl = sdlLibraryIfLoaded(); // loaded: it opened this controller
            SDL_Joystick* j = sdl->GameControllerGetJoystick(*it);
            if (j && sdl->JoystickInstanceID(j) == e.cdevice.which) {
                sdl->GameControllerClose(*it);
                // The erase invalidates the iterator, so the loop has to end here.
                controllers_.erase(it);
                logInfo("Input: game controller disconnected");
                break;
            }
        }
        // Nothing stays held by a controller that is gone.
        for (float& a : padAxes_)
            a = 0;
        // The axes are reset at once, and for all controllers, as they share one array. Held
        // buttons are released when the queue is applied, so that their up edge is stamped with a
        // proper frame.
        queuedEvents_.push_back(e);
        break;
    default:
        break;
    }
}

Vec2 InputSystem::windowSize(uint32_t windowId) const {
    // No library loaded means no window was ever made.
    const SdlApi* sdl = sdlLibraryIfLoaded();
    // The callers divide by the result, so a window that reports a zero size is passed over for
    // the fallback, as is an id that matches no window.
    if (sdl && sdl->WasInit(SDL_INIT_VIDEO))
        if (SDL_Window* w = sdl->GetWindowFromID(windowId)) {
            int ww = 0, wh = 0;
            sdl->GetWindowSize(w, &ww, &wh);
            if (ww > 0 && wh > 0) return {float(ww), float(wh)};
        }
    return fallbackWindowSize;
}

// Called from beginFrame() after the frame number has advanced, in the order the events arrived.
void InputSystem::applyEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // Auto-repeat is no new press; the key is already held.
        if (e.key.repeat) break;
        const int code = keyCodeFromSdl(e.key.keysym.sym);
        if (code == KeyCode::None) break;
        const bool down = e.type == SDL_KEYDOWN;
        changeKey(code, [down](KeyState& k) { k.keyboard = down; });
        break;
    }
    case SDL_WINDOWEVENT: // focus lost: keys released while away would stay stuck otherwise
        // Touches only the keyboard's share of each key. One that a script, controller or touch
        // also holds keeps that hold.
        for (int code = 1; code < KeyCode::Max; ++code)
            if (keys_[size_t(code)].keyboard) changeKey(code, [](KeyState& k) { k.keyboard = false; });
        break;
    case SDL_MOUSEMOTION: {
        if (e.motion.which == SDL_TOUCH_MOUSEID) break; // fingers arrive as finger events
        const Vec2 size = windowSize(e.motion.windowID);
        // Positions are shares of the window measured from the top left: x = 320 in a window 1280
        // wide gives 0.25.
        mousePos_ = {float(e.motion.x) / size.x, float(e.motion.y) / size.y};
        // SDL counts y downwards; the sign is turned so that moving up is positive.
        const Vec2 d{float(e.motion.xrel), -float(e.motion.yrel)};
        // With both buttons held the motion counts for the left one only, and with neither held it
        // counts for no drag. The two sums are kept apart because getAxis() ignores a left drag
        // that has been claimed.
        if (mouseLeft_)
            mouseDragLeft_ += d;
        else if (mouseRight_)
            mouseDragRight_ += d;
        if (mouseLeft_) pointers_.push_back({PointerSample::Phase::Move, kMousePointer, mousePos_, {}});
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        const Vec2 size = windowSize(e.button.windowID);
        mousePos_ = {float(e.button.x) / size.x, float(e.button.y) / size.y};
        if (e.button.button == SDL_BUTTON_LEFT) {
            // A repeated down or up is dropped, so the Down and Up samples of the mouse strictly
            // alternate.
            if (down == mouseLeft_) break;
            mouseLeft_ = down;
            pointers_.push_back(
                {down ? PointerSample::Phase::Down : PointerSample::Phase::Up, kMousePointer, mousePos_, {}});
        } else if (e.button.button == SDL_BUTTON_RIGHT) {
            // The right button makes no pointer sample; it only decides where later motion is
            // added.
            mouseRight_ = down;
        }
        break;
    }
    case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
        Vec2 notches{float(e.wheel.x), float(e.wheel.y)};
        // SDL reports reversed values in this mode. Negating them gives the same sign for both
        // wheel settings.
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        pointers_.push_back({PointerSample::Phase::Scroll, kMousePointer, mousePos_, notches});
        break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break; // the mouse already speaks for itself
        const PointerSample::Phase ph = e.type == SDL_FINGERDOWN ? PointerSample::Phase::Down
                                        : e.type == SDL_FINGERUP ? PointerSample::Phase::Up
                                                                 : PointerSample::Phase::Move;
        // Finger ids are unique per touch device only; fold the device in.
        const int64_t id = int64_t(e.tfinger.fingerId) * 31 + int64_t(e.tfinger.touchId) + 1000;
        // Finger 3 on device 2 gets the id 3 * 31 + 2 + 1000 = 1095. SDL already delivers finger
        // positions as shares of the window, so no window size is needed.
        pointers_.push_back(
            {ph, id, {std::clamp(e.tfinger.x, 0.f, 1.f), std::clamp(e.tfinger.y, 0.f, 1.f)}, {}});
        break;
    }
    case SDL_CONTROLLERAXISMOTION:
        applyControllerAxis(e.caxis.axis, e.caxis.value);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        applyControllerButton(e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        // The counts go straight to 0, because the missing controller will send no button-up
        // events to take them down one by one.
        for (int code = 1; code < KeyCode::Max; ++code)
            if (keys_[size_t(code)].gamepad) changeKey(code, [](KeyState& k) { k.gamepad = 0; });
        // Has to be reset along with the counts. A trigger still marked as held would later
        // subtract 1 from a count that is already 0.
        padTriggerHeld_[0] = padTriggerHeld_[1] = false;
        break;
    default:
        break;
    }
}

void InputSystem::applyControllerAxis(int axis, int16_t value) {
    if (axis < 0 || axis >= 6) return;
    // The range of the value is lopsided: -32768 / 32767 falls just below -1, and the clamp brings
    // it back.
    padAxes_[axis] = std::clamp(float(value) / 32767.f, -1.f, 1.f);
    if (axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
        const int t = axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ? 0 : 1;
        // A trigger acts as a button that is down beyond half its travel. Only a change of that
        // state alters the count, so the many motion events of one pull add 1 once.
        const bool held = padAxes_[axis] > 0.5f;
        if (held != padTriggerHeld_[t]) {
            padTriggerHeld_[t] = held;
            // Both triggers and both shoulder buttons share this key, so holds are counted: with
            // two held, letting one go leaves 1.
            changeKey(KeyCode::LeftShift,
                      [held](KeyState& k) { k.gamepad = int16_t(k.gamepad + (held ? 1 : -1)); });
        }
    }
}

void InputSystem::applyControllerButton(int button, bool down) {
    int code = KeyCode::None;
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
        code = KeyCode::Space;
        break;
    case SDL_CONTROLLER_BUTTON_X:
        code = KeyCode::E;
        break;
    case SDL_CONTROLLER_BUTTON_Y:
        code = KeyCode::Q;
        break;
    case SDL_CONTROLLER_BUTTON_START:
        code = KeyCode::Escape;
        break;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        code = KeyCode::LeftShift;
        break;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        code = KeyCode::UpArrow;
        break;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        code = KeyCode::DownArrow;
        break;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        code = KeyCode::LeftArrow;
        break;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        code = KeyCode::RightArrow;
        break;
    default:
        // Buttons without a key are ignored.
        return;
    }
    // The lower bound covers an up event without a counted down, for instance after the count was
    // reset by a removed controller.
    changeKey(code, [down](KeyState& k) { k.gamepad = int16_t(std::max(0, k.gamepad + (down ? 1 : -1))); });
}

// Unlike the calls that change keys, the queries answer false for a code out of range and log
// nothing.
bool InputSystem::getKey(int code) const {
    return code > 0 && code < KeyCode::Max && keys_[size_t(code)].held();
}
// Stays true until the next beginFrame(), however often it is asked.
bool InputSystem::getKeyDown(int code) const {
    return code > 0 && code < KeyCode::Max && keys_[size_t(code)].downFrame == frame_;
}
bool InputSystem::getKeyUp(int code) const {
    return code > 0 && code < KeyCode::Max && keys_[size_t(code)].upFrame == frame_;
}
bool InputSystem::anyKey() const {
    return std::any_of(keys_.begin(), keys_.end(), [](const KeyState& k) { return k.held(); });
}

// The override lasts across frames until it is cleared, and getAxis() returns it as it stands,
// without clamping and ahead of all real input. Infinite values are refused as well as NaN.
void InputSystem::setAxisOverride(const std::string& name, float value) {
    if (!std::isfinite(value)) {
        logWarning("Input: override of axis '{}' ignored (not a number)", name);
        return;
    }
    overrides_[name] = value;
}
void InputSystem::clearAxisOverride(const std::string& name) {
    overrides_.erase(name);
}
void InputSystem::clearAxisOverrides() {
    overrides_.clear();
}

// Sets the script's own share of the key, so releasing it here does not let go of a key that the
// keyboard holds.
void InputSystem::setKeyHeld(int code, bool held) {
    if (!validCode(code, held ? "hold" : "release")) return;
    changeKey(code, [held](KeyState& k) { k.script = held; });
}

// Takes effect at once: the key is held for the rest of this frame and released by the next
// beginFrame(). If it was held already, no new down edge appears.
void InputSystem::pressKey(int code) {
    if (!validCode(code, "press")) return;
    changeKey(code, [](KeyState& k) { k.pulse = true; });
    pulsesToRelease_.push_back(code);
}

void InputSystem::holdKey(int code, KeySource source, bool held) {
    if (!validCode(code, held ? "hold" : "release")) return;
    // Keyboard and script are plain flags, where a repeated hold counts once. Gamepad and touch
    // are counts, where each hold needs its own release: hold, hold, release leaves 1. Surplus
    // releases stop at 0.
    changeKey(code, [source, held](KeyState& k) {
        switch (source) {
        case KeySource::Keyboard:
            k.keyboard = held;
            break;
        case KeySource::Script:
            k.script = held;
            break;
        case KeySource::Gamepad:
            k.gamepad = int16_t(std::max(0, k.gamepad + (held ? 1 : -1)));
            break;
        case KeySource::Touch:
            k.touch = int16_t(std::max(0, k.touch + (held ? 1 : -1)));
            break;
        }
    });
}

// Contributions within one frame add up: 0.25 and 0.5 give 0.75. beginFrame() empties the sums, so
// a feeder has to call this in every frame. A value that is not finite is dropped, as it would
// spoil the whole sum.
void InputSystem::addFrameAxis(std::string_view name, float value) {
    if (!std::isfinite(value)) return;
    auto it = frameAxes_.find(std::string(name));
    if (it == frameAxes_.end()) {
        frameAxes_.emplace(std::string(name), value);
        // Kept when the sums are emptied, so getAxis() knows the name in frames where nobody feeds
        // it and does not warn.
        fedAxes_.emplace(name);
    } else {
        it->second += value;
    }
}

float InputSystem::frameAxis(std::string_view name) const {
    auto it = frameAxes_.find(std::string(name));
    return it == frameAxes_.end() ? 0.f : it->second;
}

// Opposite directions cancel out, and two keys for the same direction count once: A with D gives
// 0, D with the right arrow gives 1.
float InputSystem::keyAxis(int negA, int negB, int posA, int posB) const {
    return float(getKey(posA) || getKey(posB)) - float(getKey(negA) || getKey(negB));
}

namespace {
float deadZone(float v, float dz) {
    const float a = std::fabs(v);
    if (a <= dz) return 0;
    // Rescaled so that the output starts at 0 on the edge of the zone instead of jumping, and
    // still reaches 1. With a zone of 0.2, 0.6 becomes 0.4 / 0.8 = 0.5, and -0.6 becomes -0.5.
    return std::copysign((a - dz) / (1 - dz), v);
}
} // namespace

float InputSystem::getAxis(std::string_view name) const {
    // Checked before the known names, so an override works for any axis, even one that nothing
    // else provides.
    if (!overrides_.empty())
        if (auto it = overrides_.find(std::string(name)); it != overrides_.end()) return it->second;
    if (name == "Horizontal") {
        // Keys, stick and fed values are summed and then limited, so holding D while pushing the
        // stick right still gives 1.
        const float v = keyAxis(KeyCode::A, KeyCode::LeftArrow, KeyCode::D, KeyCode::RightArrow) +
                        deadZone(padAxes_[SDL_CONTROLLER_AXIS_LEFTX], stickDeadZone) + frameAxis(name);
        return std::clamp(v, -1.f, 1.f);
    }
    if (name == "Vertical") {
        // The stick is subtracted because SDL reports pushing it down as positive, while up is
        // positive here.
        const float v = keyAxis(KeyCode::S, KeyCode::DownArrow, KeyCode::W, KeyCode::UpArrow) -
                        deadZone(padAxes_[SDL_CONTROLLER_AXIS_LEFTY], stickDeadZone) + frameAxis(name);
        return std::clamp(v, -1.f, 1.f);
    }
    if (name == "Mouse X" || name == "Mouse Y") {
        const bool x = name == "Mouse X";
        float v = 0;
        // A left drag that the UI has claimed must not turn the view as well. A right drag counts
        // regardless of claims.
        if (!isPointerClaimed(kMousePointer))
            v += (x ? mouseDragLeft_.x : mouseDragLeft_.y) * mouseLookPerPixel;
        v += (x ? mouseDragRight_.x : mouseDragRight_.y) * mouseLookPerPixel;
        // Y is negated to match the drags, where up is positive. Unlike the movement axes, the
        // total is not clamped.
        const float stick = x ? padAxes_[SDL_CONTROLLER_AXIS_RIGHTX] : -padAxes_[SDL_CONTROLLER_AXIS_RIGHTY];
        v += deadZone(stick, stickDeadZone) * lookStickScale;
        return v + frameAxis(name);
    }
    if (auto it = frameAxes_.find(std::string(name)); it != frameAxes_.end()) return it->second;
    // Warns once per name, and only for a name that was never fed. An axis that is merely idle in
    // this frame gives a silent 0.
    if (!fedAxes_.count(std::string(name)) && warnedAxes_.insert(std::string(name)).second)
        logWarning("Input: no axis named '{}'", name);
    return 0;
}

namespace Input {
namespace {
// Looked up afresh on each call, so no pointer is kept beyond the life of an engine. Null when
// there is no engine or it has no such module.
InputSystem* current() {
    Engine* e = Engine::currentOrNull();
    return e ? e->findModule<InputSystem>() : nullptr;
}
} // namespace
float getAxis(std::string_view name) {
    InputSystem* in = current();
    return in ? in->getAxis(name) : 0.f;
}
bool getKey(int code) {
    InputSystem* in = current();
    return in && in->getKey(code);
}
bool getKeyDown(int code) {
    InputSystem* in = current();
    return in && in->getKeyDown(code);
}
bool getKeyUp(int code) {
    InputSystem* in = current();
    return in && in->getKeyUp(code);
}
} // namespace Input

} // namespace hb
