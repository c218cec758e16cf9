// make_big_mesh: writes an X file of a finely tessellated ewer-sized body of
// revolution (about 1,000,000 triangles, two materials like the ewer's) for
// the load-time and large-mesh frame benchmarks, as text or as binary.
// Usage: make_big_mesh [--binary] OUT.x [RINGS SEGMENTS]   (default 707 x 708 quads)
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Generates a surface of revolution around the y axis and writes it as a DirectX X file. main
// turns the arguments into a grid size, MakeBody fills a Body, and WriteBody walks that Body once
// through the Writer interface, so the object tree is the same in text and in binary. A writer
// borrows the FILE pointer and emits the header in its constructor, so it must exist before
// anything else is written; main closes the file.
constexpr double kPi = 3.14159265358979323846;

// Radius of the body at height y in -1 .. 1: a bulb with a narrow neck.
double Profile(double y) { return 0.15 + 0.35 * std::exp(-4.0 * (y + 0.3) * (y + 0.3)) + 0.1 * (1.0 - std::fabs(y)); }

struct Body {
  std::vector<float> positions, normals, texcoords;  // per vertex
  std::vector<int> faces;                            // three corners per triangle
  std::vector<int> materials;                        // per triangle
};

Body MakeBody(int rings, int segments) {
  Body b;
  // Both loops include their end value. The column j = segments repeats the positions of j = 0 but
  // with u = 1, so the last quads do not run the texture backwards from near 1 to 0. The default
  // 707 x 708 quads give 708 * 709 = 501,972 vertices.
  for (int i = 0; i <= rings; ++i)
    for (int j = 0; j <= segments; ++j) {
      const double y = -1.0 + 2.0 * i / rings;
      const double a = 2.0 * kPi * j / segments, r = Profile(y);
      // Central difference for the slope of the radius. (cos a, -dr, sin a) is then perpendicular
      // to the surface and has length len, hence the divisions below.
      const double dr = (Profile(y + 1e-4) - Profile(y - 1e-4)) / 2e-4;
      // Outward normal of the surface of revolution.
      const double len = std::sqrt(1.0 + dr * dr);
      b.positions.insert(b.positions.end(), {(float)(r * std::cos(a)), (float)y, (float)(r * std::sin(a))});
      b.normals.insert(b.normals.end(), {(float)(std::cos(a) / len), (float)(-dr / len), (float)(std::sin(a) / len)});
      b.texcoords.insert(b.texcoords.end(), {(float)j / segments, (float)i / rings});
    }
  // Clockwise seen from outside; the upper half glazed (textured), the lower
  // half gilt, as the ewer's two subsets.
  const int columns = segments + 1;
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < segments; ++j) {
      // c is the vertex one ring above a. With 708 segments a row holds 709 vertices, so the quad
      // at i = 1, j = 0 has a = 709 and c = 1418.
      const int a = i * columns + j, c = a + columns;
      b.faces.insert(b.faces.end(), {a, c, a + 1, a + 1, c, c + 1});
    }
  const int triangles = (int)b.faces.size() / 3;
  // Triangles are stored from the bottom ring up, so the first half gets 1 and the second half 0.
  // These ids follow the order in which WriteBody emits its two materials.
  for (int k = 0; k < triangles; ++k) b.materials.push_back(k < triangles / 2 ? 1 : 0);
  return b;
}

// The same objects in either encoding.
class Writer {
 public:
  virtual ~Writer() = default;
  virtual void Open(const char* type, const char* name) = 0;
  virtual void Close() = 0;
  virtual void Ints(const std::vector<int>& v) = 0;
  virtual void Floats(const std::vector<float>& v) = 0;
  virtual void String(const char* s) = 0;
};

class TextWriter final : public Writer {
 public:
  explicit TextWriter(FILE* f) : m_f(f) {
    fprintf(f, "xof 0303txt 0032\n// A large body of revolution for the benchmarks.\n");
  }
  void Open(const char* type, const char* name) override { fprintf(m_f, "%s%s%s {\n", type, *name ? " " : "", name); }
  void Close() override { fprintf(m_f, "}\n"); }
  void Ints(const std::vector<int>& v) override {
    for (int x : v) fprintf(m_f, "%d;\n", x);
  }
  void Floats(const std::vector<float>& v) override {
    for (float x : v) fprintf(m_f, "%f;\n", (double)x);
  }
  void String(const char* s) override { fprintf(m_f, "\"%s\";\n", s); }

 private:
  FILE* m_f;
};

