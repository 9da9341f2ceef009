// scenario/scenario: drives the real game from a script, for tests and QA.
// The format is documented in docs/scenarios.md. The runner is a module that runs first in
// every frame from the second on (the first scene's objects have started by then, so the save
// is loaded); it executes steps until one waits. Holds of axes and keys run beside the steps
// until their time is up or a release step ends them. The first failed step stops the run
// with one line naming the file, the line, the step, the expected and the actual value.
#pragma once

#include "engine/log/log.h"
#include "engine/scene/field_codec.h"
#include "engine/scene/handle.h"
#include "engine/scene/module.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace hb {

class Behaviour;
class SceneObject;

// What the runner needs from input, UI and rendering; the app wires these.
struct ScenarioHooks {
    std::function<bool(SceneObject&)> tap;                  // press + release through hit testing
    std::function<void(const std::string&, float)> setAxis; // override an axis
    std::function<void(const std::string&)> clearAxis;
    std::function<void(int, bool)> holdKey;             // key code held or released
    std::function<void(int)> pressKey;                  // down this frame, up the next
    std::function<bool(const std::string&)> screenshot; // PNG of the last frame
};

struct ScenarioStep {
    int line = 0;
    std::string text;              // the source line, for messages
    std::vector<std::string> args; // args[0] is the verb
    size_t verb = 0;               // index in the verb table
};

class ScenarioRunner : public Module {
public:
    int order() const override { return -1000; }
    // Parses SCRIPT (text of FILE). False with error() when a line is not understood.
    bool load(const std::string& script, const std::string& file);
    void setHooks(ScenarioHooks h) { hooks_ = std::move(h); }
    void beginFrame(float dt) override;

    bool finished() const { return next_ >= steps_.size() && !waiting_; }
    bool failed() const { return failed_; }
    const std::string& error() const { return error_; }
    // Lines printed by dump steps go here (default: standard output).
    std::function<void(const std::string&)> print;

    // The verbs, for the manual and for tools that write scenarios.
    struct Verb {
        const char* name;
        int minArgs, maxArgs;                             // words after the verb
        bool (ScenarioRunner::*run)(const ScenarioStep&); // false: the step waits
    };
    static const std::vector<Verb>& verbs();

private:
    struct Target {
        SceneObject* object = nullptr;
        Behaviour* behaviour = nullptr;
        bool clock = false; // @Time
    };
    // A target word that names nothing live is Missing; one whose type is not registered is Bad.
    enum class Found { Yes, Missing, Bad };
    struct Hold {
        std::string axis; // "" for a key
        int key = -1;
        double until = 0; // game time; infinity until released
    };

    Found find(const std::string& word, Target& out, std::string& why) const;
    Found findByType(const std::string& type, Target& out, std::string& why) const;
    bool resolve(const std::string& word, Target& out, std::string& why) const;
    bool readField(const Target& t, const std::string& field, Json& out, std::string& why) const;
    bool compare(const Json& actual, const std::string& op, const Json& expected, double tol) const;
    bool fail(const ScenarioStep& s, const std::string& what);
    bool waitUntilTime(double now, double seconds);
    bool waitForCondition(const ScenarioStep& s, const std::string& limitWord,
                          const std::function<bool(std::string& actual)>& check);
    void startHold(Hold h);
    void endHold(const Hold& h);
    void endExpiredHolds();

    // One handler per verb (see the table in scenario.cpp).
    bool stepWait(const ScenarioStep& s);
    bool stepWaitFrames(const ScenarioStep& s);
    bool stepWaitScene(const ScenarioStep& s);
    bool stepWaitUntil(const ScenarioStep& s);
    bool stepTap(const ScenarioStep& s);
    bool stepHoldAxis(const ScenarioStep& s);
    bool stepHoldKey(const ScenarioStep& s);
    bool stepRelease(const ScenarioStep& s);
    bool stepPressKey(const ScenarioStep& s);
    bool stepCall(const ScenarioStep& s);
    bool stepSet(const ScenarioStep& s);
    bool stepExpect(const ScenarioStep& s);
    bool stepExpectAbsent(const ScenarioStep& s);
    bool stepExpectScene(const ScenarioStep& s);
    bool stepExpectLog(const ScenarioStep& s);
    bool stepDump(const ScenarioStep& s);
    bool stepScreenshot(const ScenarioStep& s);
    bool stepLog(const ScenarioStep& s);
    bool stepQuit(const ScenarioStep& s);

    std::vector<ScenarioStep> steps_;
    std::string file_;
    size_t next_ = 0;
    bool begun_ = false;
    bool waiting_ = false;
    double waitUntil_ = 0;
    int64_t waitFrames_ = 0;
    std::vector<Hold> holds_;
    bool failed_ = false;
    std::string error_;
    ScenarioHooks hooks_;
    LogCapture log_;
    // `@Type` answers kept between frames: a wait polls its target every frame, and the engine's
    // search walks every behaviour. The first live behaviour of a type stays the first while it
    // lives (new ones are listed after it and a behaviour's type never changes), so the answer
    // holds until it dies, the type registry grows, or the engine is another one.
    struct TypeTarget {
        const void* engine = nullptr;
        uint64_t generation = 0;
        Ref<Behaviour> behaviour;
    };
    mutable std::unordered_map<std::string, TypeTarget> typeTargets_;
};

// Splits a scenario line into words; "quoted words" keep their blanks. # starts a comment.
std::vector<std::string> splitScenarioLine(const std::string& line);

} // namespace hb
