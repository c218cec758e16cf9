// A recording fake of the device calls CTextureFont makes: caps with an injectable
// MaxTextureWidth, a lockable A4R4G4B4 texture, a lockable vertex buffer, state
// blocks, and a log of every state, lock and draw call with copies of drawn vertices.
#pragma once

#include <d3d9.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "support/fake_device_base.h"
#include "text/texture_font.h"

namespace textfake {

// Stands in for a Direct3D 9 device so that text drawing can be tested without graphics hardware.
// The device makes the textures, vertex buffers and state blocks, owns them until its destruction,
// and receives their log entries through the back pointer they hold. A test sets caps, pitch
// padding or failure results first, runs the text code, then inspects calls, draws and memory.
// Reference counts are kept for checking and do not control lifetime.
struct Call {
  std::string name;
  DWORD a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
  const void* p = nullptr;
  // Compares the pointer by address along with the name and numbers, so equal logs must also refer
  // to the same objects.
  bool operator==(const Call&) const = default;
};
std::string Describe(const Call& call);
std::string Describe(const std::vector<Call>& calls);

// Declared early because the resource classes hold a pointer to the device that creates them.
class Device;

// A single-level texture backed by a byte vector that stays readable after unlock and release.
// Locking, unlocking and releasing are logged; AddRef and GetDevice are not.
class Texture : public IDirect3DTexture9 {
 public:
  Texture(Device* device, UINT width, UINT height, INT pitchBytes);
  ULONG refCount = 1;
  UINT width, height;
  // Bytes from one row to the next; at least width * 2 unless the test sets a negative padding.
  INT pitch;
  std::vector<BYTE> memory;  // height * pitch bytes, filled with 0xCD before the first lock
  // Taken from the device's textureLockResult at creation and returned by each failing lock.
  HRESULT lockResult = S_OK;
  // Equal counts mean that each lock was matched, provided none was scripted to fail.
  int locks = 0, unlocks = 0;
  // Rows are found by pitch and texels are 2 bytes wide: with pitch 528, texel (3, 2) starts at
  // byte 2 * 528 + 3 * 2 = 1062. Coordinates are not checked.
  WORD Texel(UINT x, UINT y) const { return *reinterpret_cast<const WORD*>(&memory[y * pitch + x * 2]); }

  STDMETHOD(QueryInterface)(REFIID, void** ppv) override;
  STDMETHOD_(ULONG, AddRef)() override { return ++refCount; }
  STDMETHOD_(ULONG, Release)() override;
  STDMETHOD(GetDevice)(IDirect3DDevice9** ppDevice) override;
  // Methods the fake does not model return E_NOTIMPL or a neutral value and leave no log entry.
  STDMETHOD(SetPrivateData)(REFGUID, const void*, DWORD, DWORD) override { return E_NOTIMPL; }
  STDMETHOD(GetPrivateData)(REFGUID, void*, DWORD*) override { return E_NOTIMPL; }
  STDMETHOD(FreePrivateData)(REFGUID) override { return E_NOTIMPL; }
  STDMETHOD_(DWORD, SetPriority)(DWORD) override { return 0; }
  STDMETHOD_(DWORD, GetPriority)() override { return 0; }
  STDMETHOD_(void, PreLoad)() override {}
  STDMETHOD_(D3DRESOURCETYPE, GetType)() override { return D3DRTYPE_TEXTURE; }
  STDMETHOD_(DWORD, SetLOD)(DWORD) override { return 0; }
  STDMETHOD_(DWORD, GetLOD)() override { return 0; }
  STDMETHOD_(DWORD, GetLevelCount)() override { return 1; }
  STDMETHOD(SetAutoGenFilterType)(D3DTEXTUREFILTERTYPE) override { return E_NOTIMPL; }
  STDMETHOD_(D3DTEXTUREFILTERTYPE, GetAutoGenFilterType)() override { return D3DTEXF_NONE; }
  STDMETHOD_(void, GenerateMipSubLevels)() override {}
  STDMETHOD(GetLevelDesc)(UINT, D3DSURFACE_DESC*) override { return E_NOTIMPL; }
  STDMETHOD(GetSurfaceLevel)(UINT, IDirect3DSurface9**) override { return E_NOTIMPL; }
  STDMETHOD(LockRect)(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  STDMETHOD(UnlockRect)(UINT level) override;
  STDMETHOD(AddDirtyRect)(const RECT*) override { return E_NOTIMPL; }

 private:
  // Not counted as a reference, so a texture does not change the device's refCount by existing.
  Device* m_device;
};

// A vertex buffer whose bytes persist between locks, except that a discard lock overwrites them
// all. Its locked flag ties it to drawing: the device copies vertices only from an unlocked
// buffer.
class VertexBuffer : public IDirect3DVertexBuffer9 {
 public:
  VertexBuffer(Device* device, UINT length);
  ULONG refCount = 1;
  // Starts zeroed at the requested length and is never resized, so pointers given out by Lock stay
  // valid while the device lives.
  std::vector<BYTE> memory;
  bool locked = false;

