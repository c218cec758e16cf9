// The scene as the raw OpenGL program draws it: the viewer's mesh after
// optimisation, the effect's GLSL and the font's glyph atlas, in one file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SceneSubset {
  uint32_t faceStart = 0;
  uint32_t faceCount = 0;
  std::string texture;  // file name as the material gives it, empty for none
};

struct SceneDump {
  uint32_t fvf = 0;
  uint32_t stride = 0;
  uint32_t vertexCount = 0;
  std::vector<uint8_t> vertices;
  bool index32 = false;
  std::vector<uint8_t> indices;
  std::vector<SceneSubset> subsets;
  std::string vertexGlsl;
  std::string pixelGlsl;
  uint32_t atlasWidth = 0;
  uint32_t atlasHeight = 0;
  std::vector<uint16_t> atlas;  // A4R4G4B4 texels, rows top first
  float glyphBox[95][4] = {};
  uint32_t glyphPad = 0;
  float atlasScale = 1.0f;
};

bool WriteSceneDump(const char* path, const SceneDump& dump);
bool ReadSceneDump(const char* path, SceneDump& dump);
