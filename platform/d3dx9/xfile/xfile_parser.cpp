// The X-file parser: top-level objects and templates, frames, meshes and
// their child objects, materials. Separators carry nothing (exporters are
// lenient with them); counts and indices are strict. A template declaration
// or a data object this reader does not use is skipped whole.
#include "xfile_parser.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string_view>

#include "fvf_layout.h"

namespace prism::d3dx9::xfile {
namespace {

constexpr int kMaxDepth = 128;

DWORD ColorOf(const float rgba[4]) {
  auto channel = [](float v) -> DWORD {
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    return (DWORD)std::lround(v * 255.0f);
  };
  return (channel(rgba[3]) << 24) | (channel(rgba[0]) << 16) | (channel(rgba[1]) << 8) | channel(rgba[2]);
}

// Bytes of one vertex element of each D3DDECLTYPE, 0 for none.
UINT DeclTypeSize(DWORD type) {
  static constexpr BYTE kSizes[] = {4, 8, 12, 16, 4, 4, 4, 8, 4, 4, 8, 4, 8, 4, 4, 4, 8};
  return type < sizeof kSizes ? kSizes[type] : 0;
}

class Parser {
 public:
  Parser(Lexer& lexer, FileContents& out) : m_lexer(lexer), m_out(out) { Advance(); }

  bool File() {
    for (;;) {
      switch (m_token.kind) {
        case TokenKind::End:
          return ResolveReferences();
        case TokenKind::Template:
          if (!SkipTemplate()) return false;
          break;
        case TokenKind::Name: {
          const std::string_view type = m_token.text;
          const bool ok = type == "Frame"      ? Frame(kNoFrame, 0)
                          : type == "Mesh"     ? Mesh(kNoFrame, 0)
                          : type == "Material" ? NamedMaterial(0)
                                               : Skip();
          if (!ok) return false;
          break;
        }
        default:
          return false;
      }
    }
  }

 private:
  // Separators and empty binary lists carry nothing.
  void Advance() {
    do {
      m_lexer.Next(&m_token);
    } while (m_token.kind == TokenKind::Separator ||
             (m_token.kind == TokenKind::Number && m_token.list && m_token.count == 0));
    m_item = 0;
  }

  // The next number; false when the next token is not one.
  bool Number(double* v) {
    if (m_token.kind != TokenKind::Number) return false;
    if (!m_token.list) {
      *v = m_token.number;
      Advance();
      return true;
    }
    *v = m_token.Item(m_item++);
    if (m_item == m_token.count) Advance();
    return true;
  }

  bool Count(DWORD* out) {
    if (m_token.list && m_token.integers) {  // binary integers need no conversion
      *out = ReadU32(m_token.list + (size_t)m_item * 4);
      if (++m_item == m_token.count) Advance();
      return true;
    }
    double v;
    if (!Number(&v) || !(v >= 0.0) || v > 4294967295.0) return false;
    *out = (DWORD)v;
    return (double)*out == v;  // whole numbers only
  }

  bool Float(float* out) {
    double v;
    if (!Number(&v)) return false;
    *out = (float)v;
    return std::isfinite(*out);
  }

  bool Floats(float* out, size_t n) {
    for (size_t i = 0; i < n; ++i)
      if (!Float(&out[i])) return false;
    return true;
  }

  // Appends n floats; the vector grows with what the file really holds, so a
  // lying count allocates no more than the file's size.
  bool AppendFloats(std::vector<float>& out, size_t n) {
    out.reserve(out.size() + std::min(n, m_lexer.Remaining() + 1));
    // Runs of binary 32-bit floats are taken whole.
    while (n > 0 && m_token.list && !m_token.integers && m_token.width == 4) {
      const size_t take = std::min<size_t>(n, m_token.count - m_item);
      const size_t at = out.size();
      out.resize(at + take);
      std::memcpy(out.data() + at, m_token.list + (size_t)m_item * 4, take * 4);
      if (!AllFinite(out.data() + at, take)) return false;
      n -= take;
      m_item += (DWORD)take;
      if (m_item == m_token.count) Advance();
    }
    for (size_t i = 0; i < n; ++i) {
      float f;
      if (!Float(&f)) return false;
      out.push_back(f);
    }
    return true;
  }

