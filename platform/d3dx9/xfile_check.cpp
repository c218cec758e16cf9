// Reads an X file template by template, checks every count, index and number
// the mesh templates carry, and writes the templates the importer turns into
// the mesh to one binary layout: integers and floats in lists of the types
// the importer reads, no separators, comments, GUIDs or unread templates.
#include "xfile_check.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "xfile_binary_writer.h"
#include "xfile_lexer.h"

namespace prism::d3dx9 {
namespace {

using xfile::BinaryWriter;
using xfile::Lexer;
using xfile::Tok;
using xfile::Token;

constexpr int kMaxDepth = 64;

// The corner count of every face of a mesh: its normals must match.
using FaceCorners = std::vector<DWORD>;

class Rewriter {
 public:
  Rewriter(Lexer& lexer, BinaryWriter& out) : m_lexer(lexer), m_out(out) { Advance(); }

  bool File() {
    for (;;) {
      switch (m_token.kind) {
        case Tok::End: m_out.Finish(); return true;
        case Tok::Template:
          if (!SkipTemplate()) return false;
          break;
        case Tok::Name: {
          const std::string_view type = m_token.text;
          const bool ok = type == "Frame" ? Frame(0)
                          : type == "Mesh" ? Mesh(0)
                          : type == "Material" ? Material(0)
                          : Skip(0);
          if (!ok) return false;
          break;
        }
        default: return false;
      }
    }
  }

 private:
  // Separators and empty lists carry nothing.
  void Advance() {
    do {
      m_token = m_lexer.Next();
    } while (m_token.kind == Tok::Separator || (m_token.kind == Tok::Number && m_token.list && m_token.count == 0));
    m_item = 0;
  }

  // The next number; false when the next token is not one.
  bool Number(double* v) {
    if (m_token.kind != Tok::Number) return false;
    if (!m_token.list) {
      *v = m_token.number;
      Advance();
      return true;
    }
    *v = m_token.Item(m_item++);
    if (m_item == m_token.count) Advance();
    return true;
  }

  // A non-negative integer, written as read.
  bool Int(DWORD* out) {
    double v;
    if (!Number(&v) || !(v >= 0.0) || v > 4294967295.0 || v != std::floor(v)) return false;
    *out = (DWORD)v;
    m_out.Int(*out);
    return true;
  }

  bool Floats(size_t n) {
    for (size_t i = 0; i < n; ++i) {
      double v;
      if (!Number(&v)) return false;
      const float f = (float)v;
      if (!std::isfinite(f)) return false;
      m_out.Float(f);
    }
    return true;
  }

  // At a template name: Name [Name] '{' [GUID]. A known template is written
  // with its type and name.
  bool Open(bool write) {
    const std::string_view type = m_token.text;
    Advance();
    std::string_view name;
    if (m_token.kind == Tok::Name) {
      name = m_token.text;
      Advance();
    }
    if (m_token.kind != Tok::OBrace) return false;
    Advance();
    if (m_token.kind == Tok::Guid) Advance();
    if (write) {
      m_out.Name(type);
      if (!name.empty()) m_out.Name(name);
      m_out.OpenBrace();
    }
    return true;
  }

  // The closing brace of a known template that has no children.
  bool Close() {
    if (m_token.kind != Tok::CBrace) return false;
    Advance();
    m_out.CloseBrace();
    return true;
  }

  // A reference: '{' [Name] [GUID] '}'; `name` is empty when it has none.
  bool Reference(std::string_view* name) {
    Advance();
    if (m_token.kind == Tok::Name) {
      *name = m_token.text;
      Advance();
    }
    if (m_token.kind == Tok::Guid) Advance();
    if (m_token.kind != Tok::CBrace) return false;
    Advance();
    return true;
  }

  // The children of a known template up to its closing brace: `child` reads
  // a named child from its name on, `reference` takes a reference's name.
  // Numbers after a child and stray tokens are refused.
  template <class Child, class Ref>
  bool Children(Child&& child, Ref&& reference) {
    for (;;) {
      switch (m_token.kind) {
        case Tok::CBrace:
          Advance();
          m_out.CloseBrace();
          return true;
        case Tok::Name:
          if (!child(m_token.text)) return false;
          break;
        case Tok::OBrace: {
          std::string_view name;
          if (!Reference(&name) || !reference(name)) return false;
          break;
        }
        default: return false;
      }
    }
  }

  static bool Ignore(std::string_view) { return true; }

  // A template the importer does not read: well formed, then dropped.
  bool Skip(int depth) {
    if (depth > kMaxDepth || !Open(false)) return false;
    for (;;) {
      switch (m_token.kind) {
        case Tok::CBrace: Advance(); return true;
        case Tok::Number:
        case Tok::String:
        case Tok::Guid:
        case Tok::Other: Advance(); break;
        case Tok::OBrace: {
          std::string_view name;
          if (!Reference(&name)) return false;
          break;
        }
        case Tok::Name:
          if (!Skip(depth + 1)) return false;
          break;
        default: return false;
      }
    }
  }

  bool SkipTemplate() {
    Advance();  // 'template'
    // Every template has a name.
    if (m_token.kind != Tok::Name) return false;
    int depth = 0;
    do {
      if (m_token.kind == Tok::End || m_token.kind == Tok::Error) return false;
      if (m_token.kind == Tok::OBrace) ++depth;
      if (m_token.kind == Tok::CBrace) --depth;
      Advance();
    } while (depth > 0);
    return true;
  }

