// scene/module: engine subsystems (physics, rendering, audio, input, UI, scenario runner) plug
// into the frame loop as modules. Each hook is optional; modules run in ascending order().
#pragma once

namespace hb {

class Scene;
class SceneObject;

class Module {
public:
    virtual ~Module() = default;
    virtual int order() const { return 0; }
    virtual void beginFrame(float /*unscaledDt*/) {}
    virtual void fixedStep(float /*fixedDt*/) {}
    virtual void afterLateUpdate(float /*dt*/) {} // animation, timelines
    virtual void render() {}
    virtual void endFrame(float /*unscaledDt*/) {}
    virtual void sceneLoaded(Scene&) {}
    virtual void beforeSceneUnload(Scene&) {}
    virtual void objectDestroyed(SceneObject&) {}
    virtual void quitting() {}
};

} // namespace hb
