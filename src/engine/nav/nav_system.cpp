/*
 * Bakes one Detour mesh from the scene's static collision triangles, answers path queries on it
 * and moves agents with a DetourCrowd. Surfaces, volumes and agents register themselves in lists;
 * build() then makes the mesh (from the disk cache when it can), sets the volumes' flags on it and
 * places the agents. Each frame beginFrame() hands the agents' settings to the crowd, steps it and
 * writes the results back to their transforms. Mesh, query and crowd are dropped together by
 * clear(), and polygon refs kept in volumes and crowd indices kept in agents hold only until then.
 */
#include "engine/nav/nav_system.h"

#include "engine/app/application.h"
#include "engine/log/log.h"
#include "engine/nav/nav_bake.h"
#include "engine/nav/nav_internal.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/engine.h"
#include "engine/scene/registry.h"

#include <DetourCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace hb {

const char* navStatusName(NavStatus s) {
    switch (s) {
    case NavStatus::Ok:
        return "ok";
    case NavStatus::PartialPath:
        return "partial path";
    case NavStatus::NoMesh:
        return "no navmesh";
    case NavStatus::OffMesh:
        return "off the navmesh";
    case NavStatus::NoPath:
        return "no path";
    case NavStatus::Failed:
        return "failed";
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new status has no case.
    return "?";
}

namespace {
// Null both when no engine is current and when the module does not exist, so the callers do
// nothing in those cases. navigation() would create the module instead.
NavSystem* navOrNull() {
    Engine* e = Engine::currentOrNull();
    return e ? e->findModule<NavSystem>() : nullptr;
}
} // namespace

// Surface ------------------------------------------------------------------------------------------

NavStatus NavMeshSurface::build() {
    return navigation().build(*this);
}

void NavMeshSurface::onEnable() {
    navigation().addSurface(*this);
}

void NavMeshSurface::onDisable() {
    if (NavSystem* n = navOrNull()) n->removeSurface(*this);
}

// These names match the keys of the content example in the header; a renamed field has to change
// in both.
HB_TYPE(NavMeshSurface) {
    t.field("agentRadius", &NavMeshSurface::agentRadius);
    t.field("agentHeight", &NavMeshSurface::agentHeight);
    t.field("agentMaxClimb", &NavMeshSurface::agentMaxClimb);
    t.field("agentMaxSlope", &NavMeshSurface::agentMaxSlope);
    t.field("cellSize", &NavMeshSurface::cellSize);
    t.field("cellHeight", &NavMeshSurface::cellHeight);
    t.field("layerMask", &NavMeshSurface::layerMask);
    t.field("useCache", &NavMeshSurface::useCache);
    t.method("build", &NavMeshSurface::build);
}

// Volume -----------------------------------------------------------------------------------------

void NavMeshVolume::setFlags(int32_t f) {
    // Stored before the mesh is touched: with no mesh or no polygons yet applyVolume does nothing,
    // and the next build() reads the field.
    flags = f;
    if (NavSystem* n = navOrNull()) n->applyVolume(*this);
}

int NavMeshVolume::polygonCount() const {
    return int(polys_.size());
}

void NavMeshVolume::onEnable() {
    navigation().addVolume(*this);
}

void NavMeshVolume::onDisable() {
    if (NavSystem* n = navOrNull()) n->removeVolume(*this);
}

HB_TYPE(NavMeshVolume) {
    t.field("center", &NavMeshVolume::center);
    t.field("size", &NavMeshVolume::size);
    t.field("area", &NavMeshVolume::area);
    t.field("flags", &NavMeshVolume::flags);
    t.method("setFlags", &NavMeshVolume::setFlags);
}

// Impl -------------------------------------------------------------------------------------------

dtPolyRef NavSystem::Impl::nearest(const Vec3& p, const Vec3& extents, Vec3& out) const {
    // There is no query before the first successful build and after clear().
    if (!query) return 0;
    const float c[3] = {p.x, p.y, p.z};
    const float e[3] = {extents.x, extents.y, extents.z};
    dtPolyRef ref = 0;
    float pt[3];
    // Detour reports success with a zero ref when the box holds no polygon, so both are tested.
    // The filter skips polygons whose flags are 0, so a point is not snapped onto a closed volume.
    if (dtStatusFailed(query->findNearestPoly(c, e, &filter, &ref, pt)) || !ref) return 0;
    out = fromDt(pt);
    return ref;
}

void NavSystem::Impl::fillParams(const NavMeshAgent& a, dtCrowdAgentParams& p) const {
    p = dtCrowdAgentParams{};
    // The constant comes first in each std::max here, which also turns a NaN field into the
    // constant, since a comparison with NaN is false.
    p.radius = std::max(0.05f, a.radius);
    p.height = std::max(0.1f, a.height);
    p.maxAcceleration = std::max(0.0f, a.acceleration);
    // Stopping is a speed limit of zero, not a dropped target: the agent keeps its place in the
    // crowd and its route, and walks on once the limit rises again.
    p.maxSpeed = a.isStopped() ? 0.0f : std::max(0.0f, a.speed);
    // Both ranges grow with the agent: a radius of 0.5 gives 6 m for neighbours and walls and 15 m
    // for path shortcuts.
    p.collisionQueryRange = p.radius * 12.0f;
    p.pathOptimizationRange = p.radius * 30.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    if (a.avoidance) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    // Profile 0 is the one build() tunes for cheap avoidance.
    p.obstacleAvoidanceType = 0;
    p.separationWeight = 2.0f;
    // This is the crowd's own filter 0, not Impl::filter. Both keep Detour's defaults, so agents
    // and path queries agree on which polygons are closed; a change to one needs the same change
    // to the other.
    p.queryFilterType = 0;
    p.userData = const_cast<NavMeshAgent*>(&a);
}

void NavSystem::Impl::place(NavMeshAgent& a) {
    // Does nothing without a crowd or when the agent is already in it, so addAgent can call this
    // before any mesh exists and build() places the agent later.
    if (!crowd || a.slot_.index >= 0) return;
    // The crowd works with the point on the ground, baseOffset below the object's origin.
    // beginFrame adds the offset back.
    const Vec3 at = a.transform().position() - Vec3(0, a.baseOffset, 0);
    Vec3 snapped(0);
    NavSystem& self = *Engine::current().findModule<NavSystem>();
    if (!nearest(at, self.placementExtents, snapped)) {
        if (!a.slot_.warnedOffMesh) {
            logWarning(
                "NavMeshAgent '{}' is not on the navmesh (at {:.2f}, {:.2f}, {:.2f}); it will not move",
                a.object().path(), at.x, at.y, at.z);
            // One warning until a placement succeeds, however many builds fail to place the agent
            // in between.
            a.slot_.warnedOffMesh = true;
        }
        return;
    }
    dtCrowdAgentParams p;
    fillParams(a, p);
    const float pos[3] = {snapped.x, snapped.y, snapped.z};
    const int idx = crowd->addAgent(pos, &p);
    // Detour answers -1 when all kMaxAgents slots are taken. The agent stays registered, so a
    // later build tries again.
    if (idx < 0) {
        logWarning("NavMeshAgent '{}': the crowd is full ({} agents)", a.object().path(), kMaxAgents);
        return;
    }
    a.slot_.index = idx;
    a.slot_.warnedOffMesh = false;
    // The object's own position, not the snapped one: beginFrame compares against this, and the
    // distance snapped would otherwise look like a move by game code and cause a warp.
    a.slot_.lastWritten = a.transform().position();
}

void NavSystem::Impl::unplace(NavMeshAgent& a) {
    if (crowd && a.slot_.index >= 0) crowd->removeAgent(a.slot_.index);
    a.slot_.index = -1;
}

// The footprint is the box's four horizontal corners in world space, so rotation about y is kept.
// For size (1.2, 2, 0.6) and center (0, 1, 0) on an object at the origin, the corners lie at x
// ±0.6 and z ±0.3, and the height runs from 0 to 2.
NavAreaBox NavSystem::Impl::areaBox(const NavMeshVolume& v) {
    const Transform& t = v.transform();
    const Vec3 h = v.size * 0.5f;
    const Vec3 corners[4] = {{-h.x, 0, -h.z}, {h.x, 0, -h.z}, {h.x, 0, h.z}, {-h.x, 0, h.z}};
    NavAreaBox b;
    for (int i = 0; i < 4; ++i) {
        const Vec3 w = t.transformPoint(v.center + corners[i]);
        b.footprint[i * 3] = w.x;
        b.footprint[i * 3 + 1] = w.y;
        b.footprint[i * 3 + 2] = w.z;
    }
    b.ymin = t.transformPoint(v.center - Vec3(0, h.y, 0)).y;
    b.ymax = t.transformPoint(v.center + Vec3(0, h.y, 0)).y;
    // A negative size or scale in y turns the range upside down.
    if (b.ymin > b.ymax) std::swap(b.ymin, b.ymax);
    // Recast keeps 0 for unwalkable ground and 63 for ordinary walkable ground, so a volume must
    // stay between them: 0 becomes 1 and 100 becomes 62.
    b.area = static_cast<unsigned char>(std::clamp(v.area, 1, 62));
    return b;
}

// Recovers which polygons belong to the volume, as the mesh itself only stores area numbers. A
// polygon counts when it has the volume's area and its centre lies in the box; the second test
// tells apart volumes that share an area number.
void NavSystem::Impl::findPolys(NavMeshVolume& v) const {
    v.polys_.clear();
    if (!mesh) return;
    const dtNavMesh& m = *mesh;
    const Transform& t = v.transform();
    const Vec3 h = v.size * 0.5f;
    // Taken from areaBox so that it is clamped just as it was for the bake; the raw field could
    // miss the polygons.
    const unsigned char area = areaBox(v).area;
    for (int ti = 0; ti < m.getMaxTiles(); ++ti) {
        const dtMeshTile* tile = m.getTile(ti);
        // Tile slots that are not in use have no header.
        if (!tile || !tile->header) continue;
        // A polygon's ref is the tile's base ref with the polygon index in its low bits, which is
        // why the two can be joined with an OR below.
        const dtPolyRef base = m.getPolyRefBase(tile);
        for (int pi = 0; pi < tile->header->polyCount; ++pi) {
            const dtPoly& poly = tile->polys[pi];
            if (poly.getType() != DT_POLYTYPE_GROUND || poly.getArea() != area || poly.vertCount == 0)
                continue;
            Vec3 c(0);
            for (int k = 0; k < poly.vertCount; ++k)
                c += fromDt(&tile->verts[poly.verts[k] * 3]);
            // The mean of the corners, taken into the object's space, where the box is
            // axis-aligned whatever the object's rotation and scale.
            const Vec3 local = t.inverseTransformPoint(c / float(poly.vertCount)) - v.center;
            // Vertical slack: the mesh floats a little above the floor it was baked from.
            if (std::fabs(local.x) <= h.x && std::fabs(local.z) <= h.z && std::fabs(local.y) <= h.y + 0.5f)
                v.polys_.push_back(base | dtPolyRef(pi));
        }
    }
}

void NavSystem::Impl::replanAgents() {
    for (NavMeshAgent* a : agents) {
        // One stopped at the end of a cut-off path may now get all the way.
        const NavMeshAgent::Slot& s = a->slot_;
        // Leaves out agents outside the crowd, those without a target and those that reached the
        // end of a full path.
        if (s.index < 0 || !s.hasTarget || (s.arrived && !s.partial)) continue;
        a->slot_.replan = true;
        a->setDestination(a->destination_);
    }
}

bool NavSystem::Impl::ensure() {
    if (mesh) return true;
    // buildTried keeps a failed bake from being repeated on each frame or query. It is cleared
    // when a first surface is added, when a scene finishes loading without a mesh and when a scene
    // unloads.
    if (buildTried || surfaces.empty()) return false;
    NavSystem* n = Engine::current().findModule<NavSystem>();
    return n && n->build(*surfaces.front()) == NavStatus::Ok;
}

// NavSystem ----------------------------------------------------------------------------------------

NavSystem::NavSystem() : impl_(std::make_unique<Impl>()) {}

// Agents may outlive the module. With their slots reset, a later removeAgent returns at once and
// the agent can register with a new module.
NavSystem::~NavSystem() {
    for (NavMeshAgent* a : impl_->agents) {
        a->slot_.index = -1;
        a->slot_.registered = false;
    }
}

const NavStats& NavSystem::stats() const {
    return impl_->stats;
}

bool NavSystem::hasMesh() {
    return impl_->ensure();
}

// The order matters: agents leave while the crowd is alive, and crowd and query go before the mesh
// they point to. buildTried is left alone, so after a plain clear() ensure() does not bake again
// by itself.
void NavSystem::clear() {
    Impl& n = *impl_;
    for (NavMeshVolume* v : n.volumes)
        v->polys_.clear();
    for (NavMeshAgent* a : n.agents)
        n.unplace(*a);
    n.crowd.reset();
    n.query.reset();
    n.mesh.reset();
    n.stats.polygons = 0;
}

NavStatus NavSystem::build(const NavMeshSurface& s) {
    Impl& n = *impl_;
    // The old mesh goes first, so a build that fails leaves no mesh at all rather than an outdated
    // one.
    clear();
    n.buildTried = true;
    const auto t0 = std::chrono::steady_clock::now();

    std::vector<float> verts;
    std::vector<int> tris;
    // Agents' own bodies are not walls of the house, even when they stand still at bake time.
    // (findModule: creating a module here could happen inside the engine's walk over its modules.)
    if (PhysicsWorld* pw = Engine::current().findModule<PhysicsWorld>())
        pw->collectStaticTriangles(s.layerMask, verts, tris, [](const Collider& c) {
            return !c.object().getComponentInParent<NavMeshAgent>();
        });
    // Also refuses zero and negative values, not just NaN and infinity.
    auto finite = [](float v, float fallback) { return std::isfinite(v) && v > 0 ? v : fallback; };
    NavBakeSettings bs;
    bs.radius = finite(s.agentRadius, 0.5f);
    bs.height = finite(s.agentHeight, 2.0f);
    // Zero is a valid climb, so this does not use the helper above: -1 becomes 0, and only NaN or
    // infinity falls back to 0.4.
    bs.climb = std::isfinite(s.agentMaxClimb) ? std::max(0.0f, s.agentMaxClimb) : 0.4f;
    bs.slope = std::clamp(std::isfinite(s.agentMaxSlope) ? s.agentMaxSlope : 45.0f, 0.0f, 89.0f);
    // The defaults chain: radius 0.5 gives cells about 0.167 wide and 0.083 high. The lower limits
    // keep a tiny setting from asking for a huge voxel grid.
    bs.cellSize = std::max(0.02f, s.cellSize > 0 && std::isfinite(s.cellSize) ? s.cellSize : bs.radius / 3);
    bs.cellHeight =
        std::max(0.01f, s.cellHeight > 0 && std::isfinite(s.cellHeight) ? s.cellHeight : bs.cellSize / 2);
    // Boxes shape the polygons, so they belong to the bake's input. The volumes' flags are not
    // part of a box, so opening or closing one needs no new bake.
    for (const NavMeshVolume* v : n.volumes)
        bs.areas.push_back(Impl::areaBox(*v));
    const uint64_t hash = navInputHash(verts, tris, bs);
    const std::string& dir = Application::dataDir();
    // The hash is written as 16 padded hex digits, so 0x2a ends in 2a after fourteen zeros.
    // Without a data folder the path is empty and the cache is off.
    const std::string path = dir.empty() ? std::string() : fmt::format("{}/navcache/{:016x}.bin", dir, hash);
    const bool cache = s.useCache && !path.empty();

    // Hands the baked bytes to a new mesh. DT_TILE_FREE_DATA makes the mesh free them, so the blob
    // lets go only after init succeeded: without the release they would be freed twice, and on
    // failure the blob still owns them.
    auto adopt = [&](NavMeshBlob& blob) {
        DtPtr<dtNavMesh> m(dtAllocNavMesh());
        if (!m) return false;
        const int size = blob.size();
        if (dtStatusFailed(m->init(blob.data(), size, DT_TILE_FREE_DATA))) return false;
        blob.release(); // the mesh owns it now
        n.mesh = std::move(m);
        return true;
    };

    NavMeshBlob blob;
    std::string error;
    bool loaded = false;
    if (cache && readNavCache(path, hash, blob, error)) {
        loaded = adopt(blob);
        if (!loaded) error = "Detour rejected its data";
    }
    // A cache read that fails with no error text leads to a bake without a warning.
    if (!loaded && !error.empty()) logWarning("Navmesh cache {} is unusable ({}); baking again", path, error);
    if (loaded) {
        ++n.stats.cacheLoads;
    } else {
        if (!bakeNavMesh(verts, tris, bs, blob, error)) {
            logError("Navmesh bake failed: {} ({} triangles)", error, tris.size() / 3);
            return NavStatus::Failed;
        }
        ++n.stats.bakes;
        // Written before adopt(), which empties the blob when it succeeds. A failed write only
        // costs the cache; the build goes on.
        if (cache) {
            std::string werr;
            if (writeNavCache(path, hash, blob, werr))
                ++n.stats.cacheWrites;
            else
                logWarning("Navmesh cache not written: {}", werr);
        }
        if (!adopt(blob)) {
            logError("Navmesh bake failed: Detour rejected the baked data");
            return NavStatus::Failed;
        }
    }

    n.query.reset(dtAllocNavMeshQuery());
    n.crowd.reset(dtAllocCrowd());
    // 4096 is the query's search node limit. The radius handed to the crowd is at least 2 and also
    // sets how far it searches for polygons: 0.5 gives 2, 0.8 gives 3.2.
    if (!n.query || dtStatusFailed(n.query->init(n.mesh.get(), 4096)) || !n.crowd ||
        !n.crowd->init(Impl::kMaxAgents, std::max(2.0f, bs.radius * 4), n.mesh.get())) {
        logError("Navmesh queries could not start (out of memory)");
        // ensure() looks only at the mesh, so a mesh without its query or crowd must not stay
        // behind.
        clear();
        return NavStatus::Failed;
    }
    // Cheap avoidance: agents in a house rarely meet, and it runs every frame for each of them.
    dtObstacleAvoidanceParams oa = *n.crowd->getObstacleAvoidanceParams(0);
    // Candidate velocities are sampled in 5 directions on 2 rings, in a single pass. The changed
    // copy is written back to profile 0, which fillParams picks for the agents.
    oa.velBias = 0.5f;
    oa.adaptiveDivs = 5;
    oa.adaptiveRings = 2;
    oa.adaptiveDepth = 1;
    n.crowd->setObstacleAvoidanceParams(0, &oa);

    const dtNavMesh& m = *n.mesh;
    n.stats.polygons = 0;
    for (int i = 0; i < m.getMaxTiles(); ++i)
        if (const dtMeshTile* t = m.getTile(i); t && t->header) n.stats.polygons += t->header->polyCount;
    n.stats.lastBuildMs =
        std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (loaded)
        logInfo("Navmesh loaded from cache ({} polygons, {:.1f} ms)", n.stats.polygons, n.stats.lastBuildMs);
    else
        logInfo("Navmesh baked ({} triangles, {} polygons, {:.1f} ms)", tris.size() / 3, n.stats.polygons,
                n.stats.lastBuildMs);
    // Volumes come before agents: placing goes through the filter, which must already see the
    // closed polygons. The refs are searched anew because those of an earlier mesh mean nothing
    // here.
    for (NavMeshVolume* v : n.volumes) {
        n.findPolys(*v);
        if (v->polys_.empty())
            logWarning("NavMeshVolume on '{}' holds no walkable ground of the navmesh", v->object().path());
        for (uint64_t ref : v->polys_)
            n.mesh->setPolyFlags(dtPolyRef(ref), static_cast<unsigned short>(v->flags));
    }
    for (NavMeshAgent* a : n.agents)
        n.place(*a);
    return NavStatus::Ok;
}

NavStatus NavSystem::calculatePath(const Vec3& from, const Vec3& to, Vec3* corners, int capacity,
                                   int& count) {
    // Set before any early return, so the count is valid on failure too; the vector overload
    // relies on it to come back empty.
    count = 0;
    Impl& n = *impl_;
    if (!n.ensure()) return NavStatus::NoMesh;
    if (!corners || capacity <= 0) return NavStatus::Failed;
    Vec3 a(0), b(0);
    // The start uses the tighter box meant for agents, the end the wider one for targets. By
    // default that is 1 m against 2 m sideways.
    const dtPolyRef sref = n.nearest(from, placementExtents, a);
    const dtPolyRef eref = n.nearest(to, targetExtents, b);
    if (!sref || !eref) return NavStatus::OffMesh;
    ++n.stats.pathQueries;
    dtPolyRef polys[Impl::kMaxPathPolys];
    int npolys = 0;
    const float sp[3] = {a.x, a.y, a.z};
    float ep[3] = {b.x, b.y, b.z};
    if (dtStatusFailed(
            n.query->findPath(sref, eref, sp, ep, &n.filter, polys, &npolys, Impl::kMaxPathPolys)) ||
        npolys == 0)
        return NavStatus::NoPath;
    // findPath also succeeds when it cannot reach the end, giving the way to the nearest polygon
    // it found. A route cut at kMaxPathPolys polygons shows up here as partial as well.
    const bool partial = polys[npolys - 1] != eref;
    // The end point moves onto the last polygon reached, since the straight path has to end inside
    // the corridor.
    if (partial) n.query->closestPointOnPoly(polys[npolys - 1], ep, ep, nullptr);
    constexpr int kMaxCorners = 64;
    float straight[kMaxCorners * 3];
    unsigned char flags[kMaxCorners];
    dtPolyRef refs[kMaxCorners];
    int ns = 0;
    // Bounded by the caller's buffer and the local arrays: a capacity of 10 stays 10, 200 becomes
    // 64.
    const int cap = std::min(capacity, kMaxCorners);
    if (dtStatusFailed(n.query->findStraightPath(sp, ep, polys, npolys, straight, flags, refs, &ns, cap, 0)))
        return NavStatus::Failed;
    for (int i = 0; i < ns; ++i)
        corners[i] = fromDt(straight + i * 3);
    count = ns;
    return partial ? NavStatus::PartialPath : NavStatus::Ok;
}

NavStatus NavSystem::calculatePath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners) {
    // Matches kMaxCorners in the overload below the resize, which then trims the vector to the
    // corners really written.
    corners.resize(64);
    int count = 0;
    const NavStatus s = calculatePath(from, to, corners.data(), int(corners.size()), count);
    corners.resize(size_t(count));
    return s;
}

