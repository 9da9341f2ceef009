// render/light: the scene's sun — one directional light plus ambient light from the sky above
// and the ground below.
// The light shines along its object's +Z (rotate the object to aim it). When several lights
// are active, the first found is used. With no light, objects show their ambient-lit colour
// under a default light from above and behind the camera.
// Depends on the scene core.
#pragma once

#include "engine/scene/behaviour.h"
#include "engine/scene/math.h"

namespace hb {

class Light : public Behaviour {
public:
    Color color{1, 0.96f, 0.9f, 1};
    float intensity = 1;                        // multiplies color
    Color ambientColor{0.38f, 0.40f, 0.46f, 1}; // light from the sky, on surfaces facing up
    Color groundColor{0.38f, 0.40f, 0.46f, 1};  // light bounced off the floor, on surfaces facing
                                                // down (walls get half of each): a warm ground
                                                // under a cool sky reads as a lit room
    bool castShadows = true;                    // at quality 1 and 2
    float shadowDistance = 30;                  // metres around the camera that receive shadows
    float shadowStrength = 0.75f;               // 0..1, how much of the direct light a shadow removes
};

} // namespace hb
