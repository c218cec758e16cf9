// Textures: GL storage per level with the format's swizzle, memory copies of
// lockable levels, and uploads on UnlockRect.
#include "d3d9/texture.h"

#include <algorithm>

#include "d3d9/device.h"
#include "d3d9/surface.h"

namespace prism::d3d9 {

// Keeps a 2D texture as a list of mip levels, each with its size, an optional memory copy and a
// surface object made on first request. Create sizes and zero-fills the levels, then builds the GL
// texture for the DEFAULT and MANAGED pools. Later contents arrive through LockRect and UnlockRect
// or from another texture through CopyLevelFrom, and both paths end in Upload. GL bindings are
// changed here directly, so ForgetGLState follows to stop the pipeline relying on what it had
// recorded.
Texture::Texture(Device* device, const FormatInfo& info, DWORD usage, D3DPOOL pool)
    : DeviceChild(device), m_info(info), m_usage(usage), m_pool(pool) {}

HRESULT Texture::Create(Device* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                        D3DPOOL pool, Texture** out) {
  *out = nullptr;
  const FormatInfo* info = FindFormat(format);
  if (!info) return D3DERR_INVALIDCALL;
  Texture* texture = new Texture(device, *info, usage, pool);
  for (UINT i = 0; i < levels; ++i) {
    LevelData level;
    // Each level halves the one before and stops at 1: a 256x64 texture has level 7 at 2x1, since
    // 64 >> 7 is 0.
    level.width = std::max(1u, width >> i);
    level.height = std::max(1u, height >> i);
    texture->m_levels.push_back(std::move(level));
  }
  // Levels are kept in memory wherever a caller may lock them: every pool but
  // DEFAULT, and DEFAULT textures made dynamic. Default-pool textures are
  // filled only through GL (render targets, UpdateTexture).
  for (LevelData& level : texture->m_levels) level.bytes.assign(LevelBytes(*info, level.width, level.height), 0);
  // The other pools get no GL object. Their m_name stays 0, which Upload, SetLOD and the
  // destructor test before touching GL.
  if (pool == D3DPOOL_DEFAULT || pool == D3DPOOL_MANAGED) {
    // Empties errors left by earlier calls, so that the glGetError after the uploads reports only
    // on this texture.
    while (glGetError() != GL_NO_ERROR) {
    }
    glGenTextures(1, &texture->m_name);
    glBindTexture(GL_TEXTURE_2D, texture->m_name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // GL treats a mipmapped texture as incomplete unless all levels up to this limit exist, and
    // its default limit is far above a short chain.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels - 1));
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, info->swizzle);
    for (UINT i = 0; i < levels; ++i) {
      const LevelData& level = texture->m_levels[i];
      if (info->kind == FormatKind::Compressed)
        glCompressedTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), info->internalFormat,
                               static_cast<GLsizei>(level.width), static_cast<GLsizei>(level.height), 0,
                               static_cast<GLsizei>(level.bytes.size()), level.bytes.data());
      else
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), static_cast<GLint>(info->internalFormat),
                     static_cast<GLsizei>(level.width), static_cast<GLsizei>(level.height), 0, info->transferFormat,
                     info->transferType, level.bytes.data());
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    device->GetPipeline().ForgetGLState();
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
      // m_registered is still false here, so the destructor does not take away a default-pool
      // count that was never added.
      texture->Release();
      return error == GL_OUT_OF_MEMORY ? D3DERR_OUTOFVIDEOMEMORY : D3DERR_INVALIDCALL;
    }
  }
  // The zeroed bytes were needed as initial contents for GL. Swapping with an empty vector gives
  // the memory back, where clear() would keep the capacity. Lockable() is false for these
  // textures, so LockRect never reaches the empty vectors.
  if (pool == D3DPOOL_DEFAULT && !(usage & D3DUSAGE_DYNAMIC))
    for (LevelData& level : texture->m_levels) std::vector<uint8_t>().swap(level.bytes);
  if (pool == D3DPOOL_DEFAULT) {
    device->AddDefaultPoolResource();
    texture->m_registered = true;
  }
  CheckGL("CreateTexture");
  *out = texture;
  return D3D_OK;
}

Texture::~Texture() {
  Device* device = DeviceOf(ParentDevice());
  device->GetPipeline().ForgetObject(static_cast<IDirect3DBaseTexture9*>(this));
  // The levels go first: one may be a render target the device still uses.
  for (LevelData& level : m_levels)
    if (level.surface) level.surface->Destroy();
  if (m_usage & D3DUSAGE_RENDERTARGET) device->ForgetGLImage({GL_TEXTURE_2D, m_name, 0});
  if (m_name && device->MakeCurrent()) {
    glDeleteTextures(1, &m_name);
    device->GetPipeline().ForgetGLState();
    CheckGL("Release (texture)");
  }
  if (m_registered) device->RemoveDefaultPoolResource();
}

bool Texture::Lockable() const { return m_pool != D3DPOOL_DEFAULT || (m_usage & D3DUSAGE_DYNAMIC); }

// Works for managed textures only; others return 0 and keep their setting. The value is clamped to
// the last level, so asking for 9 on a four-level texture stores 3. Raising GL's base level makes
// sampling start at that smaller image.
STDMETHODIMP_(DWORD) Texture::SetLOD(DWORD LODNew) {
  if (m_pool != D3DPOOL_MANAGED) return 0;
  const DWORD old = m_lod;
  m_lod = std::min<DWORD>(LODNew, static_cast<DWORD>(m_levels.size() - 1));
  if (m_name && DeviceOf(ParentDevice())->MakeCurrent()) {
    glBindTexture(GL_TEXTURE_2D, m_name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, static_cast<GLint>(m_lod));
    glBindTexture(GL_TEXTURE_2D, 0);
    DeviceOf(ParentDevice())->GetPipeline().ForgetGLState();
  }
  return old;
}

