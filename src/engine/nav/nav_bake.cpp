/*
 * Turns a triangle soup into one tile of Detour navmesh data with Recast and keeps the result on
 * disk. bakeNavMesh runs a fixed pipeline: voxels, slope and clearance filters, erosion by the
 * agent's radius, marked areas, regions, contours, polygons, detail mesh, packing. The stages
 * build on earlier results, so their order matters. navInputHash ties a cache file to its inputs:
 * writeNavCache stores the hash, and readNavCache turns down a file whose hash differs. The data
 * travels in a NavMeshBlob, which owns it until release().
 */
#include "engine/nav/nav_bake.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <fmt/format.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

namespace hb {

namespace {

constexpr uint32_t kCacheMagic = 0x4d4e4248; // "HBNM"
// Goes into both the header and the input hash. Raise it when the fixed numbers in bakeNavMesh or
// the file layout change, since the hash covers neither and old caches would still match.
constexpr uint32_t kCacheVersion = 2;

// Written to disk byte for byte, 32 bytes in the machine's own byte order. pad names the gap
// before the 8-byte checksum, so no undefined bytes reach the file.
struct CacheHeader {
    uint32_t magic;
    uint32_t version;
    uint64_t hash;
    uint32_t size;
    uint32_t pad;
    uint64_t checksum;
};

// Passing the last result as h carries the hash on, so several buffers hash like one joined run of
// bytes; with n at 0, h comes back unchanged.
uint64_t fnv(const void* p, size_t n, uint64_t h = 1469598103934665603ull) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) {
        h ^= b[i];
        h *= 1099511628211ull;
    }
    return h;
}

// RAII over Recast's alloc/free pairs.
struct RcFree {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using RcPtr = std::unique_ptr<T, RcFree>;

} // namespace

NavMeshBlob::~NavMeshBlob() {
    reset();
}

// Takes ownership of d, which must come from dtAlloc and must not be the block already held, as
// that is freed first.
void NavMeshBlob::reset(unsigned char* d, int n) {
    if (data_) dtFree(data_);
    data_ = d;
    size_ = d ? n : 0;
}

unsigned char* NavMeshBlob::release() {
    unsigned char* d = data_;
    data_ = nullptr;
    size_ = 0;
    return d;
}

uint64_t navInputHash(const std::vector<float>& verts, const std::vector<int>& tris,
                      const NavBakeSettings& s) {
    uint64_t h = fnv(&kCacheVersion, sizeof kCacheVersion);
    const float settings[] = {s.radius, s.height, s.climb, s.slope, s.cellSize, s.cellHeight};
    h = fnv(settings, sizeof settings, h);
    h = fnv(verts.data(), verts.size() * sizeof(float), h);
    h = fnv(tris.data(), tris.size() * sizeof(int), h);
    for (const NavAreaBox& a : s.areas) {
        // Hashed field by field: the struct has padding after area, whose undefined bytes could
        // give equal inputs different hashes.
        h = fnv(a.footprint, sizeof a.footprint, h);
        const float range[] = {a.ymin, a.ymax, float(a.area)};
        h = fnv(range, sizeof range, h);
    }
    return h;
}

