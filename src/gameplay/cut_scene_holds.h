// gameplay/cut_scene_holds: the two small behaviours of cut-scene content.
// TimelineRenderHandler holds a timeline still for DeactiveDlay seconds while a picture is shown;
// the timeline's own signal track calls its Pause at the moment of the hold. In the gameplay
// scene the HUD's RenderPanel is shown with the picture; in the "MainMenuTutorial" scene the
// tutorial's render panel is, and the tutorial's player is handed control once the whole
// timeline length has passed after the hold began.
// TestPlayable gives the timeline on its own object one fixed hold: paused 2.44 s after it
// starts, resumed 2 s later.
// Main thread only; waits are scaled. Depends on gameplay/ui_manager, player/tutorial,
// engine scene and anim.
#pragma once

#include "engine/anim/timeline.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"
#include "engine/time/routine.h"

class TimelineRenderHandler : public hb::Behaviour {
public:
    hb::Ref<hb::SceneObject> RenderImageToActive; // the picture shown during the hold
    bool RenderImagePostPlaybackState = false;    // whether the picture (and panel) stay after it
    float DeactiveDlay = 1;                       // length of the hold, seconds
    hb::Ref<hb::Timeline> PD;                     // the timeline that is held

    static constexpr const char* kTutorialScene = "MainMenuTutorial";

    void Pause();
    hb::Routine GameplayHold();
    hb::Routine TutorialHold();
    hb::Routine TutorialEnd();
};

class TestPlayable : public hb::Behaviour {
public:
    static constexpr float kStopAfter = 2.44f; // seconds after start
    static constexpr float kHoldFor = 2;       // seconds

    void start() override;
    void Stop();
    void resume();
};
