// player/interaction/i_interactables: the one operation every object the player can use offers.
// The character's PlayerManager calls OnInteract() when the interact button is pressed in the
// object's trigger volume (objects tagged "Interactable") or at once when the character walks
// into it (objects with the component but without the tag). Implementers are behaviours that
// also derive from this interface; PlayerManager finds them on the trigger's object.
//
// Beside the interface: the reachability check every implementer runs when it starts, so an
// interactable that nobody can ever reach (no trigger volume on it or below it) says so once.
// Depends on the scene core.
#pragma once

namespace hb {
class Behaviour;
class SceneObject;
} // namespace hb

class I_interactables {
public:
    virtual ~I_interactables() = default;
    virtual void OnInteract() = 0;
};

namespace player {

// The I_interactables component on O, or nullptr.
I_interactables* interactableOn(const hb::SceneObject* o);
// True when WHO's object or a child carries an enabled trigger collider (with DISABLED_TOO, one
// the level switches on later counts as well), or when WHO's object is a button (a tap runs it);
// otherwise one warning naming WHO.
bool warnIfNoTrigger(const hb::Behaviour& who, bool disabledToo = false);

} // namespace player
