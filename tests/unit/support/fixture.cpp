/*
 * Makes four Probe fields and two methods reachable by name; its updates counter stays
 * unregistered.
 */
#include "support/fixture.h"

using hbtest::Probe;

HB_TYPE(Probe) {
    t.field("label", &Probe::label);
    t.field("value", &Probe::value);
    t.field("target", &Probe::target);
    t.field("peer", &Probe::peer);
    t.method("Bump", &Probe::Bump);
    t.method("Add", &Probe::Add);
}
