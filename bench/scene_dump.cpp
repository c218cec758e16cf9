// Reading and writing the scene dump: a flat little-endian record of sizes
// followed by their bytes, in SceneDump's member order.
#include "scene_dump.h"

#include <cstdio>
#include <cstring>

namespace {

// Saves a SceneDump to one binary file and loads it back. Each write in WriteSceneDump has a
// matching read in ReadSceneDump, in the same order and width, so a field added to one must be
// added at the same place in the other. Writer and Reader remember a failure in a flag instead of
// returning it, so the calls run straight through and the result is judged once at the end.
constexpr char kMagic[8] = {'P', 'R', 'S', 'M', 'D', 'M', 'P', '1'};

class Writer {
 public:
  explicit Writer(FILE* f) : m_f(f) {}
  void Bytes(const void* p, size_t n) {
    if (n && fwrite(p, 1, n, m_f) != n) m_ok = false;
  }
  void U32(uint32_t v) { Bytes(&v, 4); }
  void Blob(const void* p, size_t n) {
    U32(static_cast<uint32_t>(n));
    Bytes(p, n);
  }
  void Str(const std::string& s) { Blob(s.data(), s.size()); }
  bool ok() const { return m_ok; }

 private:
  FILE* m_f;
  bool m_ok = true;
};

class Reader {
 public:
  explicit Reader(FILE* f) : m_f(f) {}
  void Bytes(void* p, size_t n) {
    if (n && fread(p, 1, n, m_f) != n) m_ok = false;
  }
  uint32_t U32() {
    uint32_t v = 0;
    Bytes(&v, 4);
    return v;
  }
  // Sizes are bounded so a damaged file cannot ask for gigabytes.
  template <class T>
  void Blob(std::vector<T>& v) {
    uint32_t n = U32();
    // The stored size counts bytes, not elements, so it must divide evenly: 7 bytes for a vector
    // of uint16_t is refused because 7 % 2 is 1. On refusal the vector keeps its old contents.
    if (!m_ok || n > (1u << 30) || n % sizeof(T)) {
      m_ok = false;
      return;
    }
    v.resize(n / sizeof(T));
    Bytes(v.data(), n);
  }
  void Str(std::string& s) {
    std::vector<char> v;
    Blob(v);
    s.assign(v.begin(), v.end());
  }
  bool ok() const { return m_ok; }

 private:
  FILE* m_f;
  bool m_ok = true;
};

}  // namespace

bool WriteSceneDump(const char* path, const SceneDump& d) {
  FILE* f = fopen(path, "wb");
  if (!f) return false;
  Writer w(f);
  w.Bytes(kMagic, sizeof kMagic);
  w.U32(d.fvf);
  w.U32(d.stride);
  w.U32(d.vertexCount);
  w.Blob(d.vertices.data(), d.vertices.size());
  w.U32(d.index32 ? 1 : 0);
  w.Blob(d.indices.data(), d.indices.size());
  w.U32(static_cast<uint32_t>(d.subsets.size()));
  for (const SceneSubset& s : d.subsets) {
    w.U32(s.faceStart);
    w.U32(s.faceCount);
    w.Str(s.texture);
  }
  w.Str(d.vertexGlsl);
  w.Str(d.pixelGlsl);
  w.U32(d.atlasWidth);
  w.U32(d.atlasHeight);
  w.Blob(d.atlas.data(), d.atlas.size() * 2);
  w.Bytes(d.glyphBox, sizeof d.glyphBox);
  w.U32(d.glyphPad);
  w.Bytes(&d.atlasScale, 4);
  const bool ok = w.ok();
  // fclose stands first so the file is closed even after a failed write, and its result counts
  // because buffered bytes may only reach the disk here.
  return fclose(f) == 0 && ok;
}

bool ReadSceneDump(const char* path, SceneDump& d) {
  FILE* f = fopen(path, "rb");
  if (!f) return false;
  Reader r(f);
  char magic[8] = {};
  r.Bytes(magic, sizeof magic);
  if (std::memcmp(magic, kMagic, sizeof kMagic) != 0) {
    fclose(f);
    return false;
  }
  d.fvf = r.U32();
  d.stride = r.U32();
  d.vertexCount = r.U32();
  r.Blob(d.vertices);
  d.index32 = r.U32() != 0;
  r.Blob(d.indices);
  const uint32_t subsets = r.U32();
  if (subsets > 4096) {
    fclose(f);
    return false;
  }
  d.subsets.resize(subsets);
  for (SceneSubset& s : d.subsets) {
    s.faceStart = r.U32();
    s.faceCount = r.U32();
    r.Str(s.texture);
  }
  r.Str(d.vertexGlsl);
  r.Str(d.pixelGlsl);
  d.atlasWidth = r.U32();
  d.atlasHeight = r.U32();
  r.Blob(d.atlas);
  r.Bytes(d.glyphBox, sizeof d.glyphBox);
  d.glyphPad = r.U32();
  r.Bytes(&d.atlasScale, 4);
  fclose(f);
  // Sizes stored apart must agree with each other: stride 32 with 1000 vertices needs exactly
  // 32000 vertex bytes. The products are widened before multiplying. A false result can leave d
  // partly filled.
  return r.ok() && d.atlas.size() == static_cast<size_t>(d.atlasWidth) * d.atlasHeight &&
         static_cast<uint64_t>(d.stride) * d.vertexCount == d.vertices.size();
}