  // A float is not finite when all its exponent bits are set: adding one
  // to the exponent then carries into the sign bit. Two floats a step.
  static bool AllFinite(const float* values, size_t n) {
    constexpr uint64_t kExponents = 0x7F8000007F800000ull, kOne = 0x0080000000800000ull;
    uint64_t carries = 0;
    size_t i = 0;
    for (; i + 2 <= n; i += 2) {
      uint64_t pair;
      std::memcpy(&pair, values + i, 8);
      carries |= (pair & kExponents) + kOne;
    }
    if (i < n) {
      uint32_t last;
      std::memcpy(&last, values + i, 4);
      carries |= (last & 0x7F800000u) + 0x00800000u;
    }
    return (carries & 0x8000000080000000ull) == 0;
  }

  template <class T>
  void ReserveFor(std::vector<T>& v, size_t n) {
    v.reserve(std::min(n, m_lexer.Remaining() + 1));
  }

  // At a data object's type: Type [Name] '{' [GUID]. `name` gets the name.
  bool Open(std::string_view* name = nullptr) {
    Advance();
    if (m_token.kind == TokenKind::Name) {
      if (name) *name = m_token.text;
      Advance();
    }
    if (m_token.kind != TokenKind::OpenBrace) return false;
    Advance();
    if (m_token.kind == TokenKind::Guid) Advance();
    return true;
  }

  bool Close() {
    if (m_token.kind != TokenKind::CloseBrace) return false;
    Advance();
    return true;
  }

  // A reference: '{' [Name] [GUID] '}'; `name` is empty when it has none.
  bool Reference(std::string_view* name) {
    Advance();
    if (m_token.kind == TokenKind::Name) {
      *name = m_token.text;
      Advance();
    }
    if (m_token.kind == TokenKind::Guid) Advance();
    return Close();
  }

  // The child objects of a known object up to its closing brace: `child`
  // reads a named child from its type on, `reference` takes a reference's
  // name. Numbers after the object's own data and stray tokens are refused.
  template <class Child, class Ref>
  bool Children(Child&& child, Ref&& reference) {
    for (;;) {
      switch (m_token.kind) {
        case TokenKind::CloseBrace:
          Advance();
          return true;
        case TokenKind::Name:
          if (!child(m_token.text)) return false;
          break;
        case TokenKind::OpenBrace: {
          std::string_view name;
          if (!Reference(&name) || !reference(name)) return false;
          break;
        }
        default:
          return false;
      }
    }
  }
  static bool IgnoreReference(std::string_view) { return true; }

  // A data object this reader does not use, from its type to its closing
  // brace, nested objects and references included.
  bool Skip() {
    if (!Open()) return false;
    for (size_t depth = 1; depth > 0;) {
      switch (m_token.kind) {
        case TokenKind::End:
        case TokenKind::Error:
        case TokenKind::Template:
          return false;
        case TokenKind::OpenBrace:
          ++depth;
          break;
        case TokenKind::CloseBrace:
          --depth;
          break;
        default:
          break;
      }
      Advance();
    }
    return true;
  }

  // template Name { <guid> members [restrictions] }
  bool SkipTemplate() {
    Advance();
    if (m_token.kind != TokenKind::Name) return false;
    Advance();
    if (m_token.kind != TokenKind::OpenBrace) return false;
    Advance();
    for (;;) {
      switch (m_token.kind) {
        case TokenKind::End:
        case TokenKind::Error:
        case TokenKind::Template:
        case TokenKind::OpenBrace:
          return false;
        case TokenKind::CloseBrace:
          Advance();
          return true;
        default:
          Advance();
          break;
      }
    }
  }

  bool Frame(DWORD parent, int depth) {
    if (depth > kMaxDepth || !Open()) return false;
    const DWORD self = (DWORD)m_out.frames.size();
    m_out.frames.push_back(FileFrame{parent, {}});
    return Children(
        [&](std::string_view type) {
          if (type == "Frame") return Frame(self, depth + 1);
          if (type == "Mesh") return Mesh(self, depth + 1);
          if (type == "Material") return NamedMaterial(depth + 1);
          if (type == "FrameTransformMatrix") return Open() && Floats(m_out.frames[self].local.data(), 16) && Close();
          return Skip();
        },
        IgnoreReference);
  }

  // nVertices; vertices; nFaces; faces, each a corner count and its indices.
  bool Mesh(DWORD frame, int depth) {
    if (depth > kMaxDepth || !Open()) return false;
    FileMesh mesh;
    mesh.frame = frame;
    DWORD faces;
    if (!Count(&mesh.vertexCount) || !AppendFloats(mesh.positions, (size_t)mesh.vertexCount * 3) || !Count(&faces))
      return false;
    if (!FaceList(faces, mesh.vertexCount, &mesh.faceSizes, &mesh.faceIndices, nullptr)) return false;
    const bool ok = Children(
        [&](std::string_view type) {
          if (type == "MeshNormals") return Normals(&mesh);
          if (type == "MeshTextureCoords") return TextureCoords(&mesh);
          if (type == "MeshVertexColors") return VertexColors(&mesh);
          if (type == "MeshMaterialList") return MaterialList(&mesh, depth + 1);
          if (type == "DeclData") return DeclData(&mesh);
          if (type == "FVFData") return FVFData(&mesh);
          return Skip();
        },
        IgnoreReference);
    if (!ok) return false;
    m_out.meshes.push_back(std::move(mesh));
    return true;
  }