bool NavSystem::samplePosition(const Vec3& p, float maxDistance, Vec3& out) {
    // Written as a negated comparison so that NaN is refused along with zero and negative
    // distances.
    if (!impl_->ensure() || !(maxDistance > 0)) return false;
    Vec3 q(0);
    // The search covers a box whose corners lie farther away than maxDistance, about 3.46 m for 2
    // m, so the length test trims it to a sphere. OUT is left untouched on failure.
    if (!impl_->nearest(p, Vec3(maxDistance), q) || glm::length(q - p) > maxDistance) return false;
    out = q;
    return true;
}

void NavSystem::addSurface(NavMeshSurface& s) {
    Impl& n = *impl_;
    if (std::find(n.surfaces.begin(), n.surfaces.end(), &s) != n.surfaces.end()) return;
    if (!n.surfaces.empty())
        logWarning("NavMeshSurface on '{}': a scene has one navmesh; the first surface is used",
                   s.object().path());
    // Later surfaces stay in the list behind the first and move up when it is removed. Only an
    // addition to an empty list allows a new bake attempt.
    n.surfaces.push_back(&s);
    if (n.surfaces.size() == 1) n.buildTried = false;
}

void NavSystem::removeSurface(NavMeshSurface& s) {
    // The mesh stays in use; it holds no link to the surface it was baked from.
    std::erase(impl_->surfaces, &s);
}

