// make_big_mesh: writes a text X file of a finely tessellated ewer-sized body
// of revolution (about 1,000,000 triangles, two materials like the ewer's) for
// the load-time and large-mesh frame benchmarks.
// Usage: make_big_mesh OUT.x [RINGS SEGMENTS]   (default 707 x 708 quads)
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Radius of the body at height y in -1 .. 1: a bulb with a narrow neck.
double Profile(double y) { return 0.15 + 0.35 * std::exp(-4.0 * (y + 0.3) * (y + 0.3)) + 0.1 * (1.0 - std::fabs(y)); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    fprintf(stderr, "usage: make_big_mesh OUT.x [RINGS SEGMENTS]\n");
    return 2;
  }
  const int rings = argc == 4 ? atoi(argv[2]) : 707, segments = argc == 4 ? atoi(argv[3]) : 708;
  if (rings < 1 || segments < 3 || rings > 10000 || segments > 10000) return 2;
  FILE* f = fopen(argv[1], "w");
  if (!f) return 1;
  const int columns = segments + 1, vertices = (rings + 1) * columns, faces = 2 * rings * segments;

  fprintf(f, "xof 0303txt 0032\n\n// A large body of revolution for the benchmarks.\n\nMesh Big {\n %d;\n", vertices);
  auto at = [&](int i, int j, double& x, double& y, double& z, double& nx, double& ny, double& nz) {
    y = -1.0 + 2.0 * i / rings;
    const double a = 2.0 * kPi * j / segments, r = Profile(y);
    const double dr = (Profile(y + 1e-4) - Profile(y - 1e-4)) / 2e-4;
    x = r * std::cos(a);
    z = r * std::sin(a);
    // Outward normal of the surface of revolution.
    const double len = std::sqrt(1.0 + dr * dr);
    nx = std::cos(a) / len;
    nz = std::sin(a) / len;
    ny = -dr / len;
  };
  for (int pass = 0; pass < 3; ++pass) {
    if (pass == 1) fprintf(f, "\n MeshNormals {\n  %d;\n", vertices);
    if (pass == 2) fprintf(f, "\n MeshTextureCoords {\n  %d;\n", vertices);
    for (int i = 0; i <= rings; ++i)
      for (int j = 0; j <= segments; ++j) {
        double x, y, z, nx, ny, nz;
        at(i, j, x, y, z, nx, ny, nz);
        const char end = (i == rings && j == segments) ? ';' : ',';
        if (pass == 0) fprintf(f, " %f;%f;%f;%c\n", x, y, z, end);
        if (pass == 1) fprintf(f, "  %f;%f;%f;%c\n", nx, ny, nz, end);
        if (pass == 2) fprintf(f, "  %f;%f;%c\n", static_cast<double>(j) / segments, static_cast<double>(i) / rings, end);
      }
    // Faces (the same list for positions and normals), clockwise seen from outside.
    if (pass < 2) {
      fprintf(f, pass == 0 ? " %d;\n" : "  %d;\n", faces);
      for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
          const int a = i * columns + j, b = a + 1, c = a + columns, d = c + 1;
          const bool last = i == rings - 1 && j == segments - 1;
          fprintf(f, " 3;%d,%d,%d;,\n 3;%d,%d,%d;%c\n", a, c, b, b, c, d, last ? ';' : ',');
        }
    }
    if (pass > 0) fprintf(f, " }\n");
  }
  // The upper half glazed (textured), the lower half gilt, as the ewer's two subsets.
  fprintf(f, "\n MeshMaterialList {\n  2;\n  %d;\n", faces);
  for (int k = 0; k < faces; ++k) fprintf(f, "  %d%c\n", k < faces / 2 ? 1 : 0, k == faces - 1 ? ';' : ',');
  fprintf(f,
          "\n  Material Glaze {\n   1.000000;1.000000;1.000000;1.000000;;\n   40.000000;\n"
          "   0.600000;0.600000;0.600000;;\n   0.000000;0.000000;0.000000;;\n\n"
          "   TextureFilename {\n    \"ewer_glaze.png\";\n   }\n  }\n\n"
          "  Material Gilt {\n   0.850000;0.660000;0.250000;1.000000;;\n   60.000000;\n"
          "   0.900000;0.800000;0.500000;;\n   0.000000;0.000000;0.000000;;\n  }\n }\n}\n");
  return fclose(f) == 0 ? 0 : 1;
}