class BinaryWriter final : public Writer {
 public:
  explicit BinaryWriter(FILE* f) : m_f(f) { fwrite("xof 0303bin 0032", 1, 16, f); }
  void Open(const char* type, const char* name) override {
    Text(1, type);
    if (*name) Text(1, name);
    Word(10);
  }
  void Close() override { Word(11); }
  void Ints(const std::vector<int>& v) override { List(6, v.data(), v.size()); }
  void Floats(const std::vector<float>& v) override { List(7, v.data(), v.size()); }
  void String(const char* s) override {
    Text(2, s);
    Word(20);
  }

 private:
  void Word(uint16_t w) { fwrite(&w, 2, 1, m_f); }
  void Dword(uint32_t d) { fwrite(&d, 4, 1, m_f); }
  // The length goes first and no terminating zero is written: "Mesh" takes 2 + 4 + 4 = 10 bytes.
  void Text(uint16_t token, const char* s) {
    Word(token);
    Dword((uint32_t)std::strlen(s));
    fwrite(s, 1, std::strlen(s), m_f);
  }
  // count is in elements, not bytes. One routine serves both lists because int and float are 4
  // bytes each here.
  void List(uint16_t token, const void* data, size_t count) {
    Word(token);
    Dword((uint32_t)count);
    fwrite(data, 4, count, m_f);
  }
  FILE* m_f;
};

// A face list: the count, then each triangle as 3 and its corners.
std::vector<int> FaceList(const std::vector<int>& faces) {
  // Two triangles give 2, 3, a, b, c, 3, d, e, f: one entry plus four per triangle.
  std::vector<int> v{(int)faces.size() / 3};
  for (size_t k = 0; k < faces.size(); k += 3) v.insert(v.end(), {3, faces[k], faces[k + 1], faces[k + 2]});
  return v;
}

void Material(Writer& w, const char* name, std::vector<float> values, const char* texture) {
  w.Open("Material", name);
  w.Floats(values);
  if (texture) {
    w.Open("TextureFilename", "");
    w.String(texture);
    w.Close();
  }
  w.Close();
}

void WriteBody(Writer& w, const Body& b) {
  const int vertices = (int)b.positions.size() / 3;
  w.Open("Mesh", "Big");
  w.Ints({vertices});
  w.Floats(b.positions);
  w.Ints(FaceList(b.faces));
  w.Open("MeshNormals", "");
  w.Ints({vertices});
  w.Floats(b.normals);
  // There is one normal per vertex in the same order, so the position indices serve for the
  // normals too.
  w.Ints(FaceList(b.faces));
  w.Close();
  w.Open("MeshTextureCoords", "");
  w.Ints({vertices});
  w.Floats(b.texcoords);
  w.Close();
  w.Open("MeshMaterialList", "");
  // The material count, the triangle count, then one id per triangle. The Material objects nested
  // below take ids 0 and 1 by their order.
  std::vector<int> list{2, (int)b.materials.size()};
  list.insert(list.end(), b.materials.begin(), b.materials.end());
  w.Ints(list);
  Material(w, "Glaze", {1, 1, 1, 1, 40, 0.6f, 0.6f, 0.6f, 0, 0, 0}, "ewer_glaze.png");
  Material(w, "Gilt", {0.85f, 0.66f, 0.25f, 1, 60, 0.9f, 0.8f, 0.5f, 0, 0, 0}, nullptr);
  w.Close();
  w.Close();
}

}  // namespace

int main(int argc, char** argv) {
  const bool binary = argc > 1 && std::strcmp(argv[1], "--binary") == 0;
  // Dropping the flag shifts the arguments, so the path is argv[1] in both forms.
  if (binary) --argc, ++argv;
  if (argc != 2 && argc != 4) {
    fprintf(stderr, "usage: make_big_mesh [--binary] OUT.x [RINGS SEGMENTS]\n");
    return 2;
  }
  const int rings = argc == 4 ? atoi(argv[2]) : 707, segments = argc == 4 ? atoi(argv[3]) : 708;
  // atoi gives 0 for text that is not a number, which is refused here. At the upper limit the
  // corner count is 10000 * 10000 * 6 = 600,000,000, which still fits the int casts.
  if (rings < 1 || segments < 3 || rings > 10000 || segments > 10000) return 2;
  FILE* f = fopen(argv[1], "wb");
  if (!f) return 1;
  const Body body = MakeBody(rings, segments);
  if (binary) {
    BinaryWriter w(f);
    WriteBody(w, body);
  } else {
    TextWriter w(f);
    WriteBody(w, body);
  }
  // fclose writes out what is still buffered, so its failure must reach the exit code.
  return fclose(f) == 0 ? 0 : 1;
}
