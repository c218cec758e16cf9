// The data objects of an X file body as the file holds them: frames with
// their transforms, meshes with their own vertices, faces, normals, texture
// coordinates, colours and material lists, and the named materials that
// lists may refer to. Read in one pass by a parser that knows the templates
// a mesh is made of and checks every count and index before it is used.
#pragma once

#include <d3d9.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "xfile_lexer.h"

namespace prism::d3dx9 {

// A texture name, or none, shared by every copy of its material: a material
// a file refers to a million times by name keeps one copy of its name.
class SharedName {
 public:
  SharedName() = default;
  SharedName& operator=(std::string text) {
    m_text = std::make_shared<const std::string>(std::move(text));
    return *this;
  }
  void reset() { m_text.reset(); }
  bool has_value() const { return m_text != nullptr; }
  explicit operator bool() const { return has_value(); }
  const std::string& operator*() const { return *m_text; }
  const std::string* operator->() const { return m_text.get(); }
  std::string value_or(const std::string& none) const { return m_text ? *m_text : none; }
  bool operator==(const SharedName& o) const { return m_text == o.m_text || (m_text && o.m_text && *m_text == *o.m_text); }
  bool operator!=(const SharedName& o) const { return !(*this == o); }

 private:
  std::shared_ptr<const std::string> m_text;
};

struct XMaterial {
  D3DMATERIAL9 material{};
  SharedName textureFilename;
};

namespace xfile {

constexpr DWORD kNoFrame = 0xFFFFFFFF;

struct FileFrame {
  DWORD parent = kNoFrame;
  std::array<float, 16> local{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // row-vector order
};

struct FileMesh {
  DWORD frame = kNoFrame;
  DWORD vertexCount = 0;
  std::vector<float> positions;     // three per vertex
  std::vector<DWORD> faceSizes;     // corners per face
  std::vector<DWORD> faceIndices;   // the corners of every face, in order
  std::vector<float> normals;       // three per normal
  std::vector<DWORD> normalIndices; // one per face corner; empty without normals
  std::vector<float> texcoords;     // two per vertex; empty without them
  std::vector<DWORD> colors;        // ARGB per vertex; empty without them
  bool hasMaterialList = false;
  std::vector<DWORD> faceMaterials;  // one per face, or one for all
  std::vector<XMaterial> materials;  // the list's materials, references resolved
};

struct FileContents {
  std::vector<FileFrame> frames;
  std::vector<FileMesh> meshes;  // in file order, depth first
};

// Parses the body after the 16-byte header. False for anything that is not
// well formed or whose counts, indices or numbers do not hold.
bool ParseXFileBody(Lexer& lexer, FileContents* out);

}  // namespace xfile
}  // namespace prism::d3dx9
