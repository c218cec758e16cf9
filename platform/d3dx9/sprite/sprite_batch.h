// The sprites queued between Begin and Flush: each placed when it is drawn
// (its corners in screen or object space), sorted as Begin's flags ask, and
// written as triangle-list vertices, one run per texture.
#pragma once

#include <d3dx9.h>

#include <vector>

namespace prism::d3dx9 {

struct QueuedSprite {
  IDirect3DTexture9* texture;
  D3DXVECTOR3 corners[4];  // top-left, top-right, bottom-right, bottom-left
  float u0, v0, u1, v1;
  D3DCOLOR color;
  float depth;  // larger is farther
};

// A run of sprites sharing a texture: vertices [6 * first, 6 * (first + count)).
struct SpriteRun {
  IDirect3DTexture9* texture;
  UINT first, count;
};

// Orders the sprites by the sort flags of Begin (depth first, then texture;
// drawing order otherwise kept) and splits them into runs of one texture.
std::vector<SpriteRun> SortSprites(std::vector<QueuedSprite>& sprites, DWORD flags);

// Screen-space vertices (D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1), moved
// half a pixel up and left so that texel centres land on pixel centres.
struct ScreenSpriteVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};
constexpr DWORD kScreenSpriteFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Object-space vertices (D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1).
struct ObjectSpriteVertex {
  float x, y, z;
  D3DCOLOR color;
  float u, v;
};
constexpr DWORD kObjectSpriteFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Six vertices per sprite (two triangles) into out, in the sprites' order.
void WriteScreenVertices(const std::vector<QueuedSprite>& sprites, ScreenSpriteVertex* out);
void WriteObjectVertices(const std::vector<QueuedSprite>& sprites, ObjectSpriteVertex* out);

}  // namespace prism::d3dx9
