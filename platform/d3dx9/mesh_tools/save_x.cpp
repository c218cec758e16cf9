// D3DXSaveMeshToX: a mesh written as an X file of one Mesh object with its
// normals, texture coordinates, vertex colours and material list, in the
// text or the binary encoding (32-bit floats) that D3DXLoadMeshFromX reads.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "d3dx9/file_bytes.h"
#include "mesh_access.h"

namespace prism::d3dx9 {
namespace {

// Writes objects, numbers and strings in one of the two encodings; numbers
// come in groups (a structure's members), groups in arrays.
class XWriter {
 public:
  explicit XWriter(bool binary) : m_binary(binary) {
    Raw(binary ? "xof 0303bin 0032" : "xof 0303txt 0032\n\n");
  }

  void Open(const char* name) {
    if (m_binary) {
      Name(name);
      Token(10);
    } else {
      Line(std::string(name) + " {");
      ++m_depth;
    }
  }
  void Close() {
    if (m_binary) {
      Token(11);
    } else {
      --m_depth;
      Line("}");
    }
  }
  // A lone count or value: "n;".
  void Count(DWORD n) { Integers(&n, 1, 1); }
  // count groups of `width` integers: "3;0,1,2;,\n...;;" in text.
  void Integers(const DWORD* values, size_t count, size_t width, size_t lead = 0) {
    if (m_binary) {
      Token(6);
      U32((DWORD)(count * width));
      for (size_t i = 0; i < count * width; ++i) U32(values[i]);
      return;
    }
    Group(count, width, [&](size_t i) { return std::to_string(values[i]); }, lead);
  }
  // count groups of `width` floats.
  void Floats(const float* values, size_t count, size_t width) {
    if (m_binary) {
      Token(7);
      U32((DWORD)(count * width));
      for (size_t i = 0; i < count * width; ++i) {
        DWORD bits;
        std::memcpy(&bits, &values[i], 4);
        U32(bits);
      }
      return;
    }
    Group(count, width, [&](size_t i) {
      char text[32];
      std::snprintf(text, sizeof text, "%.9g", values[i]);
      return std::string(text);
    });
  }
  void String(const std::string& text) {
    if (m_binary) {
      Token(2);
      U32((DWORD)text.size());
      Raw(text);
      Token(20);
    } else {
      Line("\"" + text + "\";");
    }
  }

  const std::string& Bytes() const { return m_out; }

 private:
  // Text: a group's count members (the first `lead`) end in ';', its other
  // members are joined by ',' (a list) or each end in ';' (a structure);
  // groups are joined by ',' and the array ends in ';'.
  template <class Format>
  void Group(size_t count, size_t width, Format format, size_t lead = 0) {
    for (size_t g = 0; g < count; ++g) {
      std::string line;
      for (size_t m = 0; m < width; ++m) {
        line += format(g * width + m);
        if (m < lead) line += ";";
        else if (lead > 0) line += m + 1 < width ? "," : ";";
        else if (width > 1) line += ";";
      }
      line += (count == 1 && width == 1) || g + 1 == count ? ";" : ",";
      Line(line);
    }
  }
  void Line(const std::string& text) { m_out += std::string(m_depth, ' ') + text + "\n"; }
  void Raw(const std::string& text) { m_out += text; }
  void Token(WORD id) {
    m_out += (char)(id & 0xFF);
    m_out += (char)(id >> 8);
  }
  void U32(DWORD v) {
    for (int i = 0; i < 4; ++i) m_out += (char)(v >> (8 * i));
  }
  void Name(const char* name) {
    Token(1);
    U32((DWORD)std::strlen(name));
    Raw(name);
  }

  bool m_binary;
  int m_depth = 0;
  std::string m_out;
};

float Channel(D3DCOLOR c, int shift) { return ((c >> shift) & 0xFF) / 255.0f; }

}  // namespace
}  // namespace prism::d3dx9

