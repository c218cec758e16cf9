// ID3DXSprite: sprites queued between Begin and End, drawn at Flush from one
// dynamic vertex buffer with one draw per run of a texture; the device state
// captured at Begin and put back at End through a state block.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "d3d9/com_object.h"
#include "sprite_batch.h"
#include "sprite_states.h"

namespace prism::d3dx9 {
namespace {

using d3d9::ComPtr;

class Sprite final : public d3d9::DeviceChild<ID3DXSprite> {
 public:
  explicit Sprite(IDirect3DDevice9* device) : DeviceChild(device) {
    D3DXMatrixIdentity(&m_transform);
    D3DXMatrixIdentity(&m_world);
    D3DXMatrixIdentity(&m_view);
  }

  STDMETHODIMP GetDevice(LPDIRECT3DDEVICE9* ppDevice) override { return GetDeviceRef(ppDevice); }

  STDMETHODIMP GetTransform(D3DXMATRIX* pTransform) override {
    if (!pTransform) return D3DERR_INVALIDCALL;
    *pTransform = m_transform;
    return D3D_OK;
  }
  STDMETHODIMP SetTransform(const D3DXMATRIX* pTransform) override {
    if (!pTransform) return D3DERR_INVALIDCALL;
    m_transform = *pTransform;
    return D3D_OK;
  }
  STDMETHODIMP SetWorldViewRH(const D3DXMATRIX* pWorld, const D3DXMATRIX* pView) override {
    return SetWorldView(pWorld, pView, true);
  }
  STDMETHODIMP SetWorldViewLH(const D3DXMATRIX* pWorld, const D3DXMATRIX* pView) override {
    return SetWorldView(pWorld, pView, false);
  }

  STDMETHODIMP Begin(DWORD Flags) override {
    if (m_begun) return D3DERR_INVALIDCALL;
    IDirect3DDevice9* device = Device();
    if (!(Flags & D3DXSPRITE_DONOTSAVESTATE)) {
      if (!m_saved) {
        HRESULT hr = device->CreateStateBlock(D3DSBT_ALL, m_saved.ReleaseAndGetAddressOf());
        if (FAILED(hr)) return hr;
      }
      m_saved->Capture();
    }
    if (!(Flags & D3DXSPRITE_DONOTMODIFY_RENDERSTATE)) SetSpriteStates(device, Flags);
    m_flags = Flags;
    m_begun = true;
    return D3D_OK;
  }

  STDMETHODIMP Draw(LPDIRECT3DTEXTURE9 pTexture, const RECT* pSrcRect, const D3DXVECTOR3* pCenter,
                    const D3DXVECTOR3* pPosition, D3DCOLOR Color) override {
    if (!m_begun || !pTexture) return D3DERR_INVALIDCALL;
    D3DSURFACE_DESC desc{};
    if (FAILED(pTexture->GetLevelDesc(0, &desc)) || desc.Width == 0 || desc.Height == 0) return D3DERR_INVALIDCALL;
    RECT rect = {0, 0, (LONG)desc.Width, (LONG)desc.Height};
    if (pSrcRect) rect = *pSrcRect;
    const D3DXVECTOR3 centre = pCenter ? *pCenter : D3DXVECTOR3(0, 0, 0);
    const D3DXVECTOR3 position = pPosition ? *pPosition : D3DXVECTOR3(0, 0, 0);

    QueuedSprite sprite;
    sprite.texture = pTexture;
    sprite.u0 = (float)rect.left / desc.Width;
    sprite.v0 = (float)rect.top / desc.Height;
    sprite.u1 = (float)rect.right / desc.Width;
    sprite.v1 = (float)rect.bottom / desc.Height;
    sprite.color = Color;
    const float w = (float)(rect.right - rect.left), h = (float)(rect.bottom - rect.top);
    const D3DXVECTOR3 offsets[4] = {{0, 0, 0}, {w, 0, 0}, {w, h, 0}, {0, h, 0}};
    if (!Place(sprite, offsets, centre, position)) return D3D_OK;  // a billboard under a singular world-view
    if (m_queue.capacity() == m_queue.size()) m_queue.reserve(std::max<size_t>(64, m_queue.size() * 2));
    m_queue.push_back(sprite);
    if (!(m_flags & D3DXSPRITE_DO_NOT_ADDREF_TEXTURE)) pTexture->AddRef();
    return D3D_OK;
  }

  STDMETHODIMP Flush() override {
    if (!m_begun) return D3DERR_INVALIDCALL;
    HRESULT hr = DrawQueue();
    ClearQueue();
    return hr;
  }

  STDMETHODIMP End() override {
    if (!m_begun) return D3DERR_INVALIDCALL;
    HRESULT hr = Flush();
    if (!(m_flags & D3DXSPRITE_DONOTSAVESTATE) && m_saved) m_saved->Apply();
    m_begun = false;
    return hr;
  }

  STDMETHODIMP OnLostDevice() override {
    ClearQueue();
    m_begun = false;
    m_vertices.Reset();
    m_capacity = 0;
    m_saved.Reset();
    return D3D_OK;
  }
  STDMETHODIMP OnResetDevice() override { return D3D_OK; }  // buffers come back at the next Begin and Flush

 private:
  ~Sprite() override { ClearQueue(); }
  bool HasInterface(REFIID riid) const override { return riid == IID_ID3DXSprite; }

  HRESULT SetWorldView(const D3DXMATRIX* world, const D3DXMATRIX* view, bool rightHanded) {
    if (world) m_world = *world;
    if (view) m_view = *view;
    m_rightHanded = rightHanded;
    return D3D_OK;
  }

