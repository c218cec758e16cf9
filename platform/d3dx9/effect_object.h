// The ID3DXEffect object: parameter values, techniques and passes built from
// a parsed effect, and the Begin/Pass/End protocol on its device.
#pragma once

#include <d3dx9/effect.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "d3d9/com_object.h"
#include "effect_parameters.h"
#include "effect_parser.h"
#include "shader_program.h"

namespace prism::d3dx9 {

struct PassProgram {
  std::shared_ptr<const CompiledShader> vs, ps;
  const LinkedProgram* linked = nullptr;
  const PixelStage* pixelStage = nullptr;    // a pixel shader alone over the fixed-function vertex stage
  const VertexStage* vertexStage = nullptr;  // a vertex shader alone over the fixed-function texture stages
  std::vector<int> vsMembers, psMembers;  // value index of each block member, -1 if none
  std::vector<int> samplers;              // value index of the sampler read on texture unit i
};

struct PassInfo {
  std::string name;
  int line = 0;  // of the pass, in the preprocessed source
  std::vector<size_t> annotations;
  std::vector<StateAssignment> states;
  bool programmable = false;
  PassProgram program;
  std::string unsupported;  // what the device cannot run in the pass; empty when it runs
  // The textures the pass sets, in order: texture stage and the index of the
  // texture parameter (-1 for none), worked out once from the names.
  std::vector<std::pair<DWORD, int>> textures;
  bool expressionStates = false;  // some state is set to an expression (evaluated at CommitChanges)
};

struct TechniqueInfo {
  std::string name;
  std::vector<size_t> annotations;
  std::vector<PassInfo> passes;
};

// What an effect is made of, ready for the object (built by effect_create).
struct EffectContent {
  std::vector<ParameterValue> values;  // parameters first, then annotations
  size_t parameterCount = 0;
  std::vector<ParameterDecl> declarations;  // of the parameters, same order
  std::vector<TechniqueInfo> techniques;
  std::vector<FunctionDecl> functions;  // of the file, for states set to expressions
};

class Effect final : public d3d9::DeviceChild<ID3DXEffect> {
 public:
  Effect(IDirect3DDevice9* device, EffectContent content);

  // ID3DXBaseEffect
  STDMETHODIMP GetDesc(D3DXEFFECT_DESC* pDesc) override;
  STDMETHODIMP GetParameterDesc(D3DXHANDLE hParameter, D3DXPARAMETER_DESC* pDesc) override;
  STDMETHODIMP GetTechniqueDesc(D3DXHANDLE hTechnique, D3DXTECHNIQUE_DESC* pDesc) override;
  STDMETHODIMP GetPassDesc(D3DXHANDLE hPass, D3DXPASS_DESC* pDesc) override;
  STDMETHODIMP_(D3DXHANDLE) GetParameter(D3DXHANDLE hParameter, UINT Index) override;
  STDMETHODIMP_(D3DXHANDLE) GetParameterByName(D3DXHANDLE hParameter, LPCSTR pName) override;
  STDMETHODIMP_(D3DXHANDLE) GetParameterBySemantic(D3DXHANDLE hParameter, LPCSTR pSemantic) override;
  STDMETHODIMP_(D3DXHANDLE) GetTechnique(UINT Index) override;
  STDMETHODIMP_(D3DXHANDLE) GetTechniqueByName(LPCSTR pName) override;
  STDMETHODIMP_(D3DXHANDLE) GetPass(D3DXHANDLE hTechnique, UINT Index) override;
  STDMETHODIMP_(D3DXHANDLE) GetPassByName(D3DXHANDLE hTechnique, LPCSTR pName) override;
  STDMETHODIMP_(D3DXHANDLE) GetAnnotation(D3DXHANDLE hObject, UINT Index) override;
  STDMETHODIMP_(D3DXHANDLE) GetAnnotationByName(D3DXHANDLE hObject, LPCSTR pName) override;
  STDMETHODIMP SetValue(D3DXHANDLE hParameter, LPCVOID pData, UINT Bytes) override;
  STDMETHODIMP GetValue(D3DXHANDLE hParameter, LPVOID pData, UINT Bytes) override;
  STDMETHODIMP SetBool(D3DXHANDLE hParameter, BOOL b) override;
  STDMETHODIMP GetBool(D3DXHANDLE hParameter, BOOL* pb) override;
  STDMETHODIMP SetInt(D3DXHANDLE hParameter, INT n) override;
  STDMETHODIMP GetInt(D3DXHANDLE hParameter, INT* pn) override;
  STDMETHODIMP SetFloat(D3DXHANDLE hParameter, FLOAT f) override;
  STDMETHODIMP GetFloat(D3DXHANDLE hParameter, FLOAT* pf) override;
  STDMETHODIMP SetFloatArray(D3DXHANDLE hParameter, const FLOAT* pf, UINT Count) override;
  STDMETHODIMP GetFloatArray(D3DXHANDLE hParameter, FLOAT* pf, UINT Count) override;
  STDMETHODIMP SetVector(D3DXHANDLE hParameter, const D3DXVECTOR4* pVector) override;
  STDMETHODIMP GetVector(D3DXHANDLE hParameter, D3DXVECTOR4* pVector) override;
  STDMETHODIMP SetMatrix(D3DXHANDLE hParameter, const D3DXMATRIX* pMatrix) override;
  STDMETHODIMP GetMatrix(D3DXHANDLE hParameter, D3DXMATRIX* pMatrix) override;
  STDMETHODIMP SetMatrixTranspose(D3DXHANDLE hParameter, const D3DXMATRIX* pMatrix) override;
  STDMETHODIMP GetMatrixTranspose(D3DXHANDLE hParameter, D3DXMATRIX* pMatrix) override;
  STDMETHODIMP SetString(D3DXHANDLE hParameter, LPCSTR pString) override;
  STDMETHODIMP GetString(D3DXHANDLE hParameter, LPCSTR* ppString) override;
  STDMETHODIMP SetTexture(D3DXHANDLE hParameter, IDirect3DBaseTexture9* pTexture) override;
  STDMETHODIMP GetTexture(D3DXHANDLE hParameter, IDirect3DBaseTexture9** ppTexture) override;

