// X files into one mesh: the header, MSZIP inflation, the parser, then the
// meshes as the file gives them joined into one vertex and index list. The
// file's vertices keep their numbers; a vertex that faces give different
// normals gets a copy per further normal, appended after the mesh's own
// vertices. Polygons become fans, winding and texture coordinates stay as
// written, and each mesh is moved by its frames' transforms.
#include "xfile_reader.h"

#include <cmath>
#include <cstring>
#include <unordered_map>

#include "fvf_layout.h"
#include "xfile_mszip.h"

namespace prism::d3dx9 {
namespace {

using xfile::FileContents;
using xfile::FileMesh;
using xfile::kNoFrame;
using Matrix = std::array<float, 16>;

constexpr DWORD kNone = 0xFFFFFFFF;

// What the scene draws a mesh without a material list with: mid-grey.
XMaterial DefaultMaterial() {
  XMaterial m;
  m.material.Diffuse = {0.5f, 0.5f, 0.5f, 1.0f};
  return m;
}

Matrix Multiply(const Matrix& a, const Matrix& b) {
  Matrix out{};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += a[r * 4 + k] * b[k * 4 + c];
      out[r * 4 + c] = sum;
    }
  return out;
}

bool IsIdentity(const Matrix& m) {
  for (int i = 0; i < 16; ++i)
    if (m[i] != (i % 5 == 0 ? 1.0f : 0.0f)) return false;
  return true;
}

// Each frame's transform to the file's space: its own, then its parents'.
std::vector<Matrix> GlobalTransforms(const FileContents& file) {
  std::vector<Matrix> global(file.frames.size());
  for (size_t i = 0; i < file.frames.size(); ++i) {
    const xfile::FileFrame& f = file.frames[i];
    global[i] = f.parent == kNoFrame ? f.local : Multiply(f.local, global[f.parent]);
  }
  return global;
}

// The inverse transpose of the upper 3 x 3, which carries normals; the
// matrix itself when it is singular.
std::array<float, 9> NormalMatrix(const Matrix& m) {
  auto at = [&](int r, int c) { return (double)m[r * 4 + c]; };
  double cof[9];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
      cof[r * 3 + c] = at(r1, c1) * at(r2, c2) - at(r1, c2) * at(r2, c1);
    }
  const double det = at(0, 0) * cof[0] + at(0, 1) * cof[1] + at(0, 2) * cof[2];
  std::array<float, 9> out;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out[r * 3 + c] = det != 0.0 ? (float)(cof[r * 3 + c] / det) : (float)at(r, c);
  return out;
}

// A file vertex with one normal value (-0 as +0): the key of its copy.
struct CopyKey {
  DWORD vertex;
  uint32_t normal[3];
  bool operator==(const CopyKey& o) const { return std::memcmp(this, &o, sizeof o) == 0; }
};
struct CopyKeyHash {
  size_t operator()(const CopyKey& k) const {
    uint64_t h = ((uint64_t)k.vertex * 0x9E3779B97F4A7C15ull) ^ ((uint64_t)k.normal[0] * 0xC2B2AE3D27D4EB4Full) ^
                 ((uint64_t)k.normal[1] * 0x165667B19E3779F9ull) ^ ((uint64_t)k.normal[2] * 0x27D4EB2F165667C5ull);
    return (size_t)(h ^ (h >> 32));
  }
};

// The output vertex of every face corner of one mesh, and the file vertex
// and normal each output vertex is made from.
struct MeshVertices {
  std::vector<DWORD> corners;  // output vertex per face corner
  std::vector<DWORD> source;   // file vertex of each copy appended after the file's
  std::vector<DWORD> normal;   // normal index per output vertex, kNone without one
};

