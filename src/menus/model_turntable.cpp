#include "menus/model_turntable.h"

#include "engine/scene/registry.h"

void ModelTurntable::pointerDrag(const hb::PointerEvent& e) {
    // Dragging right turns the model's front to the right, as a hand on a turntable would.
    for (const menus::ObjectRef* r : {&Target, &OtherTarget})
        if (hb::SceneObject* o = r->get()) o->transform.rotate({0, -e.delta.x * degreesPerPixel, 0});
}

HB_TYPE(ModelTurntable) {
    t.field("Target", &ModelTurntable::Target);
    t.field("OtherTarget", &ModelTurntable::OtherTarget);
    t.field("degreesPerPixel", &ModelTurntable::degreesPerPixel);
}