  bool Frame(int depth) {
    if (depth > kMaxDepth || !Open(true)) return false;
    return Children(
        [&](std::string_view type) {
          if (type == "Frame") return Frame(depth + 1);
          if (type == "FrameTransformMatrix") return Open(true) && Floats(16) && Close();
          if (type == "Mesh") return Mesh(depth + 1);
          return Skip(depth + 1);
        },
        Ignore);  // the importer reads no references in frames
  }

  // nItems; nItems vectors; nFaces; faces (a count of at least 3, then that
  // many indices below nItems). With `match`, the faces' corner counts must
  // be those; otherwise they are stored in `corners`.
  bool IndexedList(DWORD* items, FaceCorners* corners, const FaceCorners* match) {
    DWORD faces;
    if (!Int(items) || !Floats((size_t)*items * 3) || !Int(&faces)) return false;
    if (match && faces != match->size()) return false;
    if (corners) corners->reserve(std::min<size_t>(faces, m_lexer.Remaining() / 4));
    for (DWORD f = 0; f < faces; ++f) {
      DWORD count;
      if (!Int(&count) || count < 3 || (match && count != (*match)[f])) return false;
      for (DWORD k = 0; k < count; ++k) {
        DWORD index;
        if (!Int(&index) || index >= *items) return false;
      }
      if (corners) corners->push_back(count);
    }
    // Nothing after the faces.
    return m_token.kind != Tok::Number;
  }

  bool Mesh(int depth) {
    if (depth > kMaxDepth || !Open(true)) return false;
    DWORD vertices;
    FaceCorners corners;
    if (!IndexedList(&vertices, &corners, nullptr)) return false;
    return Children(
        [&](std::string_view type) {
          if (type == "MeshNormals") {
            DWORD normals;
            return Open(true) && IndexedList(&normals, nullptr, &corners) && Close();
          }
          if (type == "MeshTextureCoords") return TextureCoords(vertices);
          if (type == "MeshVertexColors") return VertexColors(vertices);
          if (type == "MeshMaterialList") return MaterialList(corners.size(), depth + 1);
          return Skip(depth + 1);
        },
        Ignore);
  }

  bool TextureCoords(DWORD vertices) {
    DWORD count;
    return Open(true) && Int(&count) && count >= vertices && Floats((size_t)count * 2) && Close();
  }

  // nColors; (vertex index, RGBA) each.
  bool VertexColors(DWORD vertices) {
    DWORD count;
    if (!Open(true) || !Int(&count)) return false;
    for (DWORD i = 0; i < count; ++i) {
      DWORD index;
      if (!Int(&index) || index >= vertices || !Floats(4)) return false;
    }
    return Close();
  }

  // nMaterials; nFaceIndexes (one per face, or one for all); the indices;
  // then at least nMaterials materials or references to global ones.
  bool MaterialList(size_t faces, int depth) {
    DWORD materials, indices;
    if (!Open(true) || !Int(&materials) || !Int(&indices)) return false;
    if (indices != faces && indices != 1) return false;
    for (DWORD i = 0; i < indices; ++i) {
      DWORD m;
      if (!Int(&m) || m >= materials) return false;
    }
    // A stray number before the materials would lose one of them.
    if (m_token.kind == Tok::Number) return false;
    size_t given = 0;
    const bool ok = Children(
        [&](std::string_view type) {
          if (type != "Material") return Skip(depth + 1);
          ++given;
          return Material(depth + 1);
        },
        [&](std::string_view name) {
          if (name.empty()) return false;
          m_out.OpenBrace();
          m_out.Name(name);
          m_out.CloseBrace();
          ++given;
          return true;
        });
    return ok && given >= materials;
  }

  // Diffuse RGBA, power, specular RGB, emissive RGB; texture file names.
  bool Material(int depth) {
    if (depth > kMaxDepth || !Open(true) || !Floats(11) || m_token.kind == Tok::Number) return false;
    return Children(
        [&](std::string_view type) {
          if (type != "TextureFilename" && type != "TextureFileName") return Skip(depth + 1);
          if (!Open(true) || m_token.kind != Tok::String) return false;
          m_out.String(m_token.text);
          Advance();
          return Close();
        },
        Ignore);
  }

  Lexer& m_lexer;
  BinaryWriter& m_out;
  Token m_token;
  DWORD m_item = 0;  // the next item of a binary list
};

}  // namespace

bool RewriteXFile(const BYTE* data, size_t size, std::vector<BYTE>* out) {
  if (size < 16 || std::memcmp(data, "xof ", 4) != 0) return false;
  const bool binary = std::memcmp(data + 8, "bin ", 4) == 0;
  const bool text = std::memcmp(data + 8, "txt ", 4) == 0;
  if (!binary && !text) return false;
  const bool doubles = std::memcmp(data + 12, "0064", 4) == 0;
  if (!doubles && std::memcmp(data + 12, "0032", 4) != 0) return false;
  out->clear();
  out->reserve(size);
  Lexer lexer(data + 16, size - 16, binary, doubles);
  BinaryWriter writer(out);
  Rewriter rewriter(lexer, writer);
  return rewriter.File();
}

}  // namespace prism::d3dx9
