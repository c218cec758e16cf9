// X files through assimp's X importer, turned back into what the file says.
// Compressed files are inflated here and the importer reads the checked
// binary rewrite of every file (it trusts indices). The importer mirrors z, reverses
// the winding, flips V and gives every face corner its own vertex; this reader
// undoes all four and applies the frame transforms, so the mesh keeps the
// file's left-handed data.
#include "xfile_reader.h"

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "fvf_layout.h"
#include "xfile_check.h"
#include "xfile_mszip.h"

namespace prism::d3dx9 {
namespace {

struct Attributes {
  bool normals = false;
  bool colors = false;
  UINT texSets = 0;
};

void Survey(const aiScene* scene, Attributes* a) {
  for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
    const aiMesh* mesh = scene->mMeshes[m];
    a->normals |= mesh->mNormals != nullptr;
    a->colors |= mesh->mColors[0] != nullptr;
    UINT sets = 0;
    while (sets < 8 && sets < AI_MAX_NUMBER_OF_TEXTURECOORDS && mesh->mTextureCoords[sets]) ++sets;
    if (sets > a->texSets) a->texSets = sets;
  }
}

DWORD ToColor(const aiColor4D& c) {
  auto channel = [](float v) -> DWORD {
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    return (DWORD)std::lround(v * 255.0f);
  };
  return (channel(c.a) << 24) | (channel(c.r) << 16) | (channel(c.g) << 8) | channel(c.b);
}

// The importer adds a grey material of its own when a mesh names none: it has
// no name and a three-component diffuse colour, which no X material has.
bool IsImporterDefault(const aiMaterial* m) {
  aiString name;
  if (m->Get(AI_MATKEY_NAME, name) == AI_SUCCESS && name.length > 0) return false;
  for (unsigned p = 0; p < m->mNumProperties; ++p) {
    const aiMaterialProperty* prop = m->mProperties[p];
    if (std::strcmp(prop->mKey.C_Str(), "$clr.diffuse") == 0) return prop->mDataLength == 3 * sizeof(float);
  }
  return true;
}

XMaterial ConvertMaterial(const aiMaterial* m) {
  XMaterial out;
  D3DMATERIAL9& d = out.material;
  aiColor4D c(0, 0, 0, 1);
  if (m->Get(AI_MATKEY_COLOR_DIFFUSE, c) == AI_SUCCESS) d.Diffuse = {c.r, c.g, c.b, c.a};
  aiColor3D s(0, 0, 0);
  if (m->Get(AI_MATKEY_COLOR_SPECULAR, s) == AI_SUCCESS) d.Specular = {s.r, s.g, s.b, 1.0f};
  aiColor3D e(0, 0, 0);
  if (m->Get(AI_MATKEY_COLOR_EMISSIVE, e) == AI_SUCCESS) d.Emissive = {e.r, e.g, e.b, 1.0f};
  float power = 0.0f;
  if (m->Get(AI_MATKEY_SHININESS, power) == AI_SUCCESS) d.Power = power;
  // The X format has no ambient colour.
  d.Ambient = {0.0f, 0.0f, 0.0f, 0.0f};

  aiString path;
  if (m->GetTexture(aiTextureType_DIFFUSE, 0, &path) == AI_SUCCESS) {
    out.textureFilename = std::string(path.C_Str());
  } else {
    for (unsigned p = 0; p < m->mNumProperties; ++p) {
      const aiMaterialProperty* prop = m->mProperties[p];
      if (std::strcmp(prop->mKey.C_Str(), "$tex.file") == 0 && prop->mType == aiPTI_String &&
          prop->mDataLength > 4) {
        uint32_t len;
        std::memcpy(&len, prop->mData, 4);
        if (len <= prop->mDataLength - 4) out.textureFilename = std::string(prop->mData + 4, len);
        break;
      }
    }
  }
  if (out.textureFilename && out.textureFilename->empty()) out.textureFilename.reset();
  return out;
}

// Vertices of one frame by their bytes: an open-addressing table of indices
// into the output vertices, so a lookup neither allocates nor copies a key.
class VertexTable {
 public:
  VertexTable(const std::vector<BYTE>& vertices, UINT stride) : m_vertices(vertices), m_stride(stride) {}

  // The index of the vertex with these bytes, or kNoNeighbour with `next`
  // recorded as its index (the caller appends the bytes).
  DWORD FindOrAdd(const BYTE* bytes, DWORD next) {
    // The table grows with the distinct vertices (the importer repeats each
    // shared one per face corner), so it stays half empty and small.
    if ((m_used + 1) * 2 > m_slots.size()) Rehash(m_slots.empty() ? 1024 : m_slots.size() * 2);
    const size_t mask = m_slots.size() - 1;
    for (size_t i = Hash(bytes) & mask;; i = (i + 1) & mask) {
      const DWORD slot = m_slots[i];
      if (slot == kNoNeighbour) {
        m_slots[i] = next;
        ++m_used;
        return kNoNeighbour;
      }
      if (Same(m_vertices.data() + (size_t)slot * m_stride, bytes)) return slot;
    }
  }

