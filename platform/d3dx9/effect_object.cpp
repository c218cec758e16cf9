// ID3DXEffect: handles and parameter access, technique selection, and the
// pass protocol (states, textures, program and constants on the device).
#include "effect_object.h"

#include "d3d9/constant_storage.h"

#include "effect_pass_states.h"
#include "effect_state_eval.h"

#include <d3dx9/math.h>
#include <strings.h>

#include <algorithm>
#include <cstring>

namespace prism::d3dx9 {

namespace {

// Keeps the effect's parameter values and puts the current pass's states, textures, program and
// constants on the device. Handles are addresses inside m_handles, numbered values first, then
// techniques, then passes; parameters and techniques can also be given by name. A frame runs
// Begin, BeginPass, draws, EndPass, End, and m_begun and m_pass decide which calls are accepted.
// Setters store at once; inside a pass, numeric changes are marked and sent before the next draw,
// while textures are bound immediately.
constexpr const char* kCreator = "Prism effect compiler (glslang HLSL, SPIRV-Cross GLSL)";

bool IsTextureType(D3DXPARAMETER_TYPE t) { return t >= D3DXPT_TEXTURE && t <= D3DXPT_TEXTURECUBE; }

}  // namespace

Effect::Effect(IDirect3DDevice9* device, EffectContent content) : DeviceChild(device), m_content(std::move(content)) {
  size_t count = m_content.values.size() + m_content.techniques.size();
  for (const TechniqueInfo& t : m_content.techniques) {
    m_passBase.push_back(count);
    count += t.passes.size();
  }
  m_handles.assign(count + 1, 0);
  // Names are looked up through tables, so SetTexture("name") and the
  // like cost the same with a hundred thousand parameters (the first of a
  // name is found, as a search in declaration order finds it).
  for (size_t i = 0; i < m_content.parameterCount; ++i) m_parameterByName.emplace(m_content.values[i].name, i);
  for (size_t t = 0; t < m_content.techniques.size(); ++t) m_techniqueByName.emplace(m_content.techniques[t].name, t);
  m_savedStates.resize(m_content.techniques.size());
  if (!m_content.techniques.empty()) m_technique = 0;
  m_constants = d3d9::ConstantStorageOf(device);
  for (TechniqueInfo& t : m_content.techniques) {
    for (PassInfo& pass : t.passes) {
      for (const StateAssignment& a : pass.states) {
        pass.expressionStates = pass.expressionStates || a.expression;
        if (a.info->kind == StateKind::Texture) {
          pass.textures.emplace_back(a.index, TextureIndex(a.parameter.empty() ? nullptr : Value(a.parameter.c_str())));
        } else if (a.info->kind == StateKind::SamplerObject) {
          const ParameterDecl* sampler = SamplerOf(a);
          const bool named = sampler && !sampler->samplerTexture.empty();
          pass.textures.emplace_back(a.index, TextureIndex(named ? Value(sampler->samplerTexture.c_str()) : nullptr));
        }
      }
      for (size_t unit = 0; unit < pass.program.samplers.size(); ++unit) {
        const int s = pass.program.samplers[unit];
        pass.textures.emplace_back(static_cast<DWORD>(unit),
                                   TextureIndex(s >= 0 ? Value(m_content.declarations[s].samplerTexture.c_str()) : nullptr));
      }
    }
  }
}

// An effect destroyed between Begin and End still gives the device its saved state back.
Effect::~Effect() {
  if (m_begun) End();
  // The hook was given this object's bare address, so it has to be withdrawn before the memory
  // goes.
  d3d9::SetBeforeDraw(Device(), nullptr, this);
}

bool Effect::HasInterface(REFIID riid) const { return riid == IID_ID3DXEffect || riid == IID_ID3DXBaseEffect; }

// --- Handles ---------------------------------------------------------------

ParameterValue* Effect::Value(D3DXHANDLE h) {
  if (!h) return nullptr;
  if (IsHandle(h)) {
    size_t i = static_cast<size_t>(h - m_handles.data());
    return i < m_content.values.size() ? &m_content.values[i] : nullptr;
  }
  auto found = m_parameterByName.find(h);
  return found == m_parameterByName.end() ? nullptr : &m_content.values[found->second];
}

int Effect::TechniqueIndex(D3DXHANDLE h) const {
  if (!h) return -1;
  if (IsHandle(h)) {
    size_t i = static_cast<size_t>(h - m_handles.data()) - m_content.values.size();
    return h - m_handles.data() >= static_cast<ptrdiff_t>(m_content.values.size()) && i < m_content.techniques.size()
               ? static_cast<int>(i)
               : -1;
  }
  auto found = m_techniqueByName.find(h);
  return found == m_techniqueByName.end() ? -1 : static_cast<int>(found->second);
}

bool Effect::PassIndex(D3DXHANDLE h, size_t& t, size_t& p) const {
  if (!IsHandle(h)) return false;
  const size_t i = static_cast<size_t>(h - m_handles.data());
  // The technique whose passes start last at or before the handle.
  auto after = std::upper_bound(m_passBase.begin(), m_passBase.end(), i);
  if (after == m_passBase.begin()) return false;
  t = static_cast<size_t>(after - m_passBase.begin()) - 1;
  if (i >= m_passBase[t] + m_content.techniques[t].passes.size()) return false;
  p = i - m_passBase[t];
  return true;
}

// Tries parameter, technique and pass in that order, so a name shared by a parameter and a
// technique means the parameter.
const std::vector<size_t>* Effect::AnnotationsOf(D3DXHANDLE h) {
  if (ParameterValue* v = Value(h)) return &v->annotations;
  int t = TechniqueIndex(h);
  if (t >= 0) return &m_content.techniques[t].annotations;
  size_t ti, pi;
  if (PassIndex(h, ti, pi)) return &m_content.techniques[ti].passes[pi].annotations;
  return nullptr;
}

// --- Descriptions and lookup -------------------------------------------------

STDMETHODIMP Effect::GetDesc(D3DXEFFECT_DESC* pDesc) {
  if (!pDesc) return D3DERR_INVALIDCALL;
  pDesc->Creator = kCreator;
  // Not values.size(), which would count the annotation values as well.
  pDesc->Parameters = static_cast<UINT>(m_content.parameterCount);
  pDesc->Techniques = static_cast<UINT>(m_content.techniques.size());
  pDesc->Functions = 0;
  return D3D_OK;
}

STDMETHODIMP Effect::GetParameterDesc(D3DXHANDLE hParameter, D3DXPARAMETER_DESC* pDesc) {
  ParameterValue* v = Value(hParameter);
  if (!v || !pDesc) return D3DERR_INVALIDCALL;
  // The strings point into the effect's own storage, so they are good only while the effect lives.
  pDesc->Name = v->name.c_str();
  pDesc->Semantic = v->semantic.empty() ? nullptr : v->semantic.c_str();
  pDesc->Class = v->cls;
  pDesc->Type = v->type;
  pDesc->Rows = v->rows;
  pDesc->Columns = v->columns;
  pDesc->Elements = v->elements;
  pDesc->Annotations = static_cast<UINT>(v->annotations.size());
  pDesc->StructMembers = 0;
  pDesc->Flags = v->flags;
  pDesc->Bytes = v->Bytes();
  return D3D_OK;
}

STDMETHODIMP Effect::GetTechniqueDesc(D3DXHANDLE hTechnique, D3DXTECHNIQUE_DESC* pDesc) {
  int t = TechniqueIndex(hTechnique);
  if (t < 0 || !pDesc) return D3DERR_INVALIDCALL;
  const TechniqueInfo& info = m_content.techniques[t];
  pDesc->Name = info.name.empty() ? nullptr : info.name.c_str();
  pDesc->Passes = static_cast<UINT>(info.passes.size());
  pDesc->Annotations = static_cast<UINT>(info.annotations.size());
  return D3D_OK;
}

STDMETHODIMP Effect::GetPassDesc(D3DXHANDLE hPass, D3DXPASS_DESC* pDesc) {
  size_t t, p;
  if (!pDesc || !PassIndex(hPass, t, p)) return D3DERR_INVALIDCALL;
  const PassInfo& info = m_content.techniques[t].passes[p];
  pDesc->Name = info.name.empty() ? nullptr : info.name.c_str();
  pDesc->Annotations = static_cast<UINT>(info.annotations.size());
  // Shaders run as GL programs; there is no Direct3D shader byte code.
  pDesc->pVertexShaderFunction = nullptr;
  pDesc->pPixelShaderFunction = nullptr;
  return D3D_OK;
}

STDMETHODIMP_(D3DXHANDLE) Effect::GetParameter(D3DXHANDLE hParameter, UINT Index) {
  if (hParameter) return nullptr;  // no struct parameters
  // The bound is parameterCount, because the values beyond it are annotations.
  return Index < m_content.parameterCount ? ValueHandle(Index) : nullptr;
}

STDMETHODIMP_(D3DXHANDLE) Effect::GetParameterByName(D3DXHANDLE hParameter, LPCSTR pName) {
  if (hParameter || !pName) return nullptr;
  auto found = m_parameterByName.find(pName);
  return found == m_parameterByName.end() ? nullptr : ValueHandle(found->second);
}

// Semantics are compared without regard to case, unlike parameter names.
STDMETHODIMP_(D3DXHANDLE) Effect::GetParameterBySemantic(D3DXHANDLE hParameter, LPCSTR pSemantic) {
  if (hParameter || !pSemantic) return nullptr;
  for (size_t i = 0; i < m_content.parameterCount; ++i)
    if (strcasecmp(m_content.values[i].semantic.c_str(), pSemantic) == 0) return ValueHandle(i);
  return nullptr;
}

STDMETHODIMP_(D3DXHANDLE) Effect::GetTechnique(UINT Index) {
  return Index < m_content.techniques.size() ? TechniqueHandle(Index) : nullptr;
}

STDMETHODIMP_(D3DXHANDLE) Effect::GetTechniqueByName(LPCSTR pName) {
  if (!pName) return nullptr;
  const int t = TechniqueIndex(pName);
  return t < 0 ? nullptr : TechniqueHandle(static_cast<size_t>(t));
}

STDMETHODIMP_(D3DXHANDLE) Effect::GetPass(D3DXHANDLE hTechnique, UINT Index) {
  int t = TechniqueIndex(hTechnique);
  if (t < 0 || Index >= m_content.techniques[t].passes.size()) return nullptr;
  return PassHandle(t, Index);
}

STDMETHODIMP_(D3DXHANDLE) Effect::GetPassByName(D3DXHANDLE hTechnique, LPCSTR pName) {
  int t = TechniqueIndex(hTechnique);
  if (t < 0 || !pName) return nullptr;
  const auto& passes = m_content.techniques[t].passes;
  for (size_t p = 0; p < passes.size(); ++p)
    if (passes[p].name == pName) return PassHandle(t, p);
  return nullptr;
}

STDMETHODIMP_(D3DXHANDLE) Effect::GetAnnotation(D3DXHANDLE hObject, UINT Index) {
  const std::vector<size_t>* list = AnnotationsOf(hObject);
  if (!list || Index >= list->size()) return nullptr;
  // An annotation is a value like a parameter, so its handle works with the ordinary getters.
  return ValueHandle((*list)[Index]);
}

STDMETHODIMP_(D3DXHANDLE) Effect::GetAnnotationByName(D3DXHANDLE hObject, LPCSTR pName) {
  const std::vector<size_t>* list = AnnotationsOf(hObject);
  if (!list || !pName) return nullptr;
  for (size_t i : *list)
    if (m_content.values[i].name == pName) return ValueHandle(i);
  return nullptr;
}

// --- Values ------------------------------------------------------------------

HRESULT Effect::Changed(ParameterValue& v) {
  if (!v.pending) {
    v.pending = true;
    m_changed.push_back(&v);
  }
  if (m_pass >= 0) m_constantsDirty = true;
  return D3D_OK;
}

void Effect::BeforeDraw(void* effect) {
  auto* self = static_cast<Effect*>(effect);
  if (self->m_constantsDirty && self->m_pass >= 0) self->SendConstants(false);
}

STDMETHODIMP Effect::SetValue(D3DXHANDLE hParameter, LPCVOID pData, UINT Bytes) {
  ParameterValue* v = Value(hParameter);
  if (!v || !pData) return D3DERR_INVALIDCALL;
  if (IsTextureType(v->type)) {
    // For a texture the data is the interface pointer itself, so at least a pointer's size is
    // required.
    if (Bytes < sizeof(IDirect3DBaseTexture9*)) return D3DERR_INVALIDCALL;
    IDirect3DBaseTexture9* texture;
    std::memcpy(&texture, pData, sizeof texture);
    return SetTexture(hParameter, texture);
  }
  // Fewer bytes than the parameter holds are allowed and change only its beginning; more are
  // refused.
  if (!v->IsNumeric() || Bytes > v->Bytes()) return D3DERR_INVALIDCALL;
  std::memcpy(v->words.data(), pData, Bytes);
  if (v->type == D3DXPT_BOOL)
    for (uint32_t& w : v->words) w = w != 0;
  return Changed(*v);
}

STDMETHODIMP Effect::GetValue(D3DXHANDLE hParameter, LPVOID pData, UINT Bytes) {
  ParameterValue* v = Value(hParameter);
  if (!v || !pData) return D3DERR_INVALIDCALL;
  if (IsTextureType(v->type)) {
    if (Bytes < sizeof(IDirect3DBaseTexture9*)) return D3DERR_INVALIDCALL;
    IDirect3DBaseTexture9* texture = v->texture.Get();
    // The caller receives a reference of its own and has to release it.
    if (texture) texture->AddRef();
    std::memcpy(pData, &texture, sizeof texture);
    return D3D_OK;
  }
  // Unlike SetValue, this wants room for the whole value and accepts a larger buffer, of which
  // only v->Bytes() are written.
  if (!v->IsNumeric() || Bytes < v->Bytes()) return D3DERR_INVALIDCALL;
  std::memcpy(pData, v->words.data(), v->Bytes());
  return D3D_OK;
}

STDMETHODIMP Effect::SetBool(D3DXHANDLE hParameter, BOOL b) { return SetInt(hParameter, b ? 1 : 0); }

// A float parameter is tested as a float, so 0.5 reads as TRUE.
STDMETHODIMP Effect::GetBool(D3DXHANDLE hParameter, BOOL* pb) {
  ParameterValue* v = Value(hParameter);
  if (!v || !pb || !v->IsNumeric()) return D3DERR_INVALIDCALL;
  *pb = v->type == D3DXPT_FLOAT ? v->Float(0) != 0.0f : v->Int(0) != 0;
  return D3D_OK;
}

// Writes component 0 only; the other components of a vector or matrix keep their values.
STDMETHODIMP Effect::SetInt(D3DXHANDLE hParameter, INT n) {
  ParameterValue* v = Value(hParameter);
  if (!v || !v->IsNumeric()) return D3DERR_INVALIDCALL;
  v->SetInt(0, n);
  return Changed(*v);
}

STDMETHODIMP Effect::GetInt(D3DXHANDLE hParameter, INT* pn) {
  ParameterValue* v = Value(hParameter);
  if (!v || !pn || !v->IsNumeric()) return D3DERR_INVALIDCALL;
  *pn = v->Int(0);
  return D3D_OK;
}

STDMETHODIMP Effect::SetFloat(D3DXHANDLE hParameter, FLOAT f) {
  ParameterValue* v = Value(hParameter);
  if (!v || !v->IsNumeric()) return D3DERR_INVALIDCALL;
  v->SetFloat(0, f);
  return Changed(*v);
}

STDMETHODIMP Effect::GetFloat(D3DXHANDLE hParameter, FLOAT* pf) {
  ParameterValue* v = Value(hParameter);
  if (!v || !pf || !v->IsNumeric()) return D3DERR_INVALIDCALL;
  *pf = v->Float(0);
  return D3D_OK;
}

// A Count beyond the parameter's size is cut off without an error: with 16 components, 20 writes
// 16 and 3 writes the first 3. A null array is accepted when Count is 0.
STDMETHODIMP Effect::SetFloatArray(D3DXHANDLE hParameter, const FLOAT* pf, UINT Count) {
  ParameterValue* v = Value(hParameter);
  if (!v || (!pf && Count) || !v->IsNumeric()) return D3DERR_INVALIDCALL;
  for (UINT i = 0; i < Count && i < v->ComponentCount(); ++i) v->SetFloat(i, pf[i]);
  return Changed(*v);
}

STDMETHODIMP Effect::GetFloatArray(D3DXHANDLE hParameter, FLOAT* pf, UINT Count) {
  ParameterValue* v = Value(hParameter);
  if (!v || (!pf && Count) || !v->IsNumeric()) return D3DERR_INVALIDCALL;
  // Entries of pf past the parameter's last component are left as they were, and the call still
  // succeeds.
  for (UINT i = 0; i < Count && i < v->ComponentCount(); ++i) pf[i] = v->Float(i);
  return D3D_OK;
}

STDMETHODIMP Effect::SetVector(D3DXHANDLE hParameter, const D3DXVECTOR4* pVector) {
  ParameterValue* v = Value(hParameter);
  if (!v || !pVector || !v->IsNumeric() || v->cls == D3DXPC_MATRIX_ROWS || v->cls == D3DXPC_MATRIX_COLUMNS)
    return D3DERR_INVALIDCALL;
  const float f[4] = {pVector->x, pVector->y, pVector->z, pVector->w};
  // A parameter with fewer than four components takes the leading ones: a float3 gets x, y and z,
  // and w is dropped.
  for (UINT i = 0; i < 4 && i < v->rows * v->columns; ++i) v->SetFloat(i, f[i]);
  return Changed(*v);
}

STDMETHODIMP Effect::GetVector(D3DXHANDLE hParameter, D3DXVECTOR4* pVector) {
  ParameterValue* v = Value(hParameter);
  if (!v || !pVector || !v->IsNumeric() || v->cls == D3DXPC_MATRIX_ROWS || v->cls == D3DXPC_MATRIX_COLUMNS)
    return D3DERR_INVALIDCALL;
  // Components the parameter lacks come back as 0, so a float2 gives (a, b, 0, 0).
  float f[4] = {0, 0, 0, 0};
  for (UINT i = 0; i < 4 && i < v->rows * v->columns; ++i) f[i] = v->Float(i);
  *pVector = D3DXVECTOR4(f[0], f[1], f[2], f[3]);
  return D3D_OK;
}

STDMETHODIMP Effect::SetMatrix(D3DXHANDLE hParameter, const D3DXMATRIX* pMatrix) {
  ParameterValue* v = Value(hParameter);
  if (!v || !pMatrix || (v->cls != D3DXPC_MATRIX_ROWS && v->cls != D3DXPC_MATRIX_COLUMNS)) return D3DERR_INVALIDCALL;
  if (v->type == D3DXPT_FLOAT && v->rows == 4 && v->columns == 4 && v->words.size() == 16) {
    // A float4x4 holds the matrix's words as they are; the same matrix again changes nothing.
    if (std::memcmp(v->words.data(), pMatrix, 64) == 0) return D3D_OK;
    std::memcpy(v->words.data(), pMatrix, 64);
    return Changed(*v);
  }
  for (UINT r = 0; r < v->rows; ++r)
    for (UINT c = 0; c < v->columns; ++c) v->SetFloat(r * v->columns + c, pMatrix->m[r][c]);
  return Changed(*v);
}

STDMETHODIMP Effect::GetMatrix(D3DXHANDLE hParameter, D3DXMATRIX* pMatrix) {
  ParameterValue* v = Value(hParameter);
  if (!v || !pMatrix || (v->cls != D3DXPC_MATRIX_ROWS && v->cls != D3DXPC_MATRIX_COLUMNS)) return D3DERR_INVALIDCALL;
  // Cells outside the parameter's rows and columns stay 0.
  std::memset(pMatrix, 0, sizeof(D3DMATRIX));
  for (UINT r = 0; r < v->rows; ++r)
    for (UINT c = 0; c < v->columns; ++c) pMatrix->m[r][c] = v->Float(r * v->columns + c);
  return D3D_OK;
}

STDMETHODIMP Effect::SetMatrixTranspose(D3DXHANDLE hParameter, const D3DXMATRIX* pMatrix) {
  if (!pMatrix) return D3DERR_INVALIDCALL;
  D3DXMATRIX t;
  // The whole 4x4 is transposed before SetMatrix cuts it to size, so a parameter that is not
  // square gets the right cells: with 3 columns, component 7 comes from m[1][2].
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) t.m[r][c] = pMatrix->m[c][r];
  return SetMatrix(hParameter, &t);
}

