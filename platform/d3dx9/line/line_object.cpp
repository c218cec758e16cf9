// ID3DXLine: polylines cut into the dashes of their pattern, each dash a quad
// of the line's width (or a device line at width 1), drawn from memory with
// the device state kept through a state block.
#include <d3dx9.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "d3d9/com_object.h"

namespace prism::d3dx9 {
namespace {

using d3d9::ComPtr;

struct LineVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
};
constexpr DWORD kLineFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

// Screen points of a polyline with their depth.
struct ScreenPoint {
  float x, y, z;
};

class Line final : public d3d9::DeviceChild<ID3DXLine> {
 public:
  explicit Line(IDirect3DDevice9* device) : DeviceChild(device) {}

  STDMETHODIMP GetDevice(LPDIRECT3DDEVICE9* ppDevice) override { return GetDeviceRef(ppDevice); }

  STDMETHODIMP Begin() override {
    if (m_begun) return D3DERR_INVALIDCALL;
    IDirect3DDevice9* device = Device();
    if (!m_saved) {
      HRESULT hr = device->CreateStateBlock(D3DSBT_ALL, m_saved.ReleaseAndGetAddressOf());
      if (FAILED(hr)) return hr;
    }
    m_saved->Capture();
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    device->SetRenderState(D3DRS_ANTIALIASEDLINEENABLE, m_antialias);
    device->SetTexture(0, nullptr);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    device->SetFVF(kLineFvf);
    m_begun = true;
    return D3D_OK;
  }

  STDMETHODIMP End() override {
    if (!m_begun) return D3DERR_INVALIDCALL;
    m_saved->Apply();
    m_begun = false;
    return D3D_OK;
  }

  STDMETHODIMP Draw(const D3DXVECTOR2* pVertexList, DWORD dwVertexListCount, D3DCOLOR Color) override {
    if (!pVertexList || dwVertexListCount < 2) return D3DERR_INVALIDCALL;
    std::vector<ScreenPoint> points(dwVertexListCount);
    for (DWORD i = 0; i < dwVertexListCount; ++i) points[i] = {pVertexList[i].x, pVertexList[i].y, 0.0f};
    return DrawPoints(points, Color);
  }

  STDMETHODIMP DrawTransform(const D3DXVECTOR3* pVertexList, DWORD dwVertexListCount, const D3DXMATRIX* pTransform,
                             D3DCOLOR Color) override {
    if (!pVertexList || !pTransform || dwVertexListCount < 2) return D3DERR_INVALIDCALL;
    D3DVIEWPORT9 viewport{};
    HRESULT hr = Device()->GetViewport(&viewport);
    if (FAILED(hr)) return hr;
    std::vector<ScreenPoint> points(dwVertexListCount);
    for (DWORD i = 0; i < dwVertexListCount; ++i) {
      D3DXVECTOR4 clip;
      D3DXVec3Transform(&clip, &pVertexList[i], pTransform);
      const float w = clip.w != 0.0f ? clip.w : 1.0f;
      points[i] = {viewport.X + (clip.x / w + 1.0f) * 0.5f * viewport.Width,
                   viewport.Y + (1.0f - clip.y / w) * 0.5f * viewport.Height,
                   viewport.MinZ + clip.z / w * (viewport.MaxZ - viewport.MinZ)};
    }
    return DrawPoints(points, Color);
  }

  STDMETHODIMP SetPattern(DWORD dwPattern) override {
    m_pattern = dwPattern;
    return D3D_OK;
  }
  STDMETHODIMP_(DWORD) GetPattern() override { return m_pattern; }
  STDMETHODIMP SetPatternScale(FLOAT fPatternScale) override {
    if (!(fPatternScale > 0.0f)) return D3DERR_INVALIDCALL;
    m_patternScale = fPatternScale;
    return D3D_OK;
  }
  STDMETHODIMP_(FLOAT) GetPatternScale() override { return m_patternScale; }
  STDMETHODIMP SetWidth(FLOAT fWidth) override {
    if (!(fWidth > 0.0f)) return D3DERR_INVALIDCALL;
    m_width = fWidth;
    return D3D_OK;
  }
  STDMETHODIMP_(FLOAT) GetWidth() override { return m_width; }
  STDMETHODIMP SetAntialias(BOOL bAntialias) override {
    m_antialias = bAntialias ? TRUE : FALSE;
    return D3D_OK;
  }
  STDMETHODIMP_(BOOL) GetAntialias() override { return m_antialias; }
  STDMETHODIMP SetGLLines(BOOL bGLLines) override {
    m_glLines = bGLLines ? TRUE : FALSE;
    return D3D_OK;
  }
  STDMETHODIMP_(BOOL) GetGLLines() override { return m_glLines; }

