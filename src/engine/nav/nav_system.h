// nav/nav_system: the navigation module — a navmesh baked with Recast from the scene's static
// colliders, path queries on it with Detour, and the DetourCrowd that moves NavMeshAgents.
//
//   NavSystem& nav = engine().module<NavSystem>();
//   std::vector<Vec3> corners;
//   if (nav.calculatePath(from, to, corners) == NavStatus::Ok) ...
//
// The mesh: a scene holds one NavMeshSurface (agent size and slope come from its fields). When
// the scene has loaded, or on the first query or agent, the surface gathers the enabled static
// colliders (no body, no controller, not triggers, not on an agent) on its layers and bakes them.
// Doors and other colliders that move carry a kinematic Rigidbody (or sit on a layer left out of
// layerMask); a NavMeshVolume gives a doorway polygons of its own that open and close. The bake is
// cached in Application::dataDir() + "/navcache/<hash>.bin", keyed by a hash of the triangles
// and the settings, so loading the same scene again reads the file instead of baking
// (stats().bakes and stats().cacheLoads count both; each logs a line). An unreadable cache file
// is rebaked and rewritten.
//
// Agents move once per frame, before the physics steps and the behaviours' update, with the
// frame's scaled time clamped to maxCrowdDeltaTime so a long hitch does not scatter them.
//
// Depends on physics (static geometry), scene, app (data folder), Recast/Detour (in the .cpp).
#pragma once

#include "engine/scene/behaviour.h"
#include "engine/scene/math.h"
#include "engine/scene/module.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hb {

class NavMeshAgent;

enum class NavStatus {
    Ok,          // done; for paths: reaches the target
    PartialPath, // a path, but it ends at the reachable point nearest the target
    NoMesh,      // no navmesh built
    OffMesh,     // the start (or target) is not near the mesh
    NoPath,      // nothing connects them
    Failed,      // bad input or a library failure (logged)
};
const char* navStatusName(NavStatus s);

// The navmesh settings of a scene. One per scene; it bakes when the scene has loaded.
// Content: {"type": "NavMeshSurface", "agentRadius": 0.5, "agentHeight": 2, "agentMaxClimb": 0.4,
//           "agentMaxSlope": 45, "cellSize": 0, "cellHeight": 0, "layerMask": 4294967295, "useCache": true}
class NavMeshSurface : public Behaviour {
public:
    float agentRadius = 0.5f;         // metres kept from walls
    float agentHeight = 2.0f;         // metres of headroom needed
    float agentMaxClimb = 0.4f;       // highest ledge stepped onto, metres
    float agentMaxSlope = 45.0f;      // steepest walkable slope, degrees
    float cellSize = 0;               // voxel width, metres; 0 = agentRadius / 3
    float cellHeight = 0;             // voxel height, metres; 0 = cellSize / 2
    uint32_t layerMask = 0xffffffffu; // layers whose static colliders make the floor and walls
    bool useCache = true;             // read and write the on-disk bake cache

    // Bakes (or loads the cached bake) now. Agents already placed are placed again.
    NavStatus build();

    void onEnable() override;
    void onDisable() override;
};

// A box of the navmesh whose polygons can be opened and closed at run time: the bake gives the
// walkable ground inside it polygons of its own (Recast area AREA, 1..62), and FLAGS are the
// Detour flags those polygons carry. Paths and agents cross polygons with a flag of the query
// filter (every bit but 0): flags 0 close them, 1 opens them. A volume enabled after the bake
// takes effect at the next one; setFlags works at any time (kept until the mesh exists).
// The box is CENTER/SIZE in the object's space (position, rotation about y and scale).
// Content: {"type": "NavMeshVolume", "center": [0, 1, 0], "size": [1.2, 2, 0.6], "area": 1, "flags": 1}
class NavMeshVolume : public Behaviour {
public:
    Vec3 center{0};
    Vec3 size{1};
    int32_t area = 1;
    int32_t flags = 1;

    // Sets FLAGS on the volume's polygons now (and on every later bake). Agents heading somewhere
    // find their way again, so a door that opens is used at once.
    void setFlags(int32_t f);
    // Polygons the last bake gave this volume (0 before one, or when the box holds no ground).
    int polygonCount() const;

    void onEnable() override;
    void onDisable() override;

    std::vector<uint64_t> polys_; // Detour refs of its polygons, from the last bake
};

struct NavStats {
    int bakes = 0;      // Recast runs
    int cacheLoads = 0; // bakes skipped thanks to the cache
    int cacheWrites = 0;
    float lastBuildMs = 0;
    int polygons = 0; // of the current mesh
    int64_t pathQueries = 0;
};

// Crowd agent settings as NavMeshAgent hands them over.
struct NavAgentParams {
    float radius = 0.5f, height = 2.0f, speed = 3.5f, acceleration = 8.0f;
    bool avoidance = true;
};

class NavSystem final : public Module {
public:
    NavSystem();
    ~NavSystem() override;
    NavSystem(const NavSystem&) = delete;
    NavSystem& operator=(const NavSystem&) = delete;

    // Longest frame time handed to the crowd, seconds.
    float maxCrowdDeltaTime = 0.1f;
    // How far (half box, metres) a target may be from the mesh and still be snapped onto it.
    Vec3 targetExtents{2.0f, 4.0f, 2.0f};
    // How far an agent may stand from the mesh and still be placed on it.
    Vec3 placementExtents{1.0f, 1.5f, 1.0f};

    // True once a mesh is built (baking the surface of the scene first if it has not been).
    bool hasMesh();
    // Builds the mesh from SURFACE's settings and the world's static colliders now.
    NavStatus build(const NavMeshSurface& surface);
    // Drops the mesh and the crowd (agents report off-mesh until the next build).
    void clear();

    // Corners of the shortest path FROM → TO on the mesh (both snapped onto it first), written
    // to CORNERS (cleared first; starts at the snapped FROM, ends at the snapped target).
    NavStatus calculatePath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners);
    // The same into a caller buffer: at most CAPACITY corners, their number in COUNT. No allocation.
    NavStatus calculatePath(const Vec3& from, const Vec3& to, Vec3* corners, int capacity, int& count);
    // Nearest point of the mesh within MAXDISTANCE of P (horizontally and vertically).
    bool samplePosition(const Vec3& p, float maxDistance, Vec3& out);

    const NavStats& stats() const;

    // Module hooks.
    int order() const override { return -50; }
    void beginFrame(float unscaledDt) override;
    void sceneLoaded(Scene&) override;
    void beforeSceneUnload(Scene&) override;

    // Agents and surfaces (their own hooks call these).
    void addAgent(NavMeshAgent& a);
    void removeAgent(NavMeshAgent& a);
    void addSurface(NavMeshSurface& s);
    void removeSurface(NavMeshSurface& s);
    void addVolume(NavMeshVolume& v);
    void removeVolume(NavMeshVolume& v);
    // Writes V's flags onto its polygons and sends agents on a fresh path.
    void applyVolume(NavMeshVolume& v);

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

// The current engine's navigation module (created on first use).
NavSystem& navigation();

} // namespace hb