STDMETHODIMP Effect::GetMatrixTranspose(D3DXHANDLE hParameter, D3DXMATRIX* pMatrix) {
  D3DXMATRIX m;
  // Passing null on lets GetMatrix refuse a missing pMatrix, so the loop below can write without
  // testing it again.
  HRESULT hr = GetMatrix(hParameter, pMatrix ? &m : nullptr);
  if (FAILED(hr)) return hr;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) pMatrix->m[r][c] = m.m[c][r];
  return D3D_OK;
}

STDMETHODIMP Effect::SetString(D3DXHANDLE hParameter, LPCSTR pString) {
  ParameterValue* v = Value(hParameter);
  if (!v || !pString || v->type != D3DXPT_STRING) return D3DERR_INVALIDCALL;
  // Does not go through Changed, because strings are not sent as shader constants.
  v->text = pString;
  return D3D_OK;
}

// The pointer leads into the effect's own text: the next SetString on this parameter, or the
// effect's end, makes it invalid.
STDMETHODIMP Effect::GetString(D3DXHANDLE hParameter, LPCSTR* ppString) {
  ParameterValue* v = Value(hParameter);
  if (!v || !ppString || v->type != D3DXPT_STRING) return D3DERR_INVALIDCALL;
  *ppString = v->text.c_str();
  return D3D_OK;
}