  STDMETHOD(QueryInterface)(REFIID, void** ppv) override;
  STDMETHOD_(ULONG, AddRef)() override { return ++refCount; }
  STDMETHOD_(ULONG, Release)() override;
  STDMETHOD(GetDevice)(IDirect3DDevice9** ppDevice) override;
  STDMETHOD(SetPrivateData)(REFGUID, const void*, DWORD, DWORD) override { return E_NOTIMPL; }
  STDMETHOD(GetPrivateData)(REFGUID, void*, DWORD*) override { return E_NOTIMPL; }
  STDMETHOD(FreePrivateData)(REFGUID) override { return E_NOTIMPL; }
  STDMETHOD_(DWORD, SetPriority)(DWORD) override { return 0; }
  STDMETHOD_(DWORD, GetPriority)() override { return 0; }
  STDMETHOD_(void, PreLoad)() override {}
  STDMETHOD_(D3DRESOURCETYPE, GetType)() override { return D3DRTYPE_VERTEXBUFFER; }
  STDMETHOD(Lock)(UINT offset, UINT size, void** data, DWORD flags) override;
  STDMETHOD(Unlock)() override;
  STDMETHOD(GetDesc)(D3DVERTEXBUFFER_DESC*) override { return E_NOTIMPL; }

 private:
  Device* m_device;
};

// A state block without contents: capturing and applying succeed and are logged under its id.
class StateBlock : public IDirect3DStateBlock9 {
 public:
  // In the initializer id(id), the outer name is the member and the inner one the parameter.
  StateBlock(Device* device, int id) : id(id), m_device(device) {}
  ULONG refCount = 1;
  const int id;  // 1 for the first block ended, 2 for the second, ...

  STDMETHOD(QueryInterface)(REFIID, void** ppv) override;
  STDMETHOD_(ULONG, AddRef)() override { return ++refCount; }
  STDMETHOD_(ULONG, Release)() override;
  STDMETHOD(GetDevice)(IDirect3DDevice9** ppDevice) override;
  STDMETHOD(Capture)() override;
  STDMETHOD(Apply)() override;

 private:
  Device* m_device;
};

// One DrawPrimitive call, with its arguments and a snapshot of the vertices. The snapshot can be
// shorter than the arguments suggest when the buffer is small, locked or missing.
struct Draw {
  D3DPRIMITIVETYPE type;
  UINT start;
  UINT count;
  std::vector<GlyphVertex> vertices;  // the first 3 * count vertices of the stream at draw time
};

// The recording device itself. Its public fields are both the script a test writes and the results
// it reads.
class Device : public FakeDeviceBase {
 public:
  Device();
  ~Device();

  // Starts at 1 for the creator's reference. Reaching the starting value again after the code
  // under test has finished shows that its references were balanced.
  ULONG refCount = 1;
  D3DCAPS9 caps = {};
  // Origin, 640 x 480 size and depth range 0 to 1; returned as it stands by GetViewport.
  D3DVIEWPORT9 viewport = {0, 0, 640, 480, 0.0f, 1.0f};
  // Must be set before the texture is created, since the pitch is fixed then.
  INT texturePitchPadding = 0;  // bytes added to every texture row's pitch
  // Creation results are read at each call and stay in force until changed, unlike a queue of
  // one-time results.
  HRESULT createTextureResult = S_OK;
  HRESULT createVertexBufferResult = S_OK;
  HRESULT textureLockResult = S_OK;
  HRESULT bufferLockResult = S_OK;

  // A draw appears here as a call and also in draws, where its vertices are kept.
  std::vector<Call> calls;
  std::vector<Draw> draws;
  std::vector<Texture*> textures;  // alive for the device's life
  std::vector<VertexBuffer*> buffers;
  std::vector<StateBlock*> blocks;
  // The buffer last bound to stream 0; other streams are logged but not remembered. Not an extra
  // reference.
  VertexBuffer* stream0 = nullptr;

  void Log(Call call) { calls.push_back(std::move(call)); }
  // Forgets calls and draws but keeps resources, counts, the bound stream and block numbering, so
  // a test can separate setup from the step it examines.
  void ClearLog() {
    calls.clear();
    draws.clear();
  }
  // Calls of the given names only, in order.
  std::vector<Call> CallsNamed(std::initializer_list<const char*> names) const;

  STDMETHOD(QueryInterface)(REFIID, void** ppv) override;
  STDMETHOD_(ULONG, AddRef)() override { return ++refCount; }
  // Neither logs nor deletes at zero, so the device can be a local or member object of the test.
  STDMETHOD_(ULONG, Release)() override { return --refCount; }
  STDMETHOD(GetDeviceCaps)(D3DCAPS9* pCaps) override;
  STDMETHOD(CreateTexture)(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                           IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle) override;
  STDMETHOD(CreateVertexBuffer)(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE* pSharedHandle) override;
  STDMETHOD(BeginStateBlock)() override;
  STDMETHOD(EndStateBlock)(IDirect3DStateBlock9** ppSB) override;
  STDMETHOD(SetTexture)(DWORD Stage, IDirect3DBaseTexture9* pTexture) override;
  STDMETHOD(SetRenderState)(D3DRENDERSTATETYPE State, DWORD Value) override;
  STDMETHOD(SetTextureStageState)(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) override;
  STDMETHOD(SetSamplerState)(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) override;
  STDMETHOD(SetFVF)(DWORD FVF) override;
  STDMETHOD(SetPixelShader)(IDirect3DPixelShader9* pShader) override;
  STDMETHOD(SetStreamSource)(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData, UINT OffsetInBytes,
                             UINT Stride) override;
  STDMETHOD(GetViewport)(D3DVIEWPORT9* pViewport) override;
  STDMETHOD(DrawPrimitive)(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount) override;

 private:
  // Increases with each ended block and is never reset, so an id stays unique within one device.
  int m_nextBlockId = 1;
};

}  // namespace textfake
