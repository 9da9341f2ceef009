// nav/nav_bake: Recast bake of a triangle soup into Detour navmesh data, and the on-disk cache of
// that data. Private to the nav module. Depends on Recast and Detour.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hb {

// A box of the scene whose walkable cells bake as their own polygons with area id AREA: the
// footprint's four corners (x, y, z each, in order around it) between YMIN and YMAX.
struct NavAreaBox {
    float footprint[12] = {};
    float ymin = 0, ymax = 0;
    unsigned char area = 1;
};

struct NavBakeSettings {
    float radius = 0.5f, height = 2.0f, climb = 0.4f, slope = 45.0f; // agent, metres / degrees
    float cellSize = 0.1667f, cellHeight = 0.0833f;                  // voxels, metres
    std::vector<NavAreaBox> areas;                                   // marked after the erosion
};

// Detour tile data from dtAlloc; freed with dtFree unless released to a dtNavMesh.
class NavMeshBlob {
public:
    NavMeshBlob() = default;
    ~NavMeshBlob();
    NavMeshBlob(const NavMeshBlob&) = delete;
    NavMeshBlob& operator=(const NavMeshBlob&) = delete;
    unsigned char* data() const { return data_; }
    int size() const { return size_; }
    void reset(unsigned char* d = nullptr, int n = 0);
    unsigned char* release();

private:
    unsigned char* data_ = nullptr;
    int size_ = 0;
};

// Hash of everything the bake reads, so an unchanged scene finds its cached bake.
uint64_t navInputHash(const std::vector<float>& verts, const std::vector<int>& tris,
                      const NavBakeSettings& s);

// Bakes VERTS / TRIS (world metres, counter-clockwise outward) into OUT. False with ERROR when
// there is nothing walkable or Recast fails.
bool bakeNavMesh(const std::vector<float>& verts, const std::vector<int>& tris, const NavBakeSettings& s,
                 NavMeshBlob& out, std::string& error);

// Cache files: a small header (magic, version, input hash, size, data checksum), then the data.
// False with ERROR (empty when the file does not exist) when it cannot be used.
bool readNavCache(const std::string& path, uint64_t hash, NavMeshBlob& out, std::string& error);
bool writeNavCache(const std::string& path, uint64_t hash, const NavMeshBlob& blob, std::string& error);

} // namespace hb