STDMETHODIMP Effect::SetTexture(D3DXHANDLE hParameter, IDirect3DBaseTexture9* pTexture) {
  ParameterValue* v = Value(hParameter);
  if (!v || !IsTextureType(v->type)) return D3DERR_INVALIDCALL;
  v->texture = d3d9::ComPtr<IDirect3DBaseTexture9>(pTexture);
  // Textures do not wait for the dirty flag: inside a pass they are bound at once, and otherwise
  // the next BeginPass binds them.
  if (m_pass >= 0) ApplyTextures();
  return D3D_OK;
}

STDMETHODIMP Effect::GetTexture(D3DXHANDLE hParameter, IDirect3DBaseTexture9** ppTexture) {
  ParameterValue* v = Value(hParameter);
  if (!v || !ppTexture || !IsTextureType(v->type)) return D3DERR_INVALIDCALL;
  *ppTexture = v->texture.Get();
  if (*ppTexture) (*ppTexture)->AddRef();
  return D3D_OK;
}

// --- Techniques ----------------------------------------------------------------

STDMETHODIMP Effect::GetPool(ID3DXEffectPool** ppPool) {
  if (!ppPool) return D3DERR_INVALIDCALL;
  *ppPool = nullptr;
  return D3D_OK;
}

STDMETHODIMP Effect::SetTechnique(D3DXHANDLE hTechnique) {
  int t = TechniqueIndex(hTechnique);
  // Refused between Begin and End, because m_pass and the saved states belong to the technique
  // that was current at Begin.
  if (t < 0 || m_begun) return D3DERR_INVALIDCALL;
  m_technique = t;
  return D3D_OK;
}

