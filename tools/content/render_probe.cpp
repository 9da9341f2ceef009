// render_probe: the game binary plus one extra behaviour, "RenderStatsProbe", that logs the
// renderer's figures of the frame before. measure_draws.sh builds it and runs the Gameplay scene
// with a probe object added to a scratch copy of the content; the game itself never ships it.
#include "engine/log/log.h"
#include "engine/render/renderer.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/engine.h"
#include "engine/scene/registry.h"

class RenderStatsProbe : public hb::Behaviour {
public:
    int every = 60; // frames between log lines

    void update() override {
        if (++frame_ % every != 0) return;
        hb::Renderer* r = hb::engine().findModule<hb::Renderer>();
        if (!r || !r->hasWindow()) return;
        const hb::RenderStats& s = r->stats();
        hb::logInfo("render stats: frame {} draws {} scene {} shadow {} post {} ui {} tris {} renderers {} "
                    "static batches {} static renderers {} ui quads {}",
                    frame_, s.drawCalls, s.sceneDrawCalls, s.shadowDrawCalls, s.postDrawCalls, s.uiDrawCalls,
                    s.triangles, s.renderers, s.staticBatches, s.staticRenderers, s.uiQuads);
    }

private:
    int frame_ = 0;
};

HB_TYPE(RenderStatsProbe) {
    t.field("every", &RenderStatsProbe::every);
}