// A vertex keeps the first normal a face gives it; a face that gives it
// another value uses a copy with that normal, one copy per value.
MeshVertices SplitByNormals(const FileMesh& mesh) {
  MeshVertices out;
  out.corners = mesh.faceIndices;
  if (mesh.normalIndices.empty()) return out;
  const DWORD n = mesh.vertexCount;
  out.normal.assign(n, kNone);
  const float* normals = mesh.normals.data();
  auto sameValue = [&](DWORD i, DWORD j) {
    return i == j || (normals[(size_t)i * 3] == normals[(size_t)j * 3] &&
                      normals[(size_t)i * 3 + 1] == normals[(size_t)j * 3 + 1] &&
                      normals[(size_t)i * 3 + 2] == normals[(size_t)j * 3 + 2]);
  };
  std::unordered_map<CopyKey, DWORD, CopyKeyHash> copies;
  for (size_t c = 0; c < out.corners.size(); ++c) {
    const DWORD v = mesh.faceIndices[c];
    const DWORD k = mesh.normalIndices[c];
    if (out.normal[v] == kNone) out.normal[v] = k;
    if (sameValue(out.normal[v], k)) continue;
    CopyKey key{v, {}};
    for (int i = 0; i < 3; ++i) {
      const float value = normals[(size_t)k * 3 + i] + 0.0f;  // -0 becomes +0
      std::memcpy(&key.normal[i], &value, 4);
    }
    auto [it, added] = copies.emplace(key, n + (DWORD)out.source.size());
    if (added) {
      out.source.push_back(v);
      out.normal.push_back(k);
    }
    out.corners[c] = it->second;
  }
  return out;
}

class MeshAssembly {
 public:
  MeshAssembly(const FileContents& file, MeshData* mesh, std::vector<XMaterial>* materials)
      : m_mesh(*mesh), m_materials(*materials), m_global(GlobalTransforms(file)) {
    DWORD fvf = D3DFVF_XYZ;
    size_t vertices = 0, triangles = 0;
    for (const FileMesh& m : file.meshes) {
      if (!m.normalIndices.empty()) fvf |= D3DFVF_NORMAL;
      if (!m.colors.empty()) fvf |= D3DFVF_DIFFUSE;
      if (!m.texcoords.empty()) fvf |= D3DFVF_TEX1;
      vertices += m.vertexCount;
      for (DWORD size : m.faceSizes) triangles += size > 2 ? size - 2 : 0;
    }
    m_layout = LayoutOf(fvf);
    m_mesh.fvf = fvf;
    m_mesh.stride = m_layout.stride;
    m_mesh.vertices.reserve(vertices * m_layout.stride);
    m_mesh.indices.reserve(triangles * 3);
    m_mesh.attributes.reserve(triangles);
  }

  // False when the mesh's frames move a vertex out of the finite numbers.
  bool Add(const FileMesh& mesh) {
    const DWORD firstMaterial = (DWORD)m_materials.size();
    const bool listed = mesh.hasMaterialList && !mesh.materials.empty();
    if (listed)
      m_materials.insert(m_materials.end(), mesh.materials.begin(), mesh.materials.end());
    else if (!mesh.faceSizes.empty())
      m_materials.push_back(DefaultMaterial());

    const MeshVertices split = SplitByNormals(mesh);
    const DWORD base = m_mesh.NumVertices();
    if (!AddVertices(mesh, split)) return false;

    size_t corner = 0;
    for (size_t f = 0; f < mesh.faceSizes.size(); ++f) {
      const DWORD size = mesh.faceSizes[f];
      DWORD attribute = firstMaterial;
      if (listed) attribute += mesh.faceMaterials.size() == 1 ? mesh.faceMaterials[0] : mesh.faceMaterials[f];
      for (DWORD k = 1; k + 1 < size; ++k) {
        m_mesh.indices.push_back(base + split.corners[corner]);
        m_mesh.indices.push_back(base + split.corners[corner + k]);
        m_mesh.indices.push_back(base + split.corners[corner + k + 1]);
        m_mesh.attributes.push_back(attribute);
      }
      corner += size;
    }
    return true;
  }