STDMETHODIMP_(D3DXHANDLE) Effect::GetCurrentTechnique() {
  return m_technique >= 0 ? TechniqueHandle(static_cast<size_t>(m_technique)) : nullptr;
}

// Goes by the marks BuildPass left at creation and asks the device nothing; one unsupported pass
// fails the whole technique.
STDMETHODIMP Effect::ValidateTechnique(D3DXHANDLE hTechnique) {
  const int t = TechniqueIndex(hTechnique);
  if (t < 0) return D3DERR_INVALIDCALL;
  for (const PassInfo& pass : m_content.techniques[t].passes)
    if (!pass.unsupported.empty()) return E_FAIL;
  return D3D_OK;
}

// Searches from the technique after the given one, or from the first when the handle is null.
STDMETHODIMP Effect::FindNextValidTechnique(D3DXHANDLE hTechnique, D3DXHANDLE* pTechnique) {
  if (!pTechnique) return D3DERR_INVALIDCALL;
  *pTechnique = nullptr;
  size_t next = 0;
  if (hTechnique) {
    int t = TechniqueIndex(hTechnique);
    if (t < 0) return D3DERR_INVALIDCALL;
    next = static_cast<size_t>(t) + 1;
  }
  for (; next < m_content.techniques.size(); ++next) {
    if (ValidateTechnique(TechniqueHandle(next)) == D3D_OK) {
      *pTechnique = TechniqueHandle(next);
      return D3D_OK;
    }
  }
  return S_FALSE;  // no technique after it runs on this device
}

