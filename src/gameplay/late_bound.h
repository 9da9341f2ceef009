// gameplay/late_bound: reads and writes fields of the object, opponent and guidance subsystems
// that are not built yet (patrol, guidance, customization, tutorial, level scripts), by
// their registered names. Every such name is a hb::NamedMember declared at namespace scope beside
// its caller, so the engine checks them all when the first scene loads and the game test walks
// them (scene/resolver.h has the policy: a type not in this build is one info line and the
// access does nothing; a registered type without the field is an error line).
//
//   const hb::NamedMember kGuide{"DestinationFinderManager", "currentTarget", hb::MemberKind::field(),
//   "..."}; if (hb::Behaviour* g = kGuide.instance()) gameplay::setRefField(*g, kGuide, target);
//
// Types that exist are called directly, not through here. Depends on the engine scene core.
#pragma once

#include "engine/scene/behaviour.h"
#include "engine/scene/field_codec.h"
#include "engine/scene/object.h"
#include "engine/scene/resolver.h"

#include <vector>

namespace gameplay {

// Writes VALUE (content JSON) into the field F names on B. False when F is not bound or the value
// does not fit (a warning).
bool setField(hb::Behaviour& b, const hb::NamedMember& f, const hb::Json& value);
// Writes a reference field (a scene object, or a component of the field's type on it).
bool setRefField(hb::Behaviour& b, const hb::NamedMember& f, hb::SceneObject* target);
// Writes a list-of-references field.
bool setRefListField(hb::Behaviour& b, const hb::NamedMember& f,
                     const std::vector<hb::Ref<hb::SceneObject>>& list);
// The scene object the reference field F of B points at, or nullptr.
hb::SceneObject* refField(const hb::Behaviour& b, const hb::NamedMember& f);

} // namespace gameplay