  // ID3DXEffect
  STDMETHODIMP GetPool(ID3DXEffectPool** ppPool) override;
  STDMETHODIMP SetTechnique(D3DXHANDLE hTechnique) override;
  STDMETHODIMP_(D3DXHANDLE) GetCurrentTechnique() override;
  STDMETHODIMP ValidateTechnique(D3DXHANDLE hTechnique) override;
  STDMETHODIMP FindNextValidTechnique(D3DXHANDLE hTechnique, D3DXHANDLE* pTechnique) override;
  STDMETHODIMP_(BOOL) IsParameterUsed(D3DXHANDLE hParameter, D3DXHANDLE hTechnique) override;
  STDMETHODIMP Begin(UINT* pPasses, DWORD Flags) override;
  STDMETHODIMP Pass(UINT Pass) override;
  STDMETHODIMP BeginPass(UINT Pass) override;
  STDMETHODIMP CommitChanges() override;
  STDMETHODIMP EndPass() override;
  STDMETHODIMP End() override;
  STDMETHODIMP GetDevice(IDirect3DDevice9** ppDevice) override;
  STDMETHODIMP OnLostDevice() override;
  STDMETHODIMP OnResetDevice() override;

 protected:
  ~Effect() override;
  bool HasInterface(REFIID riid) const override;

 private:
  IDirect3DDevice9* Device() const { return this->ParentDevice(); }

  // Handles are addresses inside m_handles: values, then techniques, then passes.
  D3DXHANDLE ValueHandle(size_t i) const { return &m_handles[i]; }
  D3DXHANDLE TechniqueHandle(size_t t) const { return &m_handles[m_content.values.size() + t]; }
  D3DXHANDLE PassHandle(size_t t, size_t p) const { return &m_handles[m_passBase[t] + p]; }
  bool IsHandle(D3DXHANDLE h) const {
    const auto p = reinterpret_cast<uintptr_t>(h), base = reinterpret_cast<uintptr_t>(m_handles.data());
    return p >= base && p < base + m_handles.size();
  }
  ParameterValue* Value(D3DXHANDLE h);
  int TechniqueIndex(D3DXHANDLE h) const;
  bool PassIndex(D3DXHANDLE h, size_t& t, size_t& p) const;
  const std::vector<size_t>* AnnotationsOf(D3DXHANDLE h);

  // A numeric value changed: a running pass sees it at its next draw.
  HRESULT Changed(ParameterValue& v);
  void ApplyPass();
  // Sets the pass's states that are expressions, from the parameters now.
  void ApplyExpressionStates();
  void ApplyTextures();
  // Writes the pass's stage constants into the device's storage: every member
  // each stage reads (`all`), or those of values changed since the last time.
  void SendConstants(bool all);
  int TextureIndex(const ParameterValue* v) const {
    return v ? static_cast<int>(v - m_content.values.data()) : -1;
  }
  // Installed on the device for draws of a pass: hands over pending changes.
  static void BeforeDraw(void* effect);
  // The state block holding every state the current technique changes
  // (without sampler states when `samplers` is false), recorded at first use.
  IDirect3DStateBlock9* SavedStates(bool samplers);
  // The sampler parameter a Sampler[n] = (S) state names, or null.
  const ParameterDecl* SamplerOf(const StateAssignment& a) const;
  void ApplySampler(DWORD unit, const ParameterDecl& sampler);

  EffectContent m_content;
  std::vector<char> m_handles;
  std::vector<size_t> m_passBase;
  std::unordered_map<std::string, size_t> m_parameterByName, m_techniqueByName;
  int m_technique = -1;
  bool m_begun = false;
  int m_pass = -1;  // the applied pass, -1 outside a pass
  DWORD m_beginFlags = 0;
  bool m_constantsDirty = false;
  d3d9::ConstantStorage* m_constants = nullptr;  // the device's, null for a foreign device
  // Values changed since the last hand-over (each once), and packing scratch:
  // kept, so steady-state hand-overs do not allocate.
  std::vector<ParameterValue*> m_changed;
  std::vector<uint8_t> m_member;
  // Per technique: the blocks with and without sampler states.
  std::vector<std::array<d3d9::ComPtr<IDirect3DStateBlock9>, 2>> m_savedStates;
  IDirect3DStateBlock9* m_restore = nullptr;  // the block End applies
};

}  // namespace prism::d3dx9