STDMETHODIMP_(BOOL) Effect::IsParameterUsed(D3DXHANDLE hParameter, D3DXHANDLE hTechnique) {
  ParameterValue* v = Value(hParameter);
  int t = TechniqueIndex(hTechnique);
  if (!v || t < 0) return FALSE;
  // Programs refer to parameters by value index, which the pointer difference recovers.
  const int index = static_cast<int>(v - m_content.values.data());
  for (const PassInfo& pass : m_content.techniques[t].passes) {
    const PassProgram& pp = pass.program;
    auto uses = [&](const std::vector<int>& list) { return std::find(list.begin(), list.end(), index) != list.end(); };
    if (uses(pp.vsMembers) || uses(pp.psMembers) || uses(pp.samplers)) return TRUE;
    // Shaders list samplers, not textures, so a texture counts as used through the sampler that
    // names it.
    for (int s : pp.samplers)
      if (s >= 0 && m_content.declarations[s].samplerTexture == v->name) return TRUE;
    for (const StateAssignment& a : pass.states)
      if (a.parameter == v->name) return TRUE;
  }
  return FALSE;
}

// --- The pass protocol ---------------------------------------------------------

STDMETHODIMP Effect::Begin(UINT* pPasses, DWORD Flags) {
  if (m_begun || m_technique < 0) return D3DERR_INVALIDCALL;
  m_begun = true;
  m_beginFlags = Flags;
  m_pass = -1;
  m_restore = nullptr;
  if (!(Flags & D3DXFX_DONOTSAVESTATE)) {
    // The block with sampler states is a separate one from the block without.
    m_restore = SavedStates(!(Flags & D3DXFX_DONOTSAVESAMPLERSTATE));
    // The block is reused from one Begin to the next, so it has to take in the device's present
    // values each time. If no block could be made, Begin still succeeds and End restores nothing.
    if (m_restore) m_restore->Capture();
  }
  if (pPasses) *pPasses = static_cast<UINT>(m_content.techniques[m_technique].passes.size());
  return D3D_OK;
}

