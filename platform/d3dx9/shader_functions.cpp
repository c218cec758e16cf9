// The D3DX functions that read shader tokens: version, size, semantics, the
// profiles of a device and the disassembly.
#include <d3dx9.h>

#include <cstdio>

#include "shader_disassembler.h"
#include "shader_reader.h"
#include "shader_source.h"

namespace prism::d3dx9 {
namespace {

using namespace d3d9::bytecode;

// Shader functions are given no length: read up to the end token, at most this far.
constexpr size_t kMaxShaderTokens = 1u << 20;

bool Read(const DWORD* function, ParsedShader& shader) {
  std::string error;
  return function && ReadShader(reinterpret_cast<const uint32_t*>(function), kMaxShaderTokens, shader, error);
}

void Add(std::vector<D3DXSEMANTIC>& list, UINT usage, UINT index) {
  for (const D3DXSEMANTIC& s : list)
    if (s.Usage == usage && s.UsageIndex == index) return;
  list.push_back({usage, index});
}

std::vector<D3DXSEMANTIC> Inputs(const ParsedShader& shader) {
  std::vector<D3DXSEMANTIC> list;
  const bool ps = shader.stage == ShaderStage::Pixel;
  for (const Instruction& ins : shader.instructions) {
    const auto& d = ins.destination;
    if (ins.opcode == kDcl && d.type != kSampler && d.type != kMiscType) {
      if (!ps || shader.major >= 3) {
        if (d.type == kInput) Add(list, ins.usage, ins.usageIndex);
      } else {
        Add(list, d.type == kInput ? kUsageColor : kUsageTexCoord, d.number);
      }
    }
    if (ps && shader.major < 2) {  // ps_1_x: the colours read and the coordinates sampled
      for (const auto& s : ins.sources)
        if (s.type == kInput) Add(list, kUsageColor, s.number);
      if (ins.hasDestination && d.type == kAddrOrTexture && ins.opcode != kTexKill && shader.minor < 4)
        Add(list, kUsageTexCoord, d.number);
      if (shader.minor >= 4 && (ins.opcode == kTex || ins.opcode == kTexCoord) && !ins.sources.empty() &&
          ins.sources[0].type == kAddrOrTexture)
        Add(list, kUsageTexCoord, ins.sources[0].number);
    }
  }
  return list;
}

std::vector<D3DXSEMANTIC> Outputs(const ParsedShader& shader) {
  std::vector<D3DXSEMANTIC> list;
  const bool ps = shader.stage == ShaderStage::Pixel;
  if (ps && shader.major < 2) Add(list, kUsageColor, 0);
  for (const Instruction& ins : shader.instructions) {
    const auto& d = ins.destination;
    if (!ps && shader.major >= 3) {
      if (ins.opcode == kDcl && d.type == kTexCrdOrOutput) Add(list, ins.usage, ins.usageIndex);
      continue;
    }
    if (!ins.hasDestination || ins.opcode == kDcl) continue;
    switch (d.type) {
      case kRastOut: Add(list, d.number == 0 ? kUsagePosition : d.number == 1 ? kUsageFog : kUsagePSize, 0); break;
      case kAttrOut: Add(list, kUsageColor, d.number); break;
      case kTexCrdOrOutput: Add(list, kUsageTexCoord, d.number); break;
      case kColorOut: Add(list, kUsageColor, d.number); break;
      case kDepthOut: Add(list, kUsageDepth, 0); break;
      default: break;
    }
  }
  return list;
}

HRESULT Semantics(const DWORD* function, D3DXSEMANTIC* out, UINT* count, bool inputs) {
  ParsedShader shader;
  if (!count || !Read(function, shader)) return D3DERR_INVALIDCALL;
  const auto list = inputs ? Inputs(shader) : Outputs(shader);
  if (out)
    for (size_t i = 0; i < list.size() && i < MAXD3DDECLLENGTH; ++i) out[i] = list[i];
  *count = static_cast<UINT>(list.size());
  return D3D_OK;
}

LPCSTR Profile(IDirect3DDevice9* device, bool vertex) {
  D3DCAPS9 caps{};
  if (!device || FAILED(device->GetDeviceCaps(&caps))) return nullptr;
  const DWORD version = vertex ? caps.VertexShaderVersion : caps.PixelShaderVersion;
  const DWORD major = (version >> 8) & 0xFF, minor = version & 0xFF;
  if (major >= 3) return vertex ? "vs_3_0" : "ps_3_0";
  if (major == 2) return vertex ? (minor ? "vs_2_a" : "vs_2_0") : (minor ? "ps_2_a" : "ps_2_0");
  if (major == 1) return vertex ? "vs_1_1" : "ps_1_4";
  return nullptr;
}

}  // namespace
}  // namespace prism::d3dx9

using namespace prism::d3dx9;

DWORD WINAPI D3DXGetShaderVersion(const DWORD* pFunction) { return pFunction ? pFunction[0] : 0; }

UINT WINAPI D3DXGetShaderSize(const DWORD* pFunction) {
  prism::d3d9::bytecode::ParsedShader shader;
  return Read(pFunction, shader) ? static_cast<UINT>(shader.tokenCount * sizeof(DWORD)) : 0;
}

HRESULT WINAPI D3DXGetShaderInputSemantics(const DWORD* pFunction, D3DXSEMANTIC* pSemantics, UINT* pCount) {
  return Semantics(pFunction, pSemantics, pCount, true);
}

HRESULT WINAPI D3DXGetShaderOutputSemantics(const DWORD* pFunction, D3DXSEMANTIC* pSemantics, UINT* pCount) {
  return Semantics(pFunction, pSemantics, pCount, false);
}

LPCSTR WINAPI D3DXGetVertexShaderProfile(IDirect3DDevice9* pDevice) { return Profile(pDevice, true); }
LPCSTR WINAPI D3DXGetPixelShaderProfile(IDirect3DDevice9* pDevice) { return Profile(pDevice, false); }

HRESULT WINAPI D3DXDisassembleShader(const DWORD* pShader, BOOL /*EnableColorCode*/, LPCSTR pComments,
                                     LPD3DXBUFFER* ppDisassembly) {
  if (ppDisassembly) *ppDisassembly = nullptr;
  prism::d3d9::bytecode::ParsedShader shader;
  if (!ppDisassembly || !Read(pShader, shader)) return D3DERR_INVALIDCALL;
  std::string text = pComments ? std::string("// ") + pComments + "\n" : std::string();
  text += DisassembleShader(shader);
  return BytesBuffer(text.c_str(), text.size() + 1, ppDisassembly);
}