 private:
  bool Same(const BYTE* a, const BYTE* b) const {
    UINT i = 0;
    for (; i + 8 <= m_stride; i += 8) {
      uint64_t x, y;
      std::memcpy(&x, a + i, 8);
      std::memcpy(&y, b + i, 8);
      if (x != y) return false;
    }
    return std::memcmp(a + i, b + i, m_stride - i) == 0;
  }

  size_t Hash(const BYTE* bytes) const {
    uint64_t h = 1469598103934665603ull;
    UINT i = 0;
    for (; i + 4 <= m_stride; i += 4) {
      uint32_t word;
      std::memcpy(&word, bytes + i, 4);
      h = (h ^ word) * 1099511628211ull;
    }
    for (; i < m_stride; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
    return (size_t)(h ^ (h >> 29));
  }

  void Rehash(size_t size) {
    std::vector<DWORD> old(size, kNoNeighbour);
    old.swap(m_slots);
    const size_t mask = m_slots.size() - 1;
    for (DWORD slot : old) {
      if (slot == kNoNeighbour) continue;
      size_t i = Hash(m_vertices.data() + (size_t)slot * m_stride) & mask;
      while (m_slots[i] != kNoNeighbour) i = (i + 1) & mask;
      m_slots[i] = slot;
    }
  }

  const std::vector<BYTE>& m_vertices;
  UINT m_stride;
  std::vector<DWORD> m_slots;
  size_t m_used = 0;
};

class Builder {
 public:
  Builder(const aiScene* scene, const Attributes& attrs, std::vector<int> materialIds)
      : m_scene(scene), m_materialIds(std::move(materialIds)) {
    DWORD fvf = D3DFVF_XYZ;
    if (attrs.normals) fvf |= D3DFVF_NORMAL;
    if (attrs.colors) fvf |= D3DFVF_DIFFUSE;
    fvf |= attrs.texSets << D3DFVF_TEXCOUNT_SHIFT;
    m_layout = LayoutOf(fvf);
    m_out.fvf = fvf;
    m_out.stride = m_layout.stride;
  }

  bool Walk(const aiNode* node, const aiMatrix4x4& parent, int depth) {
    if (depth > 256) return false;
    aiMatrix4x4 global = parent * node->mTransformation;
    VertexTable shared(m_out.vertices, m_out.stride);  // vertex bytes -> index, per frame
    for (unsigned i = 0; i < node->mNumMeshes; ++i) {
      if (node->mMeshes[i] >= m_scene->mNumMeshes) return false;
      if (!AddMesh(m_scene->mMeshes[node->mMeshes[i]], global, shared)) return false;
    }
    for (unsigned i = 0; i < node->mNumChildren; ++i)
      if (!Walk(node->mChildren[i], global, depth + 1)) return false;
    return true;
  }

  MeshData Take() { return std::move(m_out); }

