// IDirect3DTexture9: a GL_TEXTURE_2D with its mip chain and, for lockable
// pools, a copy of each level in memory that UnlockRect uploads.
#pragma once

#include <vector>

#include "d3d9/com_object.h"
#include "d3d9/formats.h"
#include "d3d9/resource_base.h"

namespace prism::d3d9 {

class Device;
class TextureLevelSurface;

class Texture final : public DeviceChild<ResourceMethods<IDirect3DTexture9>> {
 public:
  using Device = ::prism::d3d9::Device;  // the device class, not the inherited accessor
  // Validated arguments; levels already resolved (0 = full chain).
  static HRESULT Create(Device* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                        D3DPOOL pool, Texture** out);

  STDMETHOD_(D3DRESOURCETYPE, GetType)() override { return D3DRTYPE_TEXTURE; }
  STDMETHOD_(DWORD, SetLOD)(DWORD LODNew) override;
  STDMETHOD_(DWORD, GetLOD)() override;
  STDMETHOD_(DWORD, GetLevelCount)() override;
  STDMETHOD(SetAutoGenFilterType)(D3DTEXTUREFILTERTYPE FilterType) override;
  STDMETHOD_(D3DTEXTUREFILTERTYPE, GetAutoGenFilterType)() override;
  STDMETHOD_(void, GenerateMipSubLevels)() override;
  STDMETHOD(GetLevelDesc)(UINT Level, D3DSURFACE_DESC* pDesc) override;
  STDMETHOD(GetSurfaceLevel)(UINT Level, IDirect3DSurface9** ppSurfaceLevel) override;
  STDMETHOD(LockRect)(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
  STDMETHOD(UnlockRect)(UINT Level) override;
  STDMETHOD(AddDirtyRect)(const RECT* pDirtyRect) override;

  GLuint GLName() const { return m_name; }
  // UpdateTexture: this level takes the contents of a source level of equal size and format.
  HRESULT CopyLevelFrom(UINT level, const Texture& source, UINT sourceLevel);
  UINT LevelWidth(UINT level) const { return m_levels[level].width; }
  UINT LevelHeight(UINT level) const { return m_levels[level].height; }
  D3DPOOL Pool() const { return m_pool; }
  DWORD Usage() const { return m_usage; }
  // A level's memory copy (null for levels GL alone holds), and its upload after a write.
  uint8_t* LevelMemory(UINT level) {
    return level < m_levels.size() && !m_levels[level].bytes.empty() ? m_levels[level].bytes.data() : nullptr;
  }
  void LevelChanged(UINT level) {
    if (LevelMemory(level)) Upload(level, m_levels[level].bytes.data());
  }
  const FormatInfo& Info() const { return m_info; }

 protected:
  IDirect3DDevice9* OwnerDevice() const override { return ParentDevice(); }

 private:
  struct LevelData {
    UINT width, height;
    std::vector<uint8_t> bytes;  // empty for levels GL alone holds
    bool locked = false;
    TextureLevelSurface* surface = nullptr;
  };
  Texture(Device* device, const FormatInfo& info, DWORD usage, D3DPOOL pool);
  ~Texture() override;
  bool Lockable() const;
  void Upload(UINT level, const uint8_t* bytes);

  const FormatInfo& m_info;
  DWORD m_usage;
  D3DPOOL m_pool;
  std::vector<LevelData> m_levels;
  GLuint m_name = 0;
  DWORD m_lod = 0;
  bool m_registered = false;  // counted among the device's default-pool resources
};

}  // namespace prism::d3d9