 private:
  bool AddVertices(const FileMesh& mesh, const MeshVertices& split) {
    const Matrix transform =
        mesh.frame == kNoFrame ? Matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} : m_global[mesh.frame];
    const bool moved = !IsIdentity(transform);
    const std::array<float, 9> normalMatrix = NormalMatrix(transform);
    const DWORD count = mesh.vertexCount + (DWORD)split.source.size();
    const size_t at = m_mesh.vertices.size();
    m_mesh.vertices.resize(at + (size_t)count * m_layout.stride);
    for (DWORD i = 0; i < count; ++i) {
      BYTE* out = m_mesh.vertices.data() + at + (size_t)i * m_layout.stride;
      const DWORD v = i < mesh.vertexCount ? i : split.source[i - mesh.vertexCount];
      const float* p = &mesh.positions[(size_t)v * 3];
      float pos[3] = {p[0], p[1], p[2]};
      if (moved) {
        for (int c = 0; c < 3; ++c)
          pos[c] = p[0] * transform[c] + p[1] * transform[4 + c] + p[2] * transform[8 + c] + transform[12 + c];
        if (!std::isfinite(pos[0]) || !std::isfinite(pos[1]) || !std::isfinite(pos[2])) return false;
      }
      std::memcpy(out + m_layout.position, pos, 12);
      if (m_layout.normal >= 0) {
        float nrm[3] = {0.0f, 0.0f, 0.0f};
        if (!split.normal.empty() && split.normal[i] != kNone) {
          const float* n = &mesh.normals[(size_t)split.normal[i] * 3];
          std::memcpy(nrm, n, 12);
          if (moved) {
            float len = 0.0f;
            for (int c = 0; c < 3; ++c) {
              nrm[c] = n[0] * normalMatrix[c] + n[1] * normalMatrix[3 + c] + n[2] * normalMatrix[6 + c];
              len += nrm[c] * nrm[c];
            }
            len = std::sqrt(len);
            if (len > 0.0f && std::isfinite(len))
              for (float& x : nrm) x /= len;
          }
        }
        std::memcpy(out + m_layout.normal, nrm, 12);
      }
      if (m_layout.diffuse >= 0) {
        const DWORD color = mesh.colors.empty() ? 0xFFFFFFFFu : mesh.colors[v];
        std::memcpy(out + m_layout.diffuse, &color, 4);
      }
      if (m_layout.texCount > 0 && !mesh.texcoords.empty())
        std::memcpy(out + m_layout.tex[0], &mesh.texcoords[(size_t)v * 2], 8);
    }
    return true;
  }

  MeshData& m_mesh;
  std::vector<XMaterial>& m_materials;
  std::vector<Matrix> m_global;
  FvfLayout m_layout;
};

bool Tagged(const BYTE* header, const char* tag) { return std::memcmp(header + 8, tag, 4) == 0; }

}  // namespace

bool StartsLikeXFile(const BYTE* head, size_t size) {
  if (!head || size < 16 || std::memcmp(head, "xof ", 4) != 0) return false;
  if (std::memcmp(head + 12, "0064", 4) != 0 && std::memcmp(head + 12, "0032", 4) != 0) return false;
  return Tagged(head, "txt ") || Tagged(head, "bin ") || Tagged(head, "tzip") || Tagged(head, "bzip");
}

HRESULT ReadXFile(const void* data, size_t size, XFileContents* out) {
  const BYTE* bytes = static_cast<const BYTE*>(data);
  if (!StartsLikeXFile(bytes, size)) return D3DXERR_INVALIDDATA;
  const bool doubles = std::memcmp(bytes + 12, "0064", 4) == 0;
  std::vector<BYTE> plain;
  if (Tagged(bytes, "tzip") || Tagged(bytes, "bzip")) {
    if (!DecompressXFile(bytes, size, kMaxInflatedXFileBytes, &plain)) return D3DXERR_INVALIDDATA;
    bytes = plain.data();
    size = plain.size();
  }
  const bool binary = Tagged(bytes, "bin ");
  if (!binary && !Tagged(bytes, "txt ")) return D3DXERR_INVALIDDATA;

  FileContents file;
  {
    xfile::Lexer lexer(bytes + 16, size - 16, binary, doubles);
    if (!xfile::ParseXFileBody(lexer, &file)) return D3DXERR_INVALIDDATA;
  }
  std::vector<BYTE>().swap(plain);
  // Nothing a mesh could be made of: not a mesh file.
  if (file.meshes.empty()) return D3DXERR_INVALIDDATA;

  XFileContents result;
  MeshAssembly assembly(file, &result.mesh, &result.materials);
  for (const FileMesh& mesh : file.meshes)
    if (!assembly.Add(mesh)) return D3DXERR_INVALIDDATA;
  if (result.mesh.NumFaces() == 0) return D3DXERR_LOADEDMESHHASNODATA;
  *out = std::move(result);
  return S_OK;
}

}  // namespace prism::d3dx9
