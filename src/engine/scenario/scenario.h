// scenario/scenario: drives the real game from a script, for tests and QA.
// The format is documented in docs/scenarios.md. The runner is a module that runs first in
// every frame; it executes steps until one waits. The first failed expectation stops the run
// with a message naming the step, the expected and the actual value.
#pragma once

#include "engine/log/log.h"
#include "engine/scene/field_codec.h"
#include "engine/scene/module.h"

#include <functional>
#include <memory>
#include <string>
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

private:
    struct Target {
        SceneObject* object = nullptr;
        Behaviour* behaviour = nullptr;
    };
    bool resolve(const std::string& word, Target& out, std::string& why) const;
    bool readField(const Target& t, const std::string& field, Json& out, std::string& why) const;
    bool fail(const ScenarioStep& s, const std::string& what);
    bool runStep(const ScenarioStep& s); // false: the step waits (call again next frame)
    bool compare(const Json& actual, const std::string& op, const Json& expected, double tol) const;

    std::vector<ScenarioStep> steps_;
    std::string file_;
    size_t next_ = 0;
    bool waiting_ = false;
    double waitUntil_ = 0;
    int waitFrames_ = 0;
    std::string heldAxis_;
    int heldKey_ = -1;
    bool failed_ = false;
    std::string error_;
    ScenarioHooks hooks_;
    LogCapture log_;
};

// Splits a scenario line into words; "quoted words" keep their blanks. # starts a comment.
std::vector<std::string> splitScenarioLine(const std::string& line);

} // namespace hb