void NavSystem::addVolume(NavMeshVolume& v) {
    Impl& n = *impl_;
    if (std::find(n.volumes.begin(), n.volumes.end(), &v) == n.volumes.end()) n.volumes.push_back(&v);
}

void NavSystem::removeVolume(NavMeshVolume& v) {
    std::erase(impl_->volumes, &v);
    v.polys_.clear();
}

void NavSystem::applyVolume(NavMeshVolume& v) {
    Impl& n = *impl_;
    if (!n.mesh || v.polys_.empty()) return;
    for (uint64_t ref : v.polys_)
        n.mesh->setPolyFlags(dtPolyRef(ref), static_cast<unsigned short>(v.flags));
    // After the loop, so that the new searches see all of the volume's flags. Detour stores 16
    // bits of them: only the low half of the field counts.
    n.replanAgents();
}

void NavSystem::addAgent(NavMeshAgent& a) {
    Impl& n = *impl_;
    if (a.slot_.registered) return;
    a.slot_.registered = true;
    n.agents.push_back(&a);
    n.place(a); // waits for the mesh when there is none yet
}

void NavSystem::removeAgent(NavMeshAgent& a) {
    if (!a.slot_.registered) return;
    impl_->unplace(a);
    a.slot_.registered = false;
    std::erase(impl_->agents, &a);
}

