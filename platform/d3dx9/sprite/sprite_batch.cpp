// Sorting and vertex writing of queued sprites.
#include "sprite_batch.h"

#include <algorithm>

namespace prism::d3dx9 {

std::vector<SpriteRun> SortSprites(std::vector<QueuedSprite>& sprites, DWORD flags) {
  const bool byTexture = (flags & D3DXSPRITE_SORT_TEXTURE) != 0;
  const bool frontToBack = (flags & D3DXSPRITE_SORT_DEPTH_FRONTTOBACK) != 0;
  const bool backToFront = !frontToBack && (flags & D3DXSPRITE_SORT_DEPTH_BACKTOFRONT) != 0;
  if (byTexture || frontToBack || backToFront) {
    std::stable_sort(sprites.begin(), sprites.end(), [&](const QueuedSprite& a, const QueuedSprite& b) {
      if (frontToBack && a.depth != b.depth) return a.depth < b.depth;
      if (backToFront && a.depth != b.depth) return a.depth > b.depth;
      return byTexture && std::less<IDirect3DTexture9*>()(a.texture, b.texture);
    });
  }
  std::vector<SpriteRun> runs;
  for (UINT i = 0; i < sprites.size(); ++i) {
    if (runs.empty() || runs.back().texture != sprites[i].texture)
      runs.push_back(SpriteRun{sprites[i].texture, i, 0});
    ++runs.back().count;
  }
  return runs;
}

namespace {

// The corner and texture coordinates of the six vertices of a sprite.
constexpr int kCorner[6] = {0, 1, 2, 0, 2, 3};

template <class Vertex, class Place>
void WriteVertices(const std::vector<QueuedSprite>& sprites, Vertex* out, Place place) {
  for (const QueuedSprite& s : sprites) {
    const float us[4] = {s.u0, s.u1, s.u1, s.u0}, vs[4] = {s.v0, s.v0, s.v1, s.v1};
    for (int k : kCorner) {
      place(*out, s.corners[k]);
      out->color = s.color;
      out->u = us[k];
      out->v = vs[k];
      ++out;
    }
  }
}

}  // namespace

void WriteScreenVertices(const std::vector<QueuedSprite>& sprites, ScreenSpriteVertex* out) {
  WriteVertices(sprites, out, [](ScreenSpriteVertex& v, const D3DXVECTOR3& p) {
    v.x = p.x - 0.5f;
    v.y = p.y - 0.5f;
    v.z = p.z;
    v.rhw = 1.0f;
  });
}

void WriteObjectVertices(const std::vector<QueuedSprite>& sprites, ObjectSpriteVertex* out) {
  WriteVertices(sprites, out, [](ObjectSpriteVertex& v, const D3DXVECTOR3& p) {
    v.x = p.x;
    v.y = p.y;
    v.z = p.z;
  });
}

}  // namespace prism::d3dx9