STDMETHODIMP Effect::Pass(UINT Pass) { return BeginPass(Pass); }

// Does not ask for EndPass first: a second BeginPass simply moves on to the new pass.
STDMETHODIMP Effect::BeginPass(UINT Pass) {
  if (!m_begun || Pass >= m_content.techniques[m_technique].passes.size()) return D3DERR_INVALIDCALL;
  m_pass = static_cast<int>(Pass);
  ApplyPass();
  return D3D_OK;
}

STDMETHODIMP Effect::CommitChanges() {
  if (m_pass < 0) return D3DERR_INVALIDCALL;
  ApplyExpressionStates();
  if (m_constantsDirty) SendConstants(false);
  ApplyTextures();
  return D3D_OK;
}

STDMETHODIMP Effect::EndPass() {
  if (m_pass < 0) return D3DERR_INVALIDCALL;
  // Draws between EndPass and End still use the pass's program.
  if (m_constantsDirty) SendConstants(false);
  m_pass = -1;
  return D3D_OK;
}

// Also works while a pass is open. The program and the hook are taken off before the saved states
// go back.
STDMETHODIMP Effect::End() {
  if (!m_begun) return D3DERR_INVALIDCALL;
  m_pass = -1;
  m_begun = false;
  d3d9::SetProgramOverride(Device(), nullptr);
  d3d9::SetBeforeDraw(Device(), nullptr, this);
  if (m_restore) m_restore->Apply();
  m_restore = nullptr;
  return D3D_OK;
}

