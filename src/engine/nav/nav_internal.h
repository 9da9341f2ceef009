// nav/nav_internal: the Detour side of the navigation module. Nav sources only.
#pragma once

#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_bake.h"
#include "engine/nav/nav_system.h"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <memory>
#include <vector>

namespace hb {

// RAII over Detour's alloc/free pairs.
struct DtFree {
    void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
    void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
    void operator()(dtCrowd* p) const { dtFreeCrowd(p); }
};
template <class T>
using DtPtr = std::unique_ptr<T, DtFree>;

inline Vec3 fromDt(const float* p) {
    return {p[0], p[1], p[2]};
}

struct NavSystem::Impl {
    DtPtr<dtNavMesh> mesh;
    DtPtr<dtNavMeshQuery> query;
    DtPtr<dtCrowd> crowd;
    dtQueryFilter filter;
    std::vector<NavMeshAgent*> agents;
    std::vector<NavMeshSurface*> surfaces;
    std::vector<NavMeshVolume*> volumes;
    bool buildTried = false; // the surface's bake was attempted (success or not)
    NavStats stats;
    static constexpr int kMaxAgents = 16;
    static constexpr int kMaxPathPolys = 256;

    // Snaps P to the nearest polygon within EXTENTS; 0 when none.
    dtPolyRef nearest(const Vec3& p, const Vec3& extents, Vec3& out) const;
    void place(NavMeshAgent& a);
    void unplace(NavMeshAgent& a);
    void fillParams(const NavMeshAgent& a, dtCrowdAgentParams& p) const;
    bool ensure(); // builds the mesh from the first surface when not tried yet
    // The volume's box as Recast marks it.
    static NavAreaBox areaBox(const NavMeshVolume& v);
    // Finds the volume's polygons in the current mesh.
    void findPolys(NavMeshVolume& v) const;
    // Agents on their way somewhere look for their path again (the mesh's flags changed).
    void replanAgents();
};

} // namespace hb
