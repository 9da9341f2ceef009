// menus/model_turntable: turns a 3D model about its vertical axis while the player drags across
// this UI area (a transparent Image that catches pointers), as on a shop's character stand.
// Content sample:
//   {"type": "ModelTurntable", "Target": {"ref": 60}, "degreesPerPixel": 0.4}
// Depends on the engine scene and ui.
#pragma once

#include "menus/menu_common.h"

#include "engine/scene/behaviour.h"
#include "engine/ui/pointer.h"

class ModelTurntable : public hb::Behaviour, public hb::PointerHandler {
public:
    menus::ObjectRef Target;      // the model turned (each model on the stand may be turned)
    menus::ObjectRef OtherTarget; // a second model on the same stand (the maid); optional
    float degreesPerPixel = 0.4f; // per screen pixel of horizontal drag

    bool pointerDown(const hb::PointerEvent&) override { return isActiveAndEnabled(); }
    void pointerDrag(const hb::PointerEvent& e) override;
    bool handlesDrag() const override { return true; }
};
