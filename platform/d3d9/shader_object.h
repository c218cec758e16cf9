// IDirect3DVertexShader9 and IDirect3DPixelShader9: the checked tokens a
// program created them from and their translation.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "com_object.h"
#include "glsl_translation.h"

namespace prism::d3d9 {

class Pipeline;

inline bool InterfaceChainHas(REFIID riid, IDirect3DVertexShader9*) { return riid == IID_IDirect3DVertexShader9; }
inline bool InterfaceChainHas(REFIID riid, IDirect3DPixelShader9*) { return riid == IID_IDirect3DPixelShader9; }

template <class Interface>
class Shader final : public DeviceChild<Interface> {
 public:
  Shader(IDirect3DDevice9* device, Pipeline* pipeline, std::vector<uint32_t> tokens,
         std::shared_ptr<const bytecode::TranslatedShader> translated)
      : DeviceChild<Interface>(device), m_pipeline(pipeline), m_tokens(std::move(tokens)),
        m_translated(std::move(translated)) {}

  HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** ppDevice) override { return this->GetDeviceRef(ppDevice); }
  // The published two-call form: the size alone with a null pData.
  HRESULT STDMETHODCALLTYPE GetFunction(void* pData, UINT* pSizeOfData) override;

  const bytecode::TranslatedShader& Translated() const { return *m_translated; }

 private:
  ~Shader() override;

  Pipeline* m_pipeline;
  std::vector<uint32_t> m_tokens;
  std::shared_ptr<const bytecode::TranslatedShader> m_translated;
};

using VertexShader = Shader<IDirect3DVertexShader9>;
using PixelShader = Shader<IDirect3DPixelShader9>;

// The translation behind a shader of this layer (null for null).
const bytecode::TranslatedShader* TranslationOf(IDirect3DVertexShader9* shader);
const bytecode::TranslatedShader* TranslationOf(IDirect3DPixelShader9* shader);

}  // namespace prism::d3d9
