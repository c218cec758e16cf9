// Macros, include handlers and error buffers for the layer's text front ends.
#include "shader_source.h"

#include <cstring>

#include "effect_files.h"

namespace prism::d3dx9 {

std::vector<std::pair<std::string, std::string>> MacroList(const D3DXMACRO* defines) {
  std::vector<std::pair<std::string, std::string>> macros;
  for (const D3DXMACRO* m = defines; m && m->Name; ++m) macros.emplace_back(m->Name, m->Definition ? m->Definition : "");
  return macros;
}

IncludeOpener OpenIncludes(LPD3DXINCLUDE include) {
  return [include](const std::string& file, const std::string& includer, std::string& contents, std::string& shown) {
    shown = file;
    if (include) {
      LPCVOID data = nullptr;
      UINT bytes = 0;
      if (FAILED(include->Open(D3DXINC_LOCAL, file.c_str(), nullptr, &data, &bytes)) || (!data && bytes)) return false;
      contents.assign(static_cast<const char*>(data), bytes);
      include->Close(data);
      return true;
    }
    const std::string path = FindIncludeFile(includer, file);
    if (path.empty() || FAILED(ReadEffectFile(path, contents))) return false;
    shown = path;
    return true;
  };
}

HRESULT BytesBuffer(const void* bytes, size_t size, LPD3DXBUFFER* ppBuffer) {
  ID3DXBuffer* buffer = nullptr;
  if (FAILED(D3DXCreateBuffer(static_cast<DWORD>(size), &buffer)) || !buffer) return E_OUTOFMEMORY;
  if (size) std::memcpy(buffer->GetBufferPointer(), bytes, size);
  *ppBuffer = buffer;
  return D3D_OK;
}

HRESULT ErrorBuffer(const std::vector<Diagnostic>& errors, LPD3DXBUFFER* ppErrors) {
  if (!ppErrors) return D3D_OK;
  std::string text;
  for (const Diagnostic& d : errors) text += FormatDiagnostic(d) + "\n";
  return BytesBuffer(text.c_str(), text.size() + 1, ppErrors);
}

}  // namespace prism::d3dx9
