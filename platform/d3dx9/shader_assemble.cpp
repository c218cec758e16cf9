// D3DXAssembleShader and D3DXAssembleShaderFromFileA: the text through the
// effects' preprocessor, then the assembler, into a buffer of tokens.
#include <d3dx9.h>

#include "effect_files.h"
#include "shader_assembler.h"
#include "shader_source.h"

namespace prism::d3dx9 {
namespace {

HRESULT Assemble(const std::string& source, const std::string& name, const D3DXMACRO* defines, LPD3DXINCLUDE include,
                 LPD3DXBUFFER* ppShader, LPD3DXBUFFER* ppErrors) {
  std::vector<Diagnostic> errors;
  PreprocessedSource pp;
  std::vector<uint32_t> tokens;
  if (!Preprocess(source, name, MacroList(defines), OpenIncludes(include), pp, errors) ||
      !AssembleShader(pp, tokens, errors)) {
    ErrorBuffer(errors, ppErrors);
    return D3DXERR_INVALIDDATA;
  }
  return BytesBuffer(tokens.data(), tokens.size() * sizeof(uint32_t), ppShader);
}

}  // namespace
}  // namespace prism::d3dx9

using namespace prism::d3dx9;

HRESULT WINAPI D3DXAssembleShader(LPCSTR pSrcData, UINT SrcDataLen, const D3DXMACRO* pDefines, LPD3DXINCLUDE pInclude,
                                  DWORD /*Flags*/, LPD3DXBUFFER* ppShader, LPD3DXBUFFER* ppErrorMsgs) {
  if (ppShader) *ppShader = nullptr;
  if (ppErrorMsgs) *ppErrorMsgs = nullptr;
  if (!pSrcData || !ppShader) return D3DERR_INVALIDCALL;
  return Assemble(std::string(pSrcData, SrcDataLen), "memory", pDefines, pInclude, ppShader, ppErrorMsgs);
}

HRESULT WINAPI D3DXAssembleShaderFromFileA(LPCSTR pSrcFile, const D3DXMACRO* pDefines, LPD3DXINCLUDE pInclude,
                                           DWORD /*Flags*/, LPD3DXBUFFER* ppShader, LPD3DXBUFFER* ppErrorMsgs) {
  if (ppShader) *ppShader = nullptr;
  if (ppErrorMsgs) *ppErrorMsgs = nullptr;
  if (!pSrcFile || !ppShader) return D3DERR_INVALIDCALL;
  std::string source;
  const HRESULT read = ReadEffectFile(pSrcFile, source);
  if (FAILED(read)) return read;
  return Assemble(source, pSrcFile, pDefines, pInclude, ppShader, ppErrorMsgs);
}
