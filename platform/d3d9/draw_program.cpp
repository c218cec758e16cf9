// The program of a draw: the effect's override or the fixed-function program
// of the current state, made current and given its uniforms only when they
// changed.
#include "effect_hooks.h"
#include "pipeline_impl.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

namespace prism::d3d9 {

namespace {

// Offset of Direct3D pixel centres (integer coordinates) in GL window space
// (half-integer). Slightly under half a pixel, so that an edge exactly on a
// pixel centre includes the pixel on its right/bottom side and excludes the
// one on its left/top side: the top-left fill rule, whatever the GL driver's
// tie rule is.
constexpr float kPixelCentreOffset = 0.5f - 1.0f / 256.0f;

// Row-vector Direct3D matrices read as column-major GL matrices are their
// transposes, so M * v in GLSL is v * M in Direct3D terms.
void UploadTransformUniforms(const PipelineImpl& pipeline, const FixedFunctionProgram& p) {
  const DeviceState& state = pipeline.state;
  const D3DMATRIX& world = state.transforms[kTransformWorld0];
  if (p.worldViewProj >= 0) {
    const D3DMATRIX wvp = MultiplyMatrix(world, pipeline.viewProjection);
    glUniformMatrix4fv(p.worldViewProj, 1, GL_FALSE, &wvp.m[0][0]);
  }
  if (p.world >= 0) glUniformMatrix4fv(p.world, 1, GL_FALSE, &world.m[0][0]);
  if (p.worldView >= 0) {
    const D3DMATRIX worldView = MultiplyMatrix(world, state.transforms[kTransformView]);
    glUniformMatrix4fv(p.worldView, 1, GL_FALSE, &worldView.m[0][0]);
  }
  if (p.cameraPosition >= 0 || p.towardViewer >= 0) {
    // The view matrix is rotation then translation: the camera sits at
    // -t R^T, and looks along its third column.
    const D3DMATRIX& v = state.transforms[kTransformView];
    const float t[3] = {v._41, v._42, v._43};
    float camera[3], toward[3] = {-v._13, -v._23, -v._33};
    for (int i = 0; i < 3; ++i) camera[i] = -(t[0] * v.m[i][0] + t[1] * v.m[i][1] + t[2] * v.m[i][2]);
    const float length = std::sqrt(toward[0] * toward[0] + toward[1] * toward[1] + toward[2] * toward[2]);
    for (float& c : toward) c = length > 0.0f ? c / length : 0.0f;
    if (p.cameraPosition >= 0) glUniform3fv(p.cameraPosition, 1, camera);
    if (p.towardViewer >= 0) glUniform3fv(p.towardViewer, 1, toward);
  }
}

void UploadViewportUniforms(const PipelineImpl& pipeline, const FixedFunctionProgram& p) {
  const DeviceState& state = pipeline.state;
  const D3DVIEWPORT9& v = state.viewport;
  const float width = static_cast<float>(std::max<DWORD>(v.Width, 1));
  const float height = static_cast<float>(std::max<DWORD>(v.Height, 1));
  if (p.screenToClip >= 0) {
    // With the upper-left clip origin: x_ndc = 2 (x + c - X) / W - 1 and
    // y_ndc = 1 - 2 (y + c - Y) / H, c the pixel-centre offset.
    glUniform4f(p.screenToClip, 2.0f / width, -2.0f / height,
                2.0f * (kPixelCentreOffset - static_cast<float>(v.X)) / width - 1.0f,
                1.0f - 2.0f * (kPixelCentreOffset - static_cast<float>(v.Y)) / height);
  }
  if (p.pixelOffset >= 0)
    glUniform2f(p.pixelOffset, 2.0f * kPixelCentreOffset / width, -2.0f * kPixelCentreOffset / height);
}

void UploadOtherUniforms(const PipelineImpl& pipeline, const FixedFunctionProgram& p) {
  const DeviceState& state = pipeline.state;
  const DWORD* rs = state.renderStates;
  float color[4];
  if (p.textureFactor >= 0) {
    ColorToFloats(rs[D3DRS_TEXTUREFACTOR], color);
    glUniform4fv(p.textureFactor, 1, color);
  }
  if (p.alphaRef >= 0) glUniform1f(p.alphaRef, static_cast<float>(rs[D3DRS_ALPHAREF] & 0xFF));
  if (p.stageConstants >= 0) {
    float constants[kStageCount][4];
    for (int i = 0; i < kStageCount; ++i) ColorToFloats(state.stageStates[i][D3DTSS_CONSTANT], constants[i]);
    glUniform4fv(p.stageConstants, kStageCount, &constants[0][0]);
  }
  if (p.clipPlanes >= 0) glUniform4fv(p.clipPlanes, kClipPlaneCount, &state.clipPlanes[0][0]);
  if (p.textureMatrices >= 0)
    glUniformMatrix4fv(p.textureMatrices, kStageCount, GL_FALSE, &state.transforms[kTransformTexture0].m[0][0]);

  const D3DMATERIAL9& m = state.material;
  if (p.materialDiffuse >= 0) glUniform4fv(p.materialDiffuse, 1, &m.Diffuse.r);
  if (p.materialAmbient >= 0) glUniform4fv(p.materialAmbient, 1, &m.Ambient.r);
  if (p.materialEmissive >= 0) glUniform4fv(p.materialEmissive, 1, &m.Emissive.r);
  if (p.globalAmbient >= 0) {
    ColorToFloats(rs[D3DRS_AMBIENT], color);
    glUniform4fv(p.globalAmbient, 1, color);
  }
  if (p.materialSpecular >= 0) glUniform4fv(p.materialSpecular, 1, &m.Specular.r);
  if (p.materialPower >= 0) glUniform1f(p.materialPower, m.Power);
  if (p.key.lightCount) {
    float diffuse[kLightCount][4], ambient[kLightCount][4], position[kLightCount][3],
        direction[kLightCount][3], attenuation[kLightCount][4], specular[kLightCount][4], spot[kLightCount][4];
    int n = 0;
    for (int i = 0; i < kLightCount && n < p.key.lightCount; ++i) {
      const LightSlot& slot = state.lights[i];
      if (!slot.set || !slot.enabled) continue;
      const D3DLIGHT9& l = slot.light;
      std::copy(&l.Diffuse.r, &l.Diffuse.r + 4, diffuse[n]);
      std::copy(&l.Ambient.r, &l.Ambient.r + 4, ambient[n]);
      std::copy(&l.Position.x, &l.Position.x + 3, position[n]);
      std::copy(&l.Direction.x, &l.Direction.x + 3, direction[n]);
      attenuation[n][0] = l.Attenuation0;
      attenuation[n][1] = l.Attenuation1;
      attenuation[n][2] = l.Attenuation2;
      attenuation[n][3] = l.Range > 0.0f ? l.Range : 3.4e38f;
      std::copy(&l.Specular.r, &l.Specular.r + 4, specular[n]);
      spot[n][0] = std::cos(l.Theta * 0.5f);
      spot[n][1] = std::cos(l.Phi * 0.5f);
      spot[n][2] = l.Falloff;
      spot[n][3] = 0.0f;
      ++n;
    }
    if (p.lightDiffuse >= 0) glUniform4fv(p.lightDiffuse, n, &diffuse[0][0]);
    if (p.lightAmbient >= 0) glUniform4fv(p.lightAmbient, n, &ambient[0][0]);
    if (p.lightPosition >= 0) glUniform3fv(p.lightPosition, n, &position[0][0]);
    if (p.lightDirection >= 0) glUniform3fv(p.lightDirection, n, &direction[0][0]);
    if (p.lightAttenuation >= 0) glUniform4fv(p.lightAttenuation, n, &attenuation[0][0]);
    if (p.lightSpecular >= 0) glUniform4fv(p.lightSpecular, n, &specular[0][0]);
    if (p.lightSpot >= 0) glUniform4fv(p.lightSpot, n, &spot[0][0]);
  }
}

// An effect vertex stage's position fix-up: Direct3D's pixel centres and,
// without clip control, its y direction and depth range.
void SetPositionFixup(int location, const D3DVIEWPORT9& viewport, bool clipControl) {
  const float width = static_cast<float>(std::max<DWORD>(viewport.Width, 1));
  const float height = static_cast<float>(std::max<DWORD>(viewport.Height, 1));
  glUniform4f(location, 2.0f * kPixelCentreOffset / width, -2.0f * kPixelCentreOffset / height,
              clipControl ? 1.0f : -1.0f, clipControl ? 0.0f : 1.0f);
}

}  // namespace

void PipelineImpl::IssueUseProgram(unsigned program) {
  glUseProgram(program);
  boundProgram = program;
}

void PipelineImpl::SetFixupOnce(unsigned program, int location) {
  if (location < 0) return;
  // A uniform belongs to its program: set again after another program's, or a new viewport.
  const uint64_t revision = uniformRevision[kUniformsViewport];
  if (glKnown && fixupProgram == program && fixupRevision == revision) return;
  SetPositionFixup(location, state.viewport, clipControl);
  fixupProgram = program;
  fixupRevision = revision;
}

void PipelineImpl::UploadConstants() {
  if (beforeDraw) beforeDraw(beforeDrawContext);
  const ConstantStorage::Uploaded uploaded = constants.Upload();
  counters.constantUploads += uploaded.ranges;
  counters.constantBytes += uploaded.bytes;
}

bool PipelineImpl::BindProgram(const VertexLayout& layout) {
  unsigned clipDistances = 0;
  if (programOverride && programOverride->program) {
    UploadConstants();
    UseProgram(programOverride->program);
    SetFixupOnce(programOverride->program, programOverride->positionFixup);
  } else {
    const unsigned pixelSourceId = programOverride ? programOverride->pixelSourceId : 0;
    const unsigned vertexSourceId = programOverride ? programOverride->vertexSourceId : 0;
    if (!keyValid || (dirty & kDirtyProgram) || key.pixelSourceId != pixelSourceId ||
        key.vertexSourceId != vertexSourceId) {
      MakeFixedFunctionKey(state, layout, !clipControl, key);
      key.pixelSourceId = pixelSourceId;
      if (vertexSourceId) UseEffectVertexStage(state, vertexSourceId, key);
      keyProgram = programs.Get(key, programOverride);
      keyValid = true;
    }
    if (programOverride) UploadConstants();
    FixedFunctionProgram* program = keyProgram;
    if (!program) return false;
    UseProgram(program->program);
    SetFixupOnce(program->program, program->positionFixup);
    if (dirty & kDirtyViewProjection) {
      viewProjection = MultiplyMatrix(state.transforms[kTransformView], state.transforms[kTransformProjection]);
      dirty &= ~kDirtyViewProjection;
    }
    using Upload = void (*)(const PipelineImpl&, const FixedFunctionProgram&);
    static constexpr Upload kUploads[kUniformGroupCount] = {UploadTransformUniforms, UploadViewportUniforms,
                                                            UploadOtherUniforms};
    for (int group = 0; group < kUniformGroupCount; ++group) {
      if (program->uniformRevision[group] == uniformRevision[group]) continue;
      kUploads[group](*this, *program);
      program->uniformRevision[group] = uniformRevision[group];
    }
    clipDistances = key.clipPlanes;
  }
  dirty &= ~kDirtyProgram;
  if (!glKnown || clipDistances != appliedClipDistances) {
    for (int i = 0; i < kClipPlaneCount; ++i) {
      if (clipDistances & (1u << i))
        glEnable(GL_CLIP_DISTANCE0 + i);
      else
        glDisable(GL_CLIP_DISTANCE0 + i);
    }
    appliedClipDistances = clipDistances;
  }
  return true;
}

}  // namespace prism::d3d9
