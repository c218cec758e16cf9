// The Direct3D layer's test interface: forced device loss, the GL error count,
// the renderer behind a device type, and the draw counters of a device.
#include "prism_testing/device_hooks.h"
#include "prism_testing/draw_counters.h"

#include "d3d9/buffer.h"
#include "d3d9/device.h"
#include "d3d9/effect_hooks.h"
#include "d3d9/frame_copies.h"
#include "d3d9/gl_driver.h"
#include "d3d9/pipeline.h"
#include "d3d9/pipeline_impl.h"
#include "d3d9/resource_gl.h"

#include <map>

namespace prism::test {

// DeviceOf is reached only after the null test and after PipelineOf has found a pipeline for the
// device. EndDeviceLoss and LastPresentPath keep the same order.
bool ForceDeviceLoss(IDirect3DDevice9* device) {
  if (!device || !d3d9::PipelineOf(device)) return false;
  d3d9::DeviceOf(device)->ForceLoss();
  return true;
}

bool EndDeviceLoss(IDirect3DDevice9* device) {
  if (!device || !d3d9::PipelineOf(device)) return false;
  d3d9::DeviceOf(device)->EndForcedLoss();
  return true;
}

unsigned GLErrorCount() { return d3d9::GLErrorCount(); }

unsigned long long FrameBytesReadBack() { return d3d9::FrameBytesReadBack(); }
unsigned long long FrameBytesCopiedOnGpu() { return d3d9::FrameBytesCopiedOnGpu(); }

const char* LastPresentPath(IDirect3DDevice9* device) {
  if (!device || !d3d9::PipelineOf(device)) return "";
  return d3d9::DeviceOf(device)->LastPresentPath();
}

unsigned CachedFramebuffers(IDirect3DDevice9* device) {
  if (!device || !d3d9::PipelineOf(device)) return 0;
  return d3d9::DeviceOf(device)->CachedFramebuffers();
}

const char* RendererOf(D3DDEVTYPE type) {
  d3d9::GLDriver* driver = d3d9::GLDriver::For(type);
  return driver ? driver->Renderer().c_str() : "";
}

bool MakeDeviceCurrent(IDirect3DDevice9* device) { return d3d9::MakeDeviceCurrent(device); }
unsigned GLTextureName(IDirect3DBaseTexture9* texture) { return d3d9::GLTextureName(texture); }
unsigned GLBufferName(IDirect3DVertexBuffer9* buffer, size_t* offset) {
  // The range from 0 to the largest unsigned value covers the whole buffer, so GL storage is
  // current throughout when a test reads it.
  return d3d9::GLBufferOf(buffer, 0, ~0u, offset);
}
unsigned GLBufferName(IDirect3DIndexBuffer9* buffer, size_t* offset) {
  return d3d9::GLBufferOf(buffer, 0, ~0u, offset);
}
unsigned long long BufferBytesUploaded(IDirect3DVertexBuffer9* buffer) {
  // The cast gives null both for a null pointer and for a buffer of another class, so both report
  // 0 bytes.
  auto* ours = dynamic_cast<d3d9::VertexBuffer*>(buffer);
  return ours ? ours->BytesUploaded() : 0;
}

bool DrawWithGLProgram(IDirect3DDevice9* device, unsigned program, const ProgramInput* inputs, unsigned count) {
  if (!device || !d3d9::PipelineOf(device)) return false;
  if (!program) {
    d3d9::SetProgramOverride(device, nullptr);
    return true;
  }
  // The device reads the override at each draw, so it outlives this call;
  // one per device, replaced by the next call.
  static std::map<IDirect3DDevice9*, d3d9::ProgramOverride> overrides;
  // Map nodes stay in place when entries for other devices are added, so the address given to
  // SetProgramOverride below remains valid.
  d3d9::ProgramOverride& override = overrides[device];
  // The entry is reused by later calls for the same device; without this reset, locations meant
  // for an earlier program would remain.
  override = d3d9::ProgramOverride{};
  override.program = program;
  // Location 0 is a valid attribute, so -1 marks a semantic the caller did not list.
  for (auto& usage : override.location)
    for (int& location : usage) location = -1;
  for (unsigned i = 0; i < count; ++i) {
    if (inputs[i].usage >= d3d9::kUsageCount || inputs[i].usageIndex >= d3d9::kUsageIndexCount) return false;
    // If two inputs name the same semantic, the later one wins.
    override.location[inputs[i].usage][inputs[i].usageIndex] = inputs[i].location;
  }
  d3d9::SetProgramOverride(device, &override);
  return true;
}

DrawCounters GetDrawCounters(IDirect3DDevice9* device) {
  d3d9::Pipeline* pipeline = d3d9::PipelineOf(device);
  if (!pipeline) return DrawCounters();
  const d3d9::DrawCounters& own = pipeline->Impl().counters;
  return DrawCounters{own.drawCalls, own.primitives, own.lastPrimitiveCount, own.lastPrimitiveType,
                      own.constantUploads, own.constantBytes};
}

void ResetDrawCounters(IDirect3DDevice9* device) {
  if (d3d9::Pipeline* pipeline = d3d9::PipelineOf(device)) pipeline->Impl().counters = d3d9::DrawCounters();
}

}  // namespace prism::test
