// draw_cost: the draw-cost scene (draw_cost_scene.h) drawn through the layer,
// as a Direct3D 9 program of the era would: `ff` with the fixed-function
// pipeline (SetTransform of the world matrix per cube), `effect` with an
// effect (SetMatrix of the world-view-projection matrix and CommitChanges per
// cube). Usage: draw_cost ff|effect DRAWS FRAMES, headless by default
// (PRISM_PLATFORM). Prints its times per frame (draw_cost_scene.h); writes
// the last frame with DRAW_COST_CAPTURE.
#include <d3d9.h>
#include <d3dx9.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "draw_cost_scene.h"
#include "headless_device.h"

namespace {

using namespace draw_cost;

const char kEffect[] = R"(
float4x4 mWVP;
texture Tex;
sampler Samp = sampler_state { Texture = <Tex>; MinFilter = Point; MagFilter = Point; MipFilter = None; };
struct VS_OUTPUT { float4 Pos : POSITION; float2 Tex : TEXCOORD0; };
VS_OUTPUT VS(float3 Pos : POSITION, float2 Tex : TEXCOORD0) {
  VS_OUTPUT Out;
  Out.Pos = mul(float4(Pos, 1), mWVP);
  Out.Tex = Tex;
  return Out;
}
float4 PS(float2 Tex : TEXCOORD0) : COLOR { return tex2D(Samp, Tex); }
technique T { pass P { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(); } }
)";

D3DMATRIX ToD3D(const Mat4& m) {
  D3DMATRIX d;
  std::memcpy(&d, &m, sizeof d);
  return d;
}

struct Scene {
  IDirect3DDevice9* device = nullptr;
  IDirect3DVertexBuffer9* vertices = nullptr;
  IDirect3DIndexBuffer9* indices = nullptr;
  IDirect3DTexture9* textures[kTextureCount] = {};
  ID3DXEffect* effect = nullptr;
  D3DXHANDLE texture = nullptr, wvp = nullptr;

  bool Init(IDirect3DDevice9* d, bool withEffect) {
    device = d;
    std::vector<Vertex> v;
    std::vector<uint16_t> i;
    Cube(v, i);
    void* bytes = nullptr;
    if (FAILED(device->CreateVertexBuffer(UINT(v.size() * sizeof(Vertex)), D3DUSAGE_WRITEONLY, D3DFVF_XYZ | D3DFVF_TEX1,
                                          D3DPOOL_MANAGED, &vertices, nullptr)) ||
        FAILED(vertices->Lock(0, 0, &bytes, 0)))
      return false;
    std::memcpy(bytes, v.data(), v.size() * sizeof(Vertex));
    vertices->Unlock();
    if (FAILED(device->CreateIndexBuffer(UINT(i.size() * 2), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                                         &indices, nullptr)) ||
        FAILED(indices->Lock(0, 0, &bytes, 0)))
      return false;
    std::memcpy(bytes, i.data(), i.size() * 2);
    indices->Unlock();
    for (int t = 0; t < kTextureCount; ++t) {
      D3DLOCKED_RECT rect{};
      if (FAILED(device->CreateTexture(kTextureSize, kTextureSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &textures[t],
                                       nullptr)) ||
          FAILED(textures[t]->LockRect(0, &rect, nullptr, 0)))
        return false;
      for (int y = 0; y < kTextureSize; ++y)
        for (int x = 0; x < kTextureSize; ++x)
          static_cast<uint32_t*>(rect.pBits)[y * rect.Pitch / 4 + x] = Texel(t, x, y);
      textures[t]->UnlockRect(0);
    }
    if (withEffect) {
      ID3DXBuffer* errors = nullptr;
      if (FAILED(D3DXCreateEffect(device, kEffect, sizeof kEffect - 1, nullptr, nullptr, 0, nullptr, &effect, &errors))) {
        if (errors) fprintf(stderr, "%s", static_cast<const char*>(errors->GetBufferPointer()));
        return false;
      }
      texture = effect->GetParameterByName(nullptr, "Tex");
      wvp = effect->GetParameterByName(nullptr, "mWVP");
    }
    device->SetStreamSource(0, vertices, 0, sizeof(Vertex));
    device->SetIndices(indices);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    const D3DMATRIX identity = ToD3D(Identity()), viewProjection = ToD3D(ViewProjection());
    device->SetTransform(D3DTS_VIEW, &identity);
    device->SetTransform(D3DTS_PROJECTION, &viewProjection);
    return true;
  }