bool bakeNavMesh(const std::vector<float>& verts, const std::vector<int>& tris, const NavBakeSettings& s,
                 NavMeshBlob& out, std::string& error) {
    const int nverts = int(verts.size() / 3);
    const int ntris = int(tris.size() / 3);
    if (nverts < 3 || ntris < 1) {
        error = "no static geometry to walk on";
        return false;
    }
    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.slope;
    // Sizes in cells round towards caution. With the defaults, height 2 / 0.0833 = 24.01 becomes
    // 25, climb 0.4 / 0.0833 = 4.8 becomes 4, and radius 0.5 / 0.1667 = 2.999 becomes 3.
    cfg.walkableHeight = int(std::ceil(s.height / cfg.ch));
    cfg.walkableClimb = int(std::floor(s.climb / cfg.ch));
    cfg.walkableRadius = int(std::ceil(s.radius / cfg.cs));
    cfg.maxEdgeLen = int(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Counted in cells: at the default cell size, isolated regions under 64 cells (about 1.8 m²)
    // are dropped, and those under 400 (about 11 m²) are merged into a neighbour where possible.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.detailSampleDist = cfg.cs * 6;
    cfg.detailSampleMaxError = cfg.ch;
    rcCalcBounds(verts.data(), nverts, cfg.bmin, cfg.bmax);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    // Only the product is limited, so 10000 x 1600 cells still passes. Widening to 64 bits first
    // keeps the multiplication from overflowing int.
    if (cfg.width <= 0 || cfg.height <= 0 || int64_t(cfg.width) * cfg.height > 4000 * 4000) {
        error = fmt::format("navmesh grid of {} x {} cells is out of range", cfg.width, cfg.height);
        return false;
    }

    rcContext ctx(false);
    RcPtr<rcHeightfield> solid(rcAllocHeightfield());
    if (!solid ||
        !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        error = "out of memory for the heightfield";
        return false;
    }
    std::vector<unsigned char> areas(size_t(ntris), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nverts, tris.data(), ntris,
                            areas.data());
    if (!rcRasterizeTriangles(&ctx, verts.data(), nverts, tris.data(), areas.data(), ntris, *solid,
                              cfg.walkableClimb)) {
        error = "rasterizing the triangles failed";
        return false;
    }
    // This filter can make spans walkable while the two after it only take that away, so run later
    // it could undo their work.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    RcPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
        error = "building the compact heightfield failed";
        return false;
    }
    solid.reset();
    // Shrinks the walkable area by the agent's radius, so that its centre can go right up to a
    // polygon's edge. Cells removed here stay removed, since marking an area skips unwalkable
    // ones.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) {
        error = "building the regions failed";
        return false;
    }
    // Marked areas are kept apart from their neighbours by the region pass, so each one ends up
    // as polygons of its own whose flags can change at run time.
    for (const NavAreaBox& a : s.areas)
        rcMarkConvexPolyArea(&ctx, a.footprint, 4, a.ymin, a.ymax, a.area, *chf);
    if (!rcBuildDistanceField(&ctx, *chf) ||
        !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
        error = "building the regions failed";
        return false;
    }
    RcPtr<rcContourSet> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) {
        error = "building the contours failed";
        return false;
    }
    RcPtr<rcPolyMesh> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) {
        error = "building the polygons failed";
        return false;
    }
    RcPtr<rcPolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh ||
        !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh)) {
        error = "building the detail mesh failed";
        return false;
    }
    if (pmesh->npolys == 0) {
        error = "nothing is walkable for an agent of this size";
        return false;
    }
    if (pmesh->nverts >= 0xffff) {
        error = "the navmesh has too many vertices for one tile";
        return false;
    }
    // A standard Detour filter needs a shared flag bit to let a polygon through, so one left at 0
    // cannot be walked.
    for (int i = 0; i < pmesh->npolys; ++i)
        pmesh->flags[i] = pmesh->areas[i] != RC_NULL_AREA ? 1 : 0;

    dtNavMeshCreateParams p{};
    p.verts = pmesh->verts;
    p.vertCount = pmesh->nverts;
    p.polys = pmesh->polys;
    p.polyAreas = pmesh->areas;
    p.polyFlags = pmesh->flags;
    p.polyCount = pmesh->npolys;
    p.nvp = pmesh->nvp;
    p.detailMeshes = dmesh->meshes;
    p.detailVerts = dmesh->verts;
    p.detailVertsCount = dmesh->nverts;
    p.detailTris = dmesh->tris;
    p.detailTriCount = dmesh->ntris;
    p.walkableHeight = s.height;
    p.walkableRadius = s.radius;
    p.walkableClimb = s.climb;
    rcVcopy(p.bmin, pmesh->bmin);
    rcVcopy(p.bmax, pmesh->bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&p, &data, &size)) {
        error = "packing the navmesh failed";
        return false;
    }
    out.reset(data, size);
    return true;
}

bool readNavCache(const std::string& path, uint64_t hash, NavMeshBlob& out, std::string& error) {
    error.clear();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return false;
    std::ifstream f(path, std::ios::binary);
    CacheHeader h{};
    if (!f || !f.read(reinterpret_cast<char*>(&h), sizeof h)) {
        error = "cannot read its header";
        return false;
    }
    if (h.magic != kCacheMagic || h.version != kCacheVersion) {
        error = "not a navmesh cache of this version";
        return false;
    }
    if (h.hash != hash) {
        error = "it belongs to other inputs";
        return false;
    }
    const auto fileSize = std::filesystem::file_size(path, ec);
    // Checked before allocating: a size of 1000 needs a file of exactly 1032 bytes, and the 64 MiB
    // cap keeps the int conversion below in range.
    if (ec || h.size == 0 || h.size > (64u << 20) || fileSize != sizeof h + h.size) {
        error = "its size does not match its header";
        return false;
    }
    auto* data = static_cast<unsigned char*>(dtAlloc(h.size, DT_ALLOC_PERM));
    if (!data) {
        error = "out of memory";
        return false;
    }
    // The blob owns the buffer before the read, so a failed read or checksum frees it through
    // reset(); whatever out held before is gone either way.
    out.reset(data, int(h.size));
    if (!f.read(reinterpret_cast<char*>(data), h.size) || fnv(data, h.size) != h.checksum) {
        out.reset();
        error = "its data is damaged";
        return false;
    }
    return true;
}

bool writeNavCache(const std::string& path, uint64_t hash, const NavMeshBlob& blob, std::string& error) {
    std::error_code ec;
    const std::filesystem::path target(path);
    std::filesystem::create_directories(target.parent_path(), ec);
    if (ec) {
        error = fmt::format("cannot create {}: {}", target.parent_path().string(), ec.message());
        return false;
    }
    // Sits next to the target, so the rename stays within one directory and need not copy across
    // filesystems.
    const std::string tmp = path + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        CacheHeader h{kCacheMagic, kCacheVersion,
                      hash,        uint32_t(blob.size()),
                      0,           fnv(blob.data(), size_t(blob.size()))};
        f.write(reinterpret_cast<const char*>(&h), sizeof h);
        f.write(reinterpret_cast<const char*>(blob.data()), blob.size());
        // Pushes buffered bytes out now, so a failed write shows in the stream's state before the
        // rename.
        f.flush();
        if (!f) {
            error = fmt::format("cannot write {}", tmp);
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    // A reader never sees half a file: the new one replaces the old in one step.
    std::filesystem::rename(tmp, target, ec);
    if (ec) {
        error = fmt::format("cannot move {} into place: {}", tmp, ec.message());
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

} // namespace hb