STDMETHODIMP_(DWORD) Texture::GetLOD() { return m_lod; }
STDMETHODIMP_(DWORD) Texture::GetLevelCount() { return static_cast<DWORD>(m_levels.size()); }
STDMETHODIMP Texture::SetAutoGenFilterType(D3DTEXTUREFILTERTYPE) { return D3DERR_INVALIDCALL; }
STDMETHODIMP_(D3DTEXTUREFILTERTYPE) Texture::GetAutoGenFilterType() { return D3DTEXF_NONE; }
STDMETHODIMP_(void) Texture::GenerateMipSubLevels() {}

STDMETHODIMP Texture::GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) {
  if (!pDesc || Level >= m_levels.size()) return D3DERR_INVALIDCALL;
  pDesc->Format = m_info.format;
  pDesc->Type = D3DRTYPE_SURFACE;
  pDesc->Usage = m_usage;
  pDesc->Pool = m_pool;
  pDesc->MultiSampleType = D3DMULTISAMPLE_NONE;
  pDesc->MultiSampleQuality = 0;
  pDesc->Width = m_levels[Level].width;
  pDesc->Height = m_levels[Level].height;
  return D3D_OK;
}

STDMETHODIMP Texture::GetSurfaceLevel(UINT Level, IDirect3DSurface9** ppSurfaceLevel) {
  if (!ppSurfaceLevel) return D3DERR_INVALIDCALL;
  *ppSurfaceLevel = nullptr;
  if (Level >= m_levels.size()) return D3DERR_INVALIDCALL;
  // Made once and kept, so repeated calls for a level return the same pointer.
  if (!m_levels[Level].surface) {
    D3DSURFACE_DESC desc{};
    GetLevelDesc(Level, &desc);
    m_levels[Level].surface = new TextureLevelSurface(this, Level, desc);
  }
  m_levels[Level].surface->AddRef();
  *ppSurfaceLevel = m_levels[Level].surface;
  return D3D_OK;
}

STDMETHODIMP Texture::LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD) {
  if (!pLockedRect) return D3DERR_INVALIDCALL;
  *pLockedRect = {0, nullptr};
  if (Level >= m_levels.size() || !Lockable()) return D3DERR_INVALIDCALL;
  LevelData& level = m_levels[Level];
  // A level takes one lock at a time, while different levels may be locked together.
  if (level.locked) return D3DERR_INVALIDCALL;
  if (!LockInMemory(m_info, level.width, level.height, level.bytes, pRect, pLockedRect)) return D3DERR_INVALIDCALL;
  level.locked = true;
  return D3D_OK;
}

STDMETHODIMP Texture::UnlockRect(UINT Level) {
  if (Level >= m_levels.size() || !m_levels[Level].locked) return D3DERR_INVALIDCALL;
  m_levels[Level].locked = false;
  // The whole level is uploaded, whichever rectangle was locked.
  Upload(Level, m_levels[Level].bytes.data());
  return D3D_OK;
}

STDMETHODIMP Texture::AddDirtyRect(const RECT*) { return D3D_OK; }

HRESULT Texture::CopyLevelFrom(UINT level, const Texture& source, UINT sourceLevel) {
  if (level >= m_levels.size() || sourceLevel >= source.m_levels.size()) return D3DERR_INVALIDCALL;
  const LevelData& from = source.m_levels[sourceLevel];
  LevelData& to = m_levels[level];
  // Formats are compared by the address of their FormatInfo entry. A source whose memory copy was
  // dropped has nothing to read and is refused.
  if (&m_info != &source.m_info || from.width != to.width || from.height != to.height || from.bytes.empty())
    return D3DERR_INVALIDCALL;
  // A destination without a memory copy stays without one; the upload reads the source's bytes
  // directly.
  if (!to.bytes.empty()) to.bytes = from.bytes;
  Upload(level, from.bytes.data());
  return D3D_OK;
}

void Texture::Upload(UINT index, const uint8_t* bytes) {
  if (!m_name) return;
  Device* device = DeviceOf(ParentDevice());
  if (!device->MakeCurrent()) return;
  const LevelData& level = m_levels[index];
  glBindTexture(GL_TEXTURE_2D, m_name);
  // With alignment 4, GL steps between rows in multiples of four bytes: three texels of 2 bytes
  // fill 6 and step 8. The bytes passed in must be laid out that way.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  if (m_info.kind == FormatKind::Compressed)
    glCompressedTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(index), 0, 0, static_cast<GLsizei>(level.width),
                              static_cast<GLsizei>(level.height), m_info.internalFormat,
                              static_cast<GLsizei>(LevelBytes(m_info, level.width, level.height)), bytes);
  else
    glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(index), 0, 0, static_cast<GLsizei>(level.width),
                    static_cast<GLsizei>(level.height), m_info.transferFormat, m_info.transferType,
                    bytes);
  glBindTexture(GL_TEXTURE_2D, 0);
  device->GetPipeline().ForgetGLState();
  CheckGL("UnlockRect");
}

}  // namespace prism::d3d9
