// gameplay/late_bound: reaches behaviours of the player, object and opponent subsystems by their
// registered type and field names, so level play works (and is testable) before, and without a
// header of, the movement controller, doors, patrol, guidance, customization and tutorial code.
// A missing type, component or field is not an error: the call does nothing and says so in a
// debug line (it is normal while those subsystems are absent from a build).
// Depends on the engine scene core and registry.
#pragma once

#include "engine/scene/behaviour.h"
#include "engine/scene/field_codec.h"
#include "engine/scene/object.h"

#include <string_view>
#include <vector>

namespace gameplay {

// The component of O whose registered type is TYPE (or derives from it), or nullptr.
hb::Behaviour* componentNamed(const hb::SceneObject* o, std::string_view type);
// The first live behaviour of TYPE in the loaded scenes, shown or hidden (the "Instance" of the
// single-instance trigger and manager types), or nullptr.
hb::Behaviour* instanceNamed(std::string_view type);

// Writes VALUE (content JSON) into the registered FIELD of B. False when B has no such field or
// the value does not fit.
bool setField(hb::Behaviour& b, std::string_view field, const hb::Json& value);
// Writes a reference field (a scene object, or a component of the field's type on it).
bool setRefField(hb::Behaviour& b, std::string_view field, hb::SceneObject* target);
// Writes a list-of-references field.
bool setRefListField(hb::Behaviour& b, std::string_view field,
                     const std::vector<hb::Ref<hb::SceneObject>>& list);
// The scene object a registered reference FIELD of B points at, or nullptr.
hb::SceneObject* refField(const hb::Behaviour& b, std::string_view field);
// Calls the registered no-argument METHOD of B; false when there is none.
bool call(hb::Behaviour& b, std::string_view method);

// Shows or hides the object a reference FIELD of the first live TYPE points at.
void setFieldObjectActive(std::string_view type, std::string_view field, bool on);

} // namespace gameplay
