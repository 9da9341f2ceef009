/*
 * Pairs the text name of every Light setting with its member, so the registry can reach the
 * settings by name.
 */
#include "engine/render/light.h"

#include "engine/scene/registry.h"

using hb::Light;
HB_TYPE(Light) {
    t.field("color", &Light::color);
    t.field("intensity", &Light::intensity);
    t.field("ambientColor", &Light::ambientColor);
    t.field("groundColor", &Light::groundColor);
    t.field("castShadows", &Light::castShadows);
    t.field("shadowDistance", &Light::shadowDistance);
    t.field("shadowStrength", &Light::shadowStrength);
}
