// Plain geometry records the media generator builds and writes: vertices with
// position, normal and texture coordinates, triangles with a material index.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace mediagen {

struct Vec3 {
  float x = 0, y = 0, z = 0;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float Length(Vec3 a) { return std::sqrt(Dot(a, a)); }
inline Vec3 Normalize(Vec3 a) {
  float len = Length(a);
  return len > 0 ? a * (1.0f / len) : Vec3{0, 1, 0};
}

struct Vertex {
  Vec3 pos;
  Vec3 normal;
  float u = 0, v = 0;
};

struct Face {
  uint32_t a = 0, b = 0, c = 0;
  uint32_t material = 0;
};

struct MaterialDesc {
  const char* name;
  float diffuse[4];
  float power;
  float specular[3];
  float emissive[3];
  const char* textureFile;  // null: untextured
};

struct MeshData {
  std::vector<Vertex> vertices;
  std::vector<Face> faces;
  std::vector<MaterialDesc> materials;
};

}  // namespace mediagen
