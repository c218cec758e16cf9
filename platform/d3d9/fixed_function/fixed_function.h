// The fixed-function pipeline as generated GLSL: a key of the state that
// shapes the shader, the program built for each key, and a cache of them.
#pragma once

#include "device_state.h"
#include "vertex_layout.h"

#include <cstdint>
#include <string>
#include <vector>

namespace prism::d3d9 {

struct ProgramOverride;

constexpr int kMaxTextureStages = 8;
constexpr int kFixedLightCount = kLightCount;

struct FixedFunctionStage {
  uint8_t colorOp, colorArg0, colorArg1, colorArg2;
  uint8_t alphaOp, alphaArg0, alphaArg1, alphaArg2;
  uint8_t resultTemp;  // RESULTARG is D3DTA_TEMP
  uint8_t texCoord;  // coordinate set read, 0xFF when the vertex has none
  uint8_t hasTexture;
  // TEXTURETRANSFORMFLAGS: components kept (0 = no transform), bit 7 = projected.
  uint8_t transform;
  // Coordinates generated in camera space (TEXCOORDINDEX's high word):
  // 1 normal, 2 position, 3 reflection vector, 4 sphere map; 0 for the
  // vertex's own set.
  uint8_t texGen;
};

// Plain bytes, zero-filled, compared as memory.
struct FixedFunctionKey {
  uint8_t pretransformed, hasNormal, hasDiffuse, hasSpecular;
  uint8_t lighting, lightCount, specularEnable, alphaTest;
  uint8_t alphaFunc, clipPlanes, stageCount, emulateClipSpace;
  uint8_t diffuseSource, ambientSource, emissiveSource, colorVertex;
  uint8_t flatShading, specularSource, normalizeNormals, localViewer;
  uint8_t lightTypes[kFixedLightCount];
  uint8_t texCoordSizes[8];  // components of each coordinate set, 0 when absent
  FixedFunctionStage stages[kMaxTextureStages];
  // An effect's pixel stage in place of the texture stages (its source id),
  // 0 for the generated one. The vertex stage then also writes the
  // registers the pixel stage reads.
  uint32_t pixelSourceId;
  // An effect's vertex stage in place of the generated one (its source id),
  // 0 for none; the texture stages then read its registers.
  uint32_t vertexSourceId;
};

// Builds the key of a draw from the device state and the vertex layout.
// emulateClipSpace: no clip control, so the shader flips y and maps z.
void MakeFixedFunctionKey(const DeviceState& state, const VertexLayout& layout,
                          bool emulateClipSpace, FixedFunctionKey& key);

// Makes a key for an effect's vertex stage (source `vertexSourceId`) over
// the texture stages: no lighting or generated coordinates, and each stage
// reading the register its TEXCOORDINDEX names.
void UseEffectVertexStage(const DeviceState& state, uint32_t vertexSourceId, FixedFunctionKey& key);

// Attribute locations of the fixed-function programs.
constexpr int kAttribPosition = 0;
constexpr int kAttribNormal = 1;
constexpr int kAttribDiffuse = 2;
constexpr int kAttribSpecular = 3;
constexpr int kAttribTexCoord0 = 4;  // 4..11
constexpr int kAttribBlendWeight = 12;
constexpr int kAttribPointSize = 13;

// GL location of a vertex element in the fixed-function programs, -1 if unused.
int FixedFunctionLocation(BYTE usage, BYTE usageIndex);

// The fixed-function uniforms in groups the device uploads apart, each when
// the states it is made from change: the world, view and projection matrices;
// the viewport; everything else.
enum UniformGroup { kUniformsTransform, kUniformsViewport, kUniformsOther, kUniformGroupCount };

struct FixedFunctionProgram {
  FixedFunctionKey key;
  unsigned program = 0;
  uint64_t uniformRevision[kUniformGroupCount] = {};  // device uniform revisions last uploaded
  int worldViewProj = -1, world = -1, screenToClip = -1, pixelOffset = -1;
  int textureFactor = -1, alphaRef = -1, stageConstants = -1, clipPlanes = -1, textureMatrices = -1;
  int materialDiffuse = -1, materialAmbient = -1, materialEmissive = -1, globalAmbient = -1;
  int lightDiffuse = -1, lightAmbient = -1, lightPosition = -1, lightDirection = -1,
      lightAttenuation = -1;
  int lightSpecular = -1, lightSpot = -1, materialSpecular = -1, materialPower = -1, cameraPosition = -1,
      towardViewer = -1, worldView = -1, positionFixup = -1;
};

// Generated sources, for the cache and for tests that inspect them.
void GenerateFixedFunctionSources(const FixedFunctionKey& key, std::string& vertexSource,
                                  std::string& fragmentSource);

class FixedFunctionCache {
 public:
  // The program of a key, built on first use; null when GL refuses it (the
  // info log goes to standard error). `pixel` supplies the effect's pixel
  // stage of a key with a pixelSourceId.
  FixedFunctionProgram* Get(const FixedFunctionKey& key, const ProgramOverride* pixel = nullptr);
  void ReleaseGL();
  size_t Size() const { return m_programs.size(); }

 private:
  std::vector<FixedFunctionProgram> m_programs;
  std::vector<FixedFunctionKey> m_failed;
  FixedFunctionProgram* m_last = nullptr;
};

}  // namespace prism::d3d9
