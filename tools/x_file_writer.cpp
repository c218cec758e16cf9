// Text X-file output. Lists separate elements with ',' and end with ';', as
// the format's grammar has it; normals share the vertex indices.
#include "x_file_writer.h"

#include <cstdio>

namespace mediagen {

namespace {

// Turns a mesh into text by appending short formatted pieces to one growing string, section by
// section: positions and faces, then normals, texture coordinates and materials. The per-vertex
// lists run in the same order and length, so a single index addresses all of them. Each formatted
// piece passes through a 256-byte buffer and is cut at 255 characters; snprintf returns the
// untruncated length, hence the clamp.
void Append(std::string& out, const char* format, auto... args) {
  char buffer[256];
  int n = std::snprintf(buffer, sizeof buffer, format, args...);
  if (n > 0) out.append(buffer, static_cast<size_t>(n) < sizeof buffer ? static_cast<size_t>(n) : sizeof buffer - 1);
}

// For three elements this yields ",", "," and ";".
const char* Separator(size_t i, size_t count) { return i + 1 < count ? "," : ";"; }

// Writes the value so that -0.000000 never appears: the text stays stable.
double Tidy(float value) { return (value > -5e-7f && value < 5e-7f) ? 0.0 : static_cast<double>(value); }

// Called once for the positions and once for the normals; only the indentation differs.
void AppendFaces(std::string& out, const MeshData& mesh, const char* indent) {
  Append(out, "%s%zu;\n", indent, mesh.faces.size());
  for (size_t i = 0; i < mesh.faces.size(); ++i) {
    const Face& f = mesh.faces[i];
    // The semicolon after the third index closes the index array, and the separator follows it:
    // face 0,2,1 with more to come is written as "3;0,2,1;,".
    Append(out, "%s3;%u,%u,%u;%s\n", indent, f.a, f.b, f.c, Separator(i, mesh.faces.size()));
  }
}

}  // namespace

std::string FormatXFile(const MeshData& mesh, const char* meshName) {
  std::string out = "xof 0303txt 0032\n\n// The Prism ewer, written by prism_mediagen.\n\n";
  Append(out, "Mesh %s {\n", meshName);
  const size_t nv = mesh.vertices.size();
  Append(out, " %zu;\n", nv);
  for (size_t i = 0; i < nv; ++i) {
    const Vec3& p = mesh.vertices[i].pos;
    // Each coordinate ends with its own semicolon, so a vertex that is not the last ends in ";,".
    Append(out, " %.6f;%.6f;%.6f;%s\n", Tidy(p.x), Tidy(p.y), Tidy(p.z), Separator(i, nv));
  }
  AppendFaces(out, mesh, " ");

  out += "\n MeshNormals {\n";
  Append(out, "  %zu;\n", nv);
  for (size_t i = 0; i < nv; ++i) {
    const Vec3& n = mesh.vertices[i].normal;
    Append(out, "  %.6f;%.6f;%.6f;%s\n", Tidy(n.x), Tidy(n.y), Tidy(n.z), Separator(i, nv));
  }
  AppendFaces(out, mesh, "  ");
  out += " }\n";

  out += "\n MeshTextureCoords {\n";
  Append(out, "  %zu;\n", nv);
  for (size_t i = 0; i < nv; ++i) {
    const Vertex& v = mesh.vertices[i];
    Append(out, "  %.6f;%.6f;%s\n", Tidy(v.u), Tidy(v.v), Separator(i, nv));
  }
  out += " }\n";

  out += "\n MeshMaterialList {\n";
  Append(out, "  %zu;\n", mesh.materials.size());
  Append(out, "  %zu;\n", mesh.faces.size());
  for (size_t i = 0; i < mesh.faces.size(); ++i) {
    // The number is a position in mesh.materials, so the loop below must write the materials in
    // vector order.
    Append(out, "  %u%s\n", mesh.faces[i].material, Separator(i, mesh.faces.size()));
  }
  for (const MaterialDesc& m : mesh.materials) {
    Append(out, "\n  Material %s {\n", m.name);
    // The first of the two closing semicolons ends the last component, the second ends the colour
    // as a nested structure. The power below is a plain number and takes one.
    Append(out, "   %.6f;%.6f;%.6f;%.6f;;\n", m.diffuse[0], m.diffuse[1], m.diffuse[2], m.diffuse[3]);
    Append(out, "   %.6f;\n", m.power);
    Append(out, "   %.6f;%.6f;%.6f;;\n", m.specular[0], m.specular[1], m.specular[2]);
    Append(out, "   %.6f;%.6f;%.6f;;\n", m.emissive[0], m.emissive[1], m.emissive[2]);
    if (m.textureFile) Append(out, "\n   TextureFilename {\n    \"%s\";\n   }\n", m.textureFile);
    out += "  }\n";
  }
  // Closes the material list and then the mesh that encloses all the sections.
  out += " }\n}\n";
  return out;
}

}  // namespace mediagen