STDMETHODIMP Effect::GetDevice(IDirect3DDevice9** ppDevice) { return this->GetDeviceRef(ppDevice); }

// Programs belong to the GL share group, which outlives device resets; the
// state blocks are let go, as the published effect does,
// and recorded again at the next Begin.
STDMETHODIMP Effect::OnLostDevice() {
  // Refused while begun, because End still needs the block that m_restore got from m_savedStates.
  if (m_begun) return D3DERR_INVALIDCALL;
  for (auto& blocks : m_savedStates)
    for (auto& block : blocks) block = nullptr;
  return D3D_OK;
}
STDMETHODIMP Effect::OnResetDevice() { return D3D_OK; }

// Keeps one block for each technique and sampler choice, recorded on first use. On failure the
// slot stays empty, so the next Begin tries again. The caller must have a current technique.
IDirect3DStateBlock9* Effect::SavedStates(bool samplers) {
  d3d9::ComPtr<IDirect3DStateBlock9>& slot = m_savedStates[m_technique][samplers ? 1 : 0];
  if (slot) return slot.Get();
  IDirect3DDevice9* device = Device();
  // Recording sets nothing on the device: each state is set to its own value
  // so the block holds exactly the states the technique changes.
  if (FAILED(device->BeginStateBlock())) return nullptr;
  for (const PassInfo& pass : m_content.techniques[m_technique].passes) {
    for (const StateAssignment& a : pass.states) {
      // Leaving out sampler states does not leave out textures, which are recorded in both kinds
      // of block.
      if (a.info->kind == StateKind::Sampler && !samplers) continue;
      if (a.info->kind == StateKind::SamplerObject) {
        RecordTexture(device, a.index);
        if (const ParameterDecl* s = SamplerOf(a); s && samplers)
          for (const SamplerState& st : s->samplerStates) RecordSamplerState(device, a.index, st.state);
        continue;
      }
      RecordPassState(device, a);
    }
    // ApplyPass also sets textures and sampler states for the samplers the shaders read. No state
    // assignment mentions those, so they are recorded separately.
    for (size_t unit = 0; unit < pass.program.samplers.size(); ++unit) {
      RecordTexture(device, static_cast<DWORD>(unit));
      const int s = pass.program.samplers[unit];
      if (s < 0 || !samplers) continue;
      for (const SamplerState& st : m_content.declarations[s].samplerStates)
        RecordSamplerState(device, static_cast<DWORD>(unit), st.state);
    }
  }
  IDirect3DStateBlock9* block = nullptr;
  if (FAILED(device->EndStateBlock(&block))) return nullptr;
  // Takes over the reference EndStateBlock returned; the plain pointer given back belongs to the
  // slot.
  slot = d3d9::ComPtr<IDirect3DStateBlock9>::Adopt(block);
  return block;
}