HRESULT WINAPI D3DXSaveMeshToX(LPCSTR pFilename, LPD3DXMESH pMesh, const DWORD*, const D3DXMATERIAL* pMaterials,
                               const D3DXEFFECTINSTANCE*, DWORD NumMaterials, DWORD Format) {
  using namespace prism::d3dx9;
  if (!pFilename || !pMesh || (NumMaterials && !pMaterials)) return D3DERR_INVALIDCALL;
  if (Format != D3DXF_FILEFORMAT_TEXT && Format != D3DXF_FILEFORMAT_BINARY) return D3DERR_INVALIDCALL;
  MeshView view;
  HRESULT hr = ReadMeshView(pMesh, &view);
  if (FAILED(hr)) return hr;
  D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
  if (FAILED(hr = pMesh->GetDeclaration(declaration))) return hr;
  int normal = -1, texcoord = -1, colour = -1;
  for (const D3DVERTEXELEMENT9* e = declaration; e->Stream != 0xFF; ++e) {
    if (e->UsageIndex != 0) continue;
    if (e->Usage == D3DDECLUSAGE_NORMAL) normal = e->Offset;
    if (e->Usage == D3DDECLUSAGE_TEXCOORD && e->Type == D3DDECLTYPE_FLOAT2) texcoord = e->Offset;
    if (e->Usage == D3DDECLUSAGE_COLOR) colour = e->Offset;
  }
  for (DWORD a : view.attributes)
    if (NumMaterials && a >= NumMaterials) return D3DERR_INVALIDCALL;  // a face without its material

  const DWORD n = view.NumVertices(), faces = view.NumFaces();
  auto column = [&](int offset, size_t floats) {
    std::vector<float> out((size_t)n * floats);
    for (DWORD i = 0; i < n; ++i) std::memcpy(&out[i * floats], &view.vertices[(size_t)i * view.stride + offset], floats * 4);
    return out;
  };
  std::vector<DWORD> faceList;
  faceList.reserve((size_t)faces * 4);
  for (DWORD f = 0; f < faces; ++f) faceList.insert(faceList.end(), {3, view.indices[f * 3], view.indices[f * 3 + 1], view.indices[f * 3 + 2]});

  XWriter x(Format == D3DXF_FILEFORMAT_BINARY);
  x.Open("Mesh");
  x.Count(n);
  x.Floats(column(0, 3).data(), n, 3);
  x.Count(faces);
  x.Integers(faceList.data(), faces, 4, 1);
  if (normal >= 0) {
    x.Open("MeshNormals");
    x.Count(n);
    x.Floats(column(normal, 3).data(), n, 3);
    x.Count(faces);
    x.Integers(faceList.data(), faces, 4, 1);
    x.Close();
  }
  if (texcoord >= 0) {
    x.Open("MeshTextureCoords");
    x.Count(n);
    x.Floats(column(texcoord, 2).data(), n, 2);
    x.Close();
  }
  if (colour >= 0) {
    x.Open("MeshVertexColors");
    x.Count(n);
    for (DWORD i = 0; i < n; ++i) {
      D3DCOLOR c;
      std::memcpy(&c, &view.vertices[(size_t)i * view.stride + colour], 4);
      const float rgba[4] = {Channel(c, 16), Channel(c, 8), Channel(c, 0), Channel(c, 24)};
      x.Integers(&i, 1, 1);
      x.Floats(rgba, 1, 4);
    }
    x.Close();
  }
  x.Open("MeshMaterialList");
  const DWORD materials = NumMaterials ? NumMaterials : 1;
  x.Count(materials);
  x.Count(faces);
  std::vector<DWORD> attributes = view.attributes;
  attributes.resize(faces, 0);
  if (!NumMaterials) attributes.assign(faces, 0);
  x.Integers(attributes.data(), faces, 1);
  for (DWORD m = 0; m < materials; ++m) {
    D3DMATERIAL9 material{};
    material.Diffuse = {0.5f, 0.5f, 0.5f, 1.0f};
    const char* texture = nullptr;
    if (NumMaterials) {
      material = pMaterials[m].MatD3D;
      texture = pMaterials[m].pTextureFilename;
    }
    x.Open("Material");
    const float face[4] = {material.Diffuse.r, material.Diffuse.g, material.Diffuse.b, material.Diffuse.a};
    const float specular[3] = {material.Specular.r, material.Specular.g, material.Specular.b};
    const float emissive[3] = {material.Emissive.r, material.Emissive.g, material.Emissive.b};
    x.Floats(face, 1, 4);
    x.Floats(&material.Power, 1, 1);
    x.Floats(specular, 1, 3);
    x.Floats(emissive, 1, 3);
    if (texture && *texture) {
      x.Open("TextureFilename");
      x.String(texture);
      x.Close();
    }
    x.Close();
  }
  x.Close();
  x.Close();
  return WriteFileBytes(pFilename, x.Bytes().data(), x.Bytes().size());
}