  STDMETHODIMP OnLostDevice() override {
    if (m_begun) End();
    m_saved.Reset();
    return D3D_OK;
  }
  STDMETHODIMP OnResetDevice() override { return D3D_OK; }

 private:
  bool HasInterface(REFIID riid) const override { return riid == IID_ID3DXLine; }

  // The dashes of the pattern along the polyline, as pieces [from, to] of
  // its segments, then drawn.
  HRESULT DrawPoints(const std::vector<ScreenPoint>& points, D3DCOLOR color) {
    const bool own = !m_begun;
    if (own) {
      HRESULT hr = Begin();
      if (FAILED(hr)) return hr;
    }
    std::vector<LineVertex> vertices;
    float travelled = 0.0f;  // along the polyline, for the pattern
    for (size_t i = 0; i + 1 < points.size(); ++i) {
      const ScreenPoint a = points[i], b = points[i + 1];
      const float length = std::hypot(b.x - a.x, b.y - a.y);
      if (length <= 0.0f) continue;
      float at = 0.0f;
      while (at < length) {
        // The run of equal bits the pen is in, cut at the segment's end.
        const float cell = travelled / m_patternScale;
        const DWORD bit = (DWORD)std::fmod(std::floor(cell), 32.0f);
        const bool on = (m_pattern >> bit) & 1;
        const float step = std::min(length - at, (std::floor(cell) + 1.0f - cell) * m_patternScale);
        if (on) AddDash(vertices, a, b, at / length, (at + step) / length, color);
        at += step;
        travelled += step;
      }
    }
    HRESULT hr = D3D_OK;
    if (!vertices.empty()) {
      const bool thin = m_width <= 1.0f;
      const UINT count = (UINT)(vertices.size() / (thin ? 2 : 3));  // lines or triangles
      hr = Device()->DrawPrimitiveUP(thin ? D3DPT_LINELIST : D3DPT_TRIANGLELIST, count, vertices.data(),
                                     sizeof(LineVertex));
    }
    if (own) End();
    return hr;
  }

  void AddDash(std::vector<LineVertex>& out, const ScreenPoint& a, const ScreenPoint& b, float t0, float t1,
               D3DCOLOR color) const {
    auto at = [&](float t) {
      return ScreenPoint{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    };
    const ScreenPoint p = at(t0), q = at(t1);
    if (m_width <= 1.0f) {
      out.push_back({p.x, p.y, p.z, 1.0f, color});
      out.push_back({q.x, q.y, q.z, 1.0f, color});
      return;
    }
    // A quad of the width around the dash.
    const float dx = q.x - p.x, dy = q.y - p.y, length = std::hypot(dx, dy);
    if (length <= 0.0f) return;
    const float nx = -dy / length * m_width * 0.5f, ny = dx / length * m_width * 0.5f;
    const LineVertex c0{p.x + nx, p.y + ny, p.z, 1.0f, color}, c1{q.x + nx, q.y + ny, q.z, 1.0f, color};
    const LineVertex c2{q.x - nx, q.y - ny, q.z, 1.0f, color}, c3{p.x - nx, p.y - ny, p.z, 1.0f, color};
    out.insert(out.end(), {c0, c1, c2, c0, c2, c3});
  }

  bool m_begun = false;
  DWORD m_pattern = 0xFFFFFFFF;
  float m_patternScale = 1.0f;
  float m_width = 1.0f;
  BOOL m_antialias = FALSE;
  BOOL m_glLines = FALSE;
  ComPtr<IDirect3DStateBlock9> m_saved;
};

}  // namespace
}  // namespace prism::d3dx9

HRESULT WINAPI D3DXCreateLine(LPDIRECT3DDEVICE9 pDevice, LPD3DXLINE* ppLine) {
  if (!ppLine) return D3DERR_INVALIDCALL;
  *ppLine = nullptr;
  if (!pDevice) return D3DERR_INVALIDCALL;
  auto* line = new (std::nothrow) prism::d3dx9::Line(pDevice);
  if (!line) return E_OUTOFMEMORY;
  *ppLine = line;
  return D3D_OK;
}