// Null when the name is not that of a sampler; callers then set no sampler states.
const ParameterDecl* Effect::SamplerOf(const StateAssignment& a) const {
  for (const ParameterDecl& d : m_content.declarations)
    if (d.name == a.parameter && d.type >= D3DXPT_SAMPLER && d.type <= D3DXPT_SAMPLERCUBE) return &d;
  return nullptr;
}

void Effect::ApplySampler(DWORD unit, const ParameterDecl& sampler) {
  for (const SamplerState& st : sampler.samplerStates)
    Device()->SetSamplerState(unit, static_cast<D3DSAMPLERSTATETYPE>(st.state), st.value);
}

void Effect::ApplyPass() {
  IDirect3DDevice9* device = Device();
  const PassInfo& pass = m_content.techniques[m_technique].passes[m_pass];
  for (const StateAssignment& a : pass.states) {
    if (a.info->kind == StateKind::SamplerObject) {
      if (const ParameterDecl* s = SamplerOf(a)) ApplySampler(a.index, *s);
      continue;
    }
    if (a.expression) continue;
    const ParameterValue* v = a.parameter.empty() ? nullptr : Value(a.parameter.c_str());
    if (!a.parameter.empty() && (!v || !v->IsNumeric())) continue;
    ApplyPassState(device, a, v);
  }
  ApplyExpressionStates();
  const PassProgram& pp = pass.program;
  for (size_t unit = 0; unit < pp.samplers.size(); ++unit)
    if (pp.samplers[unit] >= 0) ApplySampler(static_cast<DWORD>(unit), m_content.declarations[pp.samplers[unit]]);
  ApplyTextures();
  const d3d9::ProgramOverride* program = nullptr;
  if (pass.programmable && pp.linked) program = &pp.linked->override;
  if (pass.programmable && pp.pixelStage) program = &pp.pixelStage->override;
  if (pass.programmable && pp.vertexStage) program = &pp.vertexStage->override;
  d3d9::SetProgramOverride(device, program);
  d3d9::SetBeforeDraw(device, &Effect::BeforeDraw, this);
  SendConstants(true);
}

void Effect::ApplyExpressionStates() {
  const PassInfo& pass = m_content.techniques[m_technique].passes[m_pass];
  // Most passes have none: a CommitChanges per object then costs nothing here.
  if (!pass.expressionStates) return;
  StateEvaluation context;
  context.functions = &m_content.functions;
  context.parameter = [this](const std::string& name) -> const ParameterValue* { return Value(name.c_str()); };
  ParameterValue value;
  std::string error;
  for (const StateAssignment& a : pass.states) {
    if (!a.expression) continue;
    context.state = a.info;
    // Checked when the effect was created; a value that cannot be had now
    // leaves the state as it is.
    if (!EvaluateStateExpression(*a.expression, context, &value, &error)) continue;
    ShapeForState(*a.info, &value);
    ApplyPassState(Device(), a, &value);
  }
}

void Effect::ApplyTextures() {
  IDirect3DDevice9* device = Device();
  for (const auto& [unit, index] : m_content.techniques[m_technique].passes[m_pass].textures)
    device->SetTexture(unit, index >= 0 ? m_content.values[index].texture.Get() : nullptr);
}

void Effect::SendConstants(bool all) {
  m_constantsDirty = false;
  const PassInfo& pass = m_content.techniques[m_technique].passes[m_pass];
  const PassProgram& pp = pass.program;
  if (m_constants && pass.programmable && (pp.linked || pp.pixelStage || pp.vertexStage)) {
    const CompiledShader* stages[2] = {pp.vs.get(), pp.ps.get()};
    const std::vector<int>* members[2] = {&pp.vsMembers, &pp.psMembers};
    for (int s = 0; s < 2; ++s) {
      if (!stages[s] || stages[s]->blockName.empty()) continue;
      const CompiledShader& shader = *stages[s];
      m_constants->Reserve(s, shader.blockSize);
      for (size_t m = 0; m < shader.uniforms.size() && m < members[s]->size(); ++m) {
        const int index = (*members[s])[m];
        if (index < 0 || (!all && !m_content.values[index].pending)) continue;
        const UniformMember& u = shader.uniforms[m];
        PackMember(u, m_content.values[index], m_member);
        m_constants->Write(s, u.offset, m_member.data(), m_member.size());
      }
    }
  }
  for (ParameterValue* v : m_changed) v->pending = false;
  m_changed.clear();
}

}  // namespace prism::d3dx9