  // `faces` faces of indices below `items`. With `match`, every face must
  // have the corner count the mesh's face of that number has.
  bool FaceList(DWORD faces, DWORD items, std::vector<DWORD>* sizes, std::vector<DWORD>* indices,
                const std::vector<DWORD>* match) {
    if (match && faces != match->size()) return false;
    if (!match) {
      ReserveFor(*sizes, faces);
      ReserveFor(*indices, (size_t)faces * 3);
    }
    for (DWORD f = 0; f < faces; ++f) {
      if (BinaryFace(items, indices, match ? (*match)[f] : kAnyCount, match ? nullptr : sizes)) continue;
      DWORD count;
      if (!Count(&count) || (match && count != (*match)[f])) return false;
      for (DWORD k = 0; k < count; ++k) {
        DWORD index;
        if (!Count(&index) || index >= items) return false;
        indices->push_back(index);
      }
      if (!match) sizes->push_back(count);
    }
    // Nothing more belongs to the list.
    return m_token.kind != TokenKind::Number;
  }

  static constexpr DWORD kAnyCount = 0xFFFFFFFF;

  // A face read straight from a binary integer list that holds all of it:
  // its corner count (`expected` unless kAnyCount), then that many indices
  // below `items`. False, with nothing read, when the list does not hold the
  // whole face or an index or the count is wrong: the general path then
  // reads it, and refuses it.
  bool BinaryFace(DWORD items, std::vector<DWORD>* indices, DWORD expected, std::vector<DWORD>* sizes) {
    if (!m_token.list || !m_token.integers || m_item >= m_token.count) return false;
    const BYTE* p = m_token.list + (size_t)m_item * 4;
    const DWORD left = m_token.count - m_item - 1;
    const DWORD count = ReadU32(p);
    if (count > left || (expected != kAnyCount && count != expected)) return false;
    const size_t at = indices->size();
    DWORD over = 0;
    for (DWORD k = 0; k < count; ++k) {
      const DWORD index = ReadU32(p + 4 + (size_t)k * 4);
      over |= index >= items;
      indices->push_back(index);
    }
    if (over) {
      indices->resize(at);
      return false;
    }
    if (sizes) sizes->push_back(count);
    m_item += count + 1;
    if (m_item == m_token.count) Advance();
    return true;
  }

  bool Normals(FileMesh* mesh) {
    DWORD normals, faces;
    mesh->normals.clear();
    mesh->normalIndices.clear();
    mesh->normalIndices.reserve(mesh->faceIndices.size());
    return Open() && Count(&normals) && AppendFloats(mesh->normals, (size_t)normals * 3) && Count(&faces) &&
           FaceList(faces, normals, nullptr, &mesh->normalIndices, &mesh->faceSizes) && Close();
  }

  bool TextureCoords(FileMesh* mesh) {
    DWORD count;
    std::vector<float> uv;
    if (!Open() || !Count(&count) || count < mesh->vertexCount || !AppendFloats(uv, (size_t)count * 2) || !Close())
      return false;
    uv.resize((size_t)mesh->vertexCount * 2);
    mesh->texcoords.swap(uv);
    return true;
  }

  // nColors; (vertex index, RGBA) each. Vertices not listed are white.
  bool VertexColors(FileMesh* mesh) {
    DWORD count;
    if (!Open() || !Count(&count)) return false;
    mesh->colors.assign(mesh->vertexCount, 0xFFFFFFFFu);
    for (DWORD i = 0; i < count; ++i) {
      DWORD index;
      float rgba[4];
      if (!Count(&index) || index >= mesh->vertexCount || !Floats(rgba, 4)) return false;
      mesh->colors[index] = ColorOf(rgba);
    }
    return Close();
  }