void NavSystem::sceneLoaded(Scene&) {
    Impl& n = *impl_;
    // An attempt that failed while the scene was still loading does not count; a mesh that already
    // exists is kept.
    if (!n.mesh && !n.surfaces.empty()) n.buildTried = false;
    n.ensure();
}

void NavSystem::beforeSceneUnload(Scene&) {
    clear();
    // clear() does not reset this, and the next scene could not bake on demand while it is set.
    impl_->buildTried = false;
}

namespace {
// The walk left is never shorter than the straight line to the end of the corridor (or to the
// target, when the corners stop short of it): an agent farther than LIMIT from both has not
// arrived, and its corners need not be searched again.
bool mayHaveArrived(const dtCrowdAgent& ag, float limit) {
    // Spares most walking agents the costlier remainingDistance(). With a limit of 0.5, an agent 3
    // m from both points is ruled out here, while one at 0.52 passes and the exact distance
    // decides.
    const float bound = std::min(dtVdist(ag.npos, ag.corridor.getTarget()), dtVdist(ag.npos, ag.targetPos));
    // The margin covers rounding in the sum of the legs and an end corner clamped onto its polygon.
    return bound <= limit + 0.05f;
}
} // namespace

void NavSystem::beginFrame(float) {
    Impl& n = *impl_;
    if (!n.crowd) {
        // With no agents a frame does not set off a bake.
        if (n.agents.empty() || !n.ensure()) return;
    }
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow. With the default limit a 0.5 s hitch moves agents by 0.1 s.
    const float dt = std::clamp(Engine::current().clock().deltaTime, 0.0f, std::max(0.0f, maxCrowdDeltaTime));

    for (size_t i = 0; i < n.agents.size(); ++i) {
        NavMeshAgent& a = *n.agents[i];
        if (a.slot_.index < 0) continue;
        dtCrowdAgent* ag = n.crowd->getEditableAgent(a.slot_.index);
        if (!ag || !ag->active) continue;
        // Game code moved the object: that is a warp.
        if (a.updatePosition) {
            const Vec3 p = a.transform().position();
            // A millimetre of tolerance against the position this loop last wrote, so rounding is
            // not taken for a move.
            if (glm::length(p - a.slot_.lastWritten) > 1e-3f) {
                a.warp(p - Vec3(0, a.baseOffset, 0));
                continue;
            }
        }
        dtCrowdAgentParams p;
        n.fillParams(a, p);
        const dtCrowdAgentParams& q = ag->params;
        // Picks up fields changed by game code since the last frame. The ranges follow the radius
        // and the other settings are constant, so these five comparisons are enough.
        if (p.radius != q.radius || p.height != q.height || p.maxSpeed != q.maxSpeed ||
            p.maxAcceleration != q.maxAcceleration || p.updateFlags != q.updateFlags)
            n.crowd->updateAgentParameters(a.slot_.index, &p);
    }

    if (dt > 0) n.crowd->update(dt, nullptr);

    for (size_t i = 0; i < n.agents.size(); ++i) {
        NavMeshAgent& a = *n.agents[i];
        if (a.slot_.index < 0) continue;
        dtCrowdAgent* ag = n.crowd->getEditableAgent(a.slot_.index);
        if (!ag || !ag->active) continue;
        // Arrived: stand still within the stopping distance instead of creeping onto the target.
        if (a.slot_.hasTarget && ag->targetState == DT_CROWDAGENT_TARGET_VALID &&
            mayHaveArrived(*ag, std::max(a.stoppingDistance, 0.05f)) &&
            a.remainingDistance() <= std::max(a.stoppingDistance, 0.05f)) {
            // Clears the target state, so this block does not run again until a new target is
            // valid. The velocities are zeroed as well, or the agent would glide on while it slows
            // down.
            n.crowd->resetMoveTarget(a.slot_.index);
            dtVset(ag->vel, 0, 0, 0);
            dtVset(ag->dvel, 0, 0, 0);
            dtVset(ag->nvel, 0, 0, 0);
            a.slot_.arrived = true;
        }
        Transform& tr = a.transform();
        if (a.updatePosition) {
            tr.setPosition(fromDt(ag->npos) + Vec3(0, a.baseOffset, 0));
            // Read back from the transform rather than reusing the value passed in, so any
            // rounding in the setter does not look like a move next frame.
            a.slot_.lastWritten = tr.position();
        }
        const Vec3 v = fromDt(ag->vel);
        // Below 0.1 m/s (0.01 squared) the direction is too unsteady to turn towards.
        if (a.updateRotation && v.x * v.x + v.z * v.z > 0.01f && dt > 0) {
            // Yaw 0 faces +z, hence x before z: a velocity of (1, 0, 0) gives 90 degrees.
            const float want = glm::degrees(std::atan2(v.x, v.z));
            const float have = tr.eulerAngles().y;
            const float step = a.angularSpeed * dt;
            const float d = deltaAngle(have, want);
            // Turns at most one step and lands exactly on the wanted yaw at the end. At 120
            // degrees per second and 0.05 s the step is 6, so a turn from 0 to 90 starts with 6.
            const float yaw = std::fabs(d) <= step ? want : have + (d > 0 ? step : -step);
            // Sets yaw alone; any pitch or roll the object had is dropped.
            tr.setRotation(quatFromEuler({0, yaw, 0}));
        }
    }
}

NavSystem& navigation() {
    return Engine::current().module<NavSystem>();
}

} // namespace hb