  // Corners of a sprite of the given rectangle offsets, moved by the centre
  // and position, in the space its vertices are drawn in; and its depth.
  bool Place(QueuedSprite& sprite, const D3DXVECTOR3 offsets[4], const D3DXVECTOR3& centre,
             const D3DXVECTOR3& position) const {
    const bool objectSpace = (m_flags & D3DXSPRITE_OBJECTSPACE) != 0;
    if (objectSpace && (m_flags & D3DXSPRITE_BILLBOARD)) {
      // Facing the camera: the sprite's origin taken to view space, its
      // rectangle laid out there upright, then back into object space.
      const D3DXMATRIX worldView = m_world * m_view, placed = m_transform * worldView;
      D3DXMATRIX back;
      if (!D3DXMatrixInverse(&back, nullptr, &worldView)) return false;
      D3DXVECTOR3 origin;
      D3DXVec3TransformCoord(&origin, &position, &placed);
      for (int k = 0; k < 4; ++k) {
        const D3DXVECTOR3 inView = origin + D3DXVECTOR3(offsets[k].x - centre.x, centre.y - offsets[k].y, 0);
        D3DXVec3TransformCoord(&sprite.corners[k], &inView, &back);
      }
      sprite.depth = m_rightHanded ? -origin.z : origin.z;
      return true;
    }
    for (int k = 0; k < 4; ++k) {
      const D3DXVECTOR3 local = offsets[k] - centre + position;
      D3DXVec3TransformCoord(&sprite.corners[k], &local, &m_transform);
    }
    const D3DXVECTOR3 middle = (sprite.corners[0] + sprite.corners[2]) * 0.5f;
    if (!objectSpace) {
      sprite.depth = middle.z;
    } else {
      D3DXVECTOR3 inView;
      const D3DXMATRIX worldView = m_world * m_view;
      D3DXVec3TransformCoord(&inView, &middle, &worldView);
      sprite.depth = m_rightHanded ? -inView.z : inView.z;
    }
    return true;
  }

  HRESULT EnsureVertexBuffer(size_t sprites, UINT stride) {
    if (m_vertices && sprites <= m_capacity && stride == m_stride) return D3D_OK;
    size_t capacity = std::max<size_t>(m_capacity, 64);
    while (capacity < sprites) capacity *= 2;
    if (capacity * 6 * stride > 0x7FFFFFFF) return E_OUTOFMEMORY;
    m_vertices.Reset();
    HRESULT hr = Device()->CreateVertexBuffer((UINT)(capacity * 6 * stride), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                              0, D3DPOOL_DEFAULT, m_vertices.ReleaseAndGetAddressOf(), nullptr);
    if (FAILED(hr)) return hr;
    m_capacity = capacity;
    m_stride = stride;
    return D3D_OK;
  }

  HRESULT DrawQueue() {
    if (m_queue.empty()) return D3D_OK;
    IDirect3DDevice9* device = Device();
    const std::vector<SpriteRun> runs = SortSprites(m_queue, m_flags);
    const bool objectSpace = (m_flags & D3DXSPRITE_OBJECTSPACE) != 0;
    const UINT stride = objectSpace ? sizeof(ObjectSpriteVertex) : sizeof(ScreenSpriteVertex);
    HRESULT hr = EnsureVertexBuffer(m_queue.size(), stride);
    if (FAILED(hr)) return hr;
    void* p = nullptr;
    if (FAILED(hr = m_vertices->Lock(0, (UINT)(m_queue.size() * 6 * stride), &p, D3DLOCK_DISCARD))) return hr;
    if (objectSpace)
      WriteObjectVertices(m_queue, static_cast<ObjectSpriteVertex*>(p));
    else
      WriteScreenVertices(m_queue, static_cast<ScreenSpriteVertex*>(p));
    m_vertices->Unlock();

    device->SetFVF(objectSpace ? kObjectSpriteFvf : kScreenSpriteFvf);
    device->SetStreamSource(0, m_vertices.Get(), 0, stride);
    for (const SpriteRun& run : runs) {
      device->SetTexture(0, run.texture);
      hr = device->DrawPrimitive(D3DPT_TRIANGLELIST, run.first * 6, run.count * 2);
      if (FAILED(hr)) return hr;
    }
    return D3D_OK;
  }

  void ClearQueue() {
    if (!(m_flags & D3DXSPRITE_DO_NOT_ADDREF_TEXTURE))
      for (QueuedSprite& s : m_queue) s.texture->Release();
    m_queue.clear();
  }

  D3DXMATRIX m_transform, m_world, m_view;
  bool m_rightHanded = false;
  bool m_begun = false;
  DWORD m_flags = 0;
  std::vector<QueuedSprite> m_queue;
  ComPtr<IDirect3DVertexBuffer9> m_vertices;
  size_t m_capacity = 0;
  UINT m_stride = 0;
  ComPtr<IDirect3DStateBlock9> m_saved;
};

}  // namespace
}  // namespace prism::d3dx9

HRESULT WINAPI D3DXCreateSprite(LPDIRECT3DDEVICE9 pDevice, LPD3DXSPRITE* ppSprite) {
  if (!ppSprite) return D3DERR_INVALIDCALL;
  *ppSprite = nullptr;
  if (!pDevice) return D3DERR_INVALIDCALL;
  auto* sprite = new (std::nothrow) prism::d3dx9::Sprite(pDevice);
  if (!sprite) return E_OUTOFMEMORY;
  *ppSprite = sprite;
  return D3D_OK;
}