  // nMaterials; nFaceIndexes (one per face, or one for all); the indices;
  // then the materials, inline or by reference, at least nMaterials of them.
  bool MaterialList(FileMesh* mesh, int depth) {
    DWORD materials, indices;
    if (!Open() || !Count(&materials) || !Count(&indices)) return false;
    const size_t faces = mesh->faceSizes.size();
    if (indices != faces && indices != 1 && !(indices == 0 && materials == 0)) return false;
    ReserveFor(mesh->faceMaterials, indices);
    mesh->faceMaterials.clear();
    for (DWORD i = 0; i < indices; ++i) {
      DWORD m;
      if (!Count(&m) || m >= materials) return false;
      mesh->faceMaterials.push_back(m);
    }
    // A stray number before the materials would lose one of them.
    if (m_token.kind == TokenKind::Number) return false;
    mesh->hasMaterialList = true;
    mesh->materials.clear();
    const DWORD meshIndex = (DWORD)m_out.meshes.size();
    const bool ok = Children(
        [&](std::string_view type) {
          if (type != "Material") return Skip();
          XMaterial material;
          std::string_view name;
          if (!Material(depth + 1, &material, &name)) return false;
          if (!name.empty()) m_named[std::string(name)] = material;
          if (mesh->materials.size() < materials) mesh->materials.push_back(std::move(material));
          return true;
        },
        [&](std::string_view name) {
          if (name.empty()) return false;
          if (mesh->materials.size() >= materials) return true;
          auto found = m_named.find(name);
          if (found != m_named.end()) {
            mesh->materials.push_back(found->second);
          } else {
            // Defined further on: looked up once the whole file is read.
            m_pending.push_back(PendingReference{meshIndex, mesh->materials.size(), name});
            mesh->materials.emplace_back();
          }
          return true;
        });
    return ok && mesh->materials.size() == materials;
  }

  // A material outside a material list: kept by its name for the lists
  // that refer to it.
  bool NamedMaterial(int depth) {
    XMaterial material;
    std::string_view name;
    if (!Material(depth, &material, &name)) return false;
    if (!name.empty()) m_named[std::string(name)] = std::move(material);
    return true;
  }

  // Diffuse RGBA; power; specular RGB; emissive RGB; texture file names.
  bool Material(int depth, XMaterial* out, std::string_view* name) {
    if (depth > kMaxDepth || !Open(name)) return false;
    float v[11];
    if (!Floats(v, 11) || m_token.kind == TokenKind::Number) return false;
    D3DMATERIAL9& m = out->material;
    m.Diffuse = {v[0], v[1], v[2], v[3]};
    m.Power = v[4];
    m.Specular = {v[5], v[6], v[7], 1.0f};
    m.Emissive = {v[8], v[9], v[10], 1.0f};
    // The format has no ambient colour.
    m.Ambient = {0.0f, 0.0f, 0.0f, 0.0f};
    return Children(
        [&](std::string_view type) {
          if (type != "TextureFilename" && type != "TextureFileName") return Skip();
          if (!Open() || m_token.kind != TokenKind::String) return false;
          if (m_token.text.empty())
            out->textureFilename.reset();
          else
            out->textureFilename = std::string(m_token.text);
          Advance();
          return Close();
        },
        IgnoreReference);
  }

  // nElements; (type, method, usage, usage index) each; nDWords; the vertex
  // data, element by element per vertex. Normals, the first texture
  // coordinates and the first colour are taken where the mesh has no object
  // of their own for them.
  bool DeclData(FileMesh* mesh) {
    DWORD elements;
    // Each element is read from the file, so a count larger than the file holds
    // ends at the file's end; no bound against what follows is needed (that
    // is nothing when the whole object is one binary integer list).
    if (!Open() || !Count(&elements)) return false;
    PackedVertices packed;
    for (DWORD i = 0; i < elements; ++i) {
      DWORD e[4];  // type, method, usage, usage index
      for (DWORD& x : e)
        if (!Count(&x)) return false;
      const UINT size = DeclTypeSize(e[0]);
      if (size == 0) return false;
      if (e[3] == 0) {
        // The first element of each use counts.
        if (e[2] == D3DDECLUSAGE_NORMAL && e[0] == D3DDECLTYPE_FLOAT3 && packed.normal < 0)
          packed.normal = (int)packed.stride;
        else if (e[2] == D3DDECLUSAGE_TEXCOORD && e[0] == D3DDECLTYPE_FLOAT2 && packed.texcoord < 0)
          packed.texcoord = (int)packed.stride;
        else if (e[2] == D3DDECLUSAGE_COLOR && e[0] == D3DDECLTYPE_D3DCOLOR && packed.color < 0)
          packed.color = (int)packed.stride;
      }
      packed.stride += size;
    }
    DWORD words;
    return Count(&words) && PackedData(mesh, packed, words);
  }