  void Release() {
    if (effect) effect->Release();
    for (IDirect3DTexture9* t : textures)
      if (t) t->Release();
    if (indices) indices->Release();
    if (vertices) vertices->Release();
  }

  // Every 10th cube: the next texture, and blending on or off.
  void Switch(int i) {
    const int k = i / kSwitchEvery;
    if (effect)
      effect->SetTexture(texture, textures[k % kTextureCount]);
    else
      device->SetTexture(0, textures[k % kTextureCount]);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, k % 2 ? TRUE : FALSE);
  }

  void DrawFixedFunction(const std::vector<D3DMATRIX>& worlds) {
    for (int i = 0; i < static_cast<int>(worlds.size()); ++i) {
      if (i % kSwitchEvery == 0) Switch(i);
      device->SetTransform(D3DTS_WORLD, &worlds[i]);
      device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, kCubeVertices, 0, kCubeTriangles);
    }
  }

  void DrawEffect(const std::vector<Mat4>& worlds) {
    const Mat4 viewProjection = ViewProjection();
    UINT passes = 0;
    effect->Begin(&passes, 0);
    effect->BeginPass(0);
    for (int i = 0; i < static_cast<int>(worlds.size()); ++i) {
      if (i % kSwitchEvery == 0) Switch(i);
      const Mat4 m = Product(worlds[i], viewProjection);
      effect->SetMatrix(wvp, reinterpret_cast<const D3DXMATRIX*>(&m));
      effect->CommitChanges();
      device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, kCubeVertices, 0, kCubeTriangles);
    }
    effect->EndPass();
    effect->End();
  }
};

bool ReadFrame(IDirect3DDevice9* device, std::vector<uint8_t>& rgba) {
  IDirect3DSurface9 *back = nullptr, *copy = nullptr;
  bool ok = SUCCEEDED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)) &&
            SUCCEEDED(device->CreateOffscreenPlainSurface(kSize, kSize, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy,
                                                          nullptr)) &&
            SUCCEEDED(device->GetRenderTargetData(back, copy));
  D3DLOCKED_RECT rect{};
  if (ok && SUCCEEDED(copy->LockRect(&rect, nullptr, D3DLOCK_READONLY))) {
    rgba.resize(size_t(kSize) * kSize * 4);
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        const uint32_t p = static_cast<const uint32_t*>(rect.pBits)[y * rect.Pitch / 4 + x];
        uint8_t* out = &rgba[(size_t(y) * kSize + x) * 4];
        out[0] = uint8_t(p >> 16), out[1] = uint8_t(p >> 8), out[2] = uint8_t(p), out[3] = 0xFF;
      }
    copy->UnlockRect();
  } else {
    ok = false;
  }
  if (copy) copy->Release();
  if (back) back->Release();
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  int draws = 0, frames = 0;
  const bool effect = argc > 1 && strcmp(argv[1], "effect") == 0;
  if (argc != 4 || (!effect && strcmp(argv[1], "ff") != 0) || !ParseCounts(argv[2], argv[3], draws, frames)) {
    fprintf(stderr, "usage: draw_cost ff|effect DRAWS FRAMES\n");
    return 2;
  }
  if (!getenv("PRISM_PLATFORM")) setenv("PRISM_PLATFORM", "headless", 1);
  BenchDevice bench;
  Scene scene;
  if (!CreateBenchDevice(bench, kSize, kSize, false) || !scene.Init(bench.device, effect)) {
    fprintf(stderr, "draw_cost: set-up failed\n");
    return 1;
  }
  std::vector<Mat4> worlds(draws);
  std::vector<D3DMATRIX> d3dWorlds(draws);
  for (int i = 0; i < draws; ++i) d3dWorlds[i] = ToD3D(worlds[i] = World(i, draws));
  IDirect3DDevice9* device = bench.device;
  Timer timer;
  std::vector<uint8_t> rgba;
  bool captured = !getenv("DRAW_COST_CAPTURE");
  for (int frame = 0; frame < frames; ++frame) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF203040, 1.0f, 0);
    device->BeginScene();
    if (effect)
      scene.DrawEffect(worlds);
    else
      scene.DrawFixedFunction(d3dWorlds);
    device->EndScene();
    // The back buffer is undefined after a DISCARD Present: read it before.
    if (frame == frames - 1 && !captured) captured = ReadFrame(device, rgba) && WriteCapture(rgba);
    device->Present(nullptr, nullptr, nullptr, nullptr);
    timer.FrameDone(frame);
  }
  timer.Print(effect ? "effect" : "ff", draws, frames);
  scene.Release();
  ReleaseBenchDevice(bench);
  return captured ? 0 : 1;
}