 private:
  bool AddMesh(const aiMesh* mesh, const aiMatrix4x4& global, VertexTable& shared) {
    if (!mesh->mVertices) return mesh->mNumFaces == 0;
    const bool identity = global.IsIdentity();
    aiMatrix3x3 normalMatrix(global);
    normalMatrix.Inverse().Transpose();
    DWORD attribute = 0;
    if (mesh->mMaterialIndex < m_materialIds.size() && m_materialIds[mesh->mMaterialIndex] >= 0)
      attribute = (DWORD)m_materialIds[mesh->mMaterialIndex];

    std::vector<DWORD> local(mesh->mNumVertices, kNoNeighbour);
    std::vector<BYTE> bytes(m_out.stride);
    auto vertexOf = [&](unsigned v) -> DWORD {
      if (local[v] != kNoNeighbour) return local[v];
      std::fill(bytes.begin(), bytes.end(), BYTE{0});
      BYTE* out = bytes.data();
      aiVector3D p = mesh->mVertices[v];
      if (!identity) p = global * p;
      float pos[3] = {p.x, p.y, -p.z};
      std::memcpy(out + m_layout.position, pos, 12);
      if (m_layout.normal >= 0 && mesh->mNormals) {
        aiVector3D n = mesh->mNormals[v];
        if (!identity) {
          n = normalMatrix * n;
          float len = n.Length();
          if (len > 0.0f) n /= len;
        }
        float nrm[3] = {n.x, n.y, -n.z};
        std::memcpy(out + m_layout.normal, nrm, 12);
      }
      if (m_layout.diffuse >= 0) {
        DWORD color = mesh->mColors[0] ? ToColor(mesh->mColors[0][v]) : 0xFFFFFFFFu;
        std::memcpy(out + m_layout.diffuse, &color, 4);
      }
      for (UINT t = 0; t < m_layout.texCount; ++t) {
        float uv[2] = {0.0f, 0.0f};
        if (t < AI_MAX_NUMBER_OF_TEXTURECOORDS && mesh->mTextureCoords[t]) {
          uv[0] = mesh->mTextureCoords[t][v].x;
          uv[1] = 1.0f - mesh->mTextureCoords[t][v].y;
        }
        std::memcpy(out + m_layout.tex[t], uv, 8);
      }
      const DWORD next = m_out.NumVertices();
      DWORD index = shared.FindOrAdd(bytes.data(), next);
      if (index == kNoNeighbour) {
        m_out.vertices.insert(m_out.vertices.end(), bytes.begin(), bytes.end());
        index = next;
      }
      local[v] = index;
      return index;
    };

    size_t triangles = 0;
    for (unsigned f = 0; f < mesh->mNumFaces; ++f)
      if (mesh->mFaces[f].mNumIndices >= 3) triangles += mesh->mFaces[f].mNumIndices - 2;
    Grow(m_out.indices, triangles * 3);
    Grow(m_out.attributes, triangles);
    std::vector<DWORD> corners;  // one face's output vertices, reused
    for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
      const aiFace& face = mesh->mFaces[f];
      if (face.mNumIndices < 3) {
        // Points and lines are not triangles; a face that lost corners means
        // the file's indices were out of range.
        if (face.mNumIndices > 0) return false;
        continue;
      }
      if (!face.mIndices) return false;
      for (unsigned k = 0; k < face.mNumIndices; ++k)
        if (face.mIndices[k] >= mesh->mNumVertices) return false;
      // Undo the importer's reversal, then fan the polygon as the file lists it.
      corners.resize(face.mNumIndices);
      for (unsigned k = 0; k < face.mNumIndices; ++k)
        corners[k] = vertexOf(face.mIndices[face.mNumIndices - 1 - k]);
      for (size_t k = 1; k + 1 < corners.size(); ++k) {
        m_out.indices.push_back(corners[0]);
        m_out.indices.push_back(corners[k]);
        m_out.indices.push_back(corners[k + 1]);
        m_out.attributes.push_back(attribute);
      }
    }
    return true;
  }

  // Room for `more` items, at least doubling so that many meshes stay linear.
  static void Grow(std::vector<DWORD>& v, size_t more) {
    if (v.size() + more > v.capacity()) v.reserve(std::max(v.size() + more, v.capacity() * 2));
  }

  const aiScene* m_scene;
  std::vector<int> m_materialIds;
  FvfLayout m_layout;
  MeshData m_out;
};

}  // namespace

HRESULT ReadXFile(const void* data, size_t size, XFileContents* out) {
  if (!data || size < 16 || std::memcmp(data, "xof ", 4) != 0) return D3DXERR_INVALIDDATA;
  // The importer reads only the checked binary rewrite of the file.
  std::vector<BYTE> plain;
  const BYTE* bytes = static_cast<const BYTE*>(data);
  const bool compressed = std::memcmp(bytes + 8, "tzip", 4) == 0 || std::memcmp(bytes + 8, "bzip", 4) == 0;
  if (compressed) {
    if (!DecompressXFile(bytes, size, &plain)) return D3DXERR_INVALIDDATA;
    bytes = plain.data();
    size = plain.size();
  }
  std::vector<BYTE> checked;
  if (!RewriteXFile(bytes, size, &checked)) return D3DXERR_INVALIDDATA;
  plain = std::vector<BYTE>();
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFileFromMemory(checked.data(), checked.size(), 0, "x");
  if (!scene || !scene->mRootNode) return D3DXERR_INVALIDDATA;

  XFileContents result;
  std::vector<int> materialIds(scene->mNumMaterials, -1);
  for (unsigned m = 0; m < scene->mNumMaterials; ++m) {
    if (!scene->mMaterials[m] || IsImporterDefault(scene->mMaterials[m])) continue;
    materialIds[m] = (int)result.materials.size();
    result.materials.push_back(ConvertMaterial(scene->mMaterials[m]));
  }

  Attributes attrs;
  Survey(scene, &attrs);
  Builder builder(scene, attrs, materialIds);
  if (!builder.Walk(scene->mRootNode, aiMatrix4x4(), 0)) return D3DXERR_INVALIDDATA;
  result.mesh = builder.Take();
  if (result.mesh.NumFaces() == 0) return D3DXERR_LOADEDMESHHASNODATA;
  *out = std::move(result);
  return S_OK;
}

}  // namespace prism::d3dx9