  // dwFVF; nDWords; the vertex data, each vertex the components the FVF
  // code names in FVF order after the position: the position always comes
  // from the mesh itself. Data that holds the position too, in front, is
  // told apart by its count and read past. Normals, the first texture
  // coordinates (two floats) and the diffuse colour are taken where the mesh
  // has no object of their own for them.
  bool FVFData(FileMesh* mesh) {
    DWORD fvf;
    if (!Open() || !Count(&fvf)) return false;
    const bool namesPosition = (fvf & D3DFVF_POSITION_MASK) != 0;
    const FvfLayout layout = LayoutOf(namesPosition ? fvf : fvf | D3DFVF_XYZ);
    if (!layout.valid) return false;
    // Every component lies after a three-float position in the layout.
    const UINT withoutPosition = layout.stride - 12;
    DWORD words;
    if (!Count(&words)) return false;
    const bool holdsPosition =
        namesPosition && (size_t)words * 4 != (size_t)withoutPosition * mesh->vertexCount;
    const UINT skip = holdsPosition ? 0 : 12;
    PackedVertices packed;
    packed.stride = layout.stride - skip;
    if (layout.normal >= 0) packed.normal = layout.normal - (int)skip;
    if (layout.texCount > 0 && layout.texFloats[0] == 2) packed.texcoord = layout.tex[0] - (int)skip;
    if (layout.diffuse >= 0) packed.color = layout.diffuse - (int)skip;
    return PackedData(mesh, packed, words);
  }

  // Where the used components of packed vertex data lie: byte offsets in a
  // vertex, -1 when absent.
  struct PackedVertices {
    UINT stride = 0;
    int normal = -1;    // three floats
    int texcoord = -1;  // two floats
    int color = -1;     // a D3DCOLOR
  };

  // After nDWords, which must be exactly the mesh's vertex count times the
  // stride: the DWORDs; the object's closing brace. Then the components the
  // mesh has no object of its own for are taken from them.
  bool PackedData(FileMesh* mesh, const PackedVertices& packed, DWORD words) {
    if ((size_t)words * 4 != (size_t)packed.stride * mesh->vertexCount) return false;
    std::vector<DWORD> data;
    ReserveFor(data, words);
    for (DWORD i = 0; i < words; ++i) {
      DWORD w;
      if (!Count(&w)) return false;
      data.push_back(w);
    }
    if (!Close()) return false;
    const BYTE* bytes = reinterpret_cast<const BYTE*>(data.data());
    auto floatAt = [&](size_t byte) {
      float f;
      std::memcpy(&f, bytes + byte, 4);
      return std::isfinite(f) ? f : 0.0f;
    };
    const size_t n = mesh->vertexCount;
    const size_t stride = packed.stride;
    if (packed.normal >= 0 && mesh->normalIndices.empty()) {
      mesh->normals.resize(n * 3);
      for (size_t v = 0; v < n; ++v)
        for (int c = 0; c < 3; ++c) mesh->normals[v * 3 + c] = floatAt(v * stride + packed.normal + c * 4);
      mesh->normalIndices = mesh->faceIndices;  // vertex i has normal i
    }
    if (packed.texcoord >= 0 && mesh->texcoords.empty()) {
      mesh->texcoords.resize(n * 2);
      for (size_t v = 0; v < n; ++v)
        for (int c = 0; c < 2; ++c) mesh->texcoords[v * 2 + c] = floatAt(v * stride + packed.texcoord + c * 4);
    }
    if (packed.color >= 0 && mesh->colors.empty()) {
      mesh->colors.resize(n);
      for (size_t v = 0; v < n; ++v) std::memcpy(&mesh->colors[v], bytes + v * stride + packed.color, 4);
    }
    return true;
  }

  bool ResolveReferences() {
    for (const PendingReference& p : m_pending) {
      auto found = m_named.find(p.name);
      if (found == m_named.end()) return false;
      m_out.meshes[p.mesh].materials[p.slot] = found->second;
    }
    return true;
  }

  // The name is a view of the file's bytes, which outlive the parse.
  struct PendingReference {
    DWORD mesh;
    size_t slot;
    std::string_view name;
  };

  Lexer& m_lexer;
  FileContents& m_out;
  XFileToken m_token;
  DWORD m_item = 0;  // the next item of a binary list
  std::map<std::string, XMaterial, std::less<>> m_named;
  std::vector<PendingReference> m_pending;
};

}  // namespace

bool ParseXFileBody(Lexer& lexer, FileContents* out) {
  FileContents contents;
  Parser parser(lexer, contents);
  if (!parser.File()) return false;
  *out = std::move(contents);
  return true;
}

}  // namespace prism::d3dx9::xfile
