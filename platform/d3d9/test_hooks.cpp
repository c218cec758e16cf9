// The Direct3D layer's test hooks.
#include <prism/d3d9_test_hooks.h>

#include "d3d9/device.h"
#include "d3d9/frame_copies.h"

namespace prism::d3d9 {
namespace {
// Lets tests read frame-copy and error counters, force or end device loss, and ask which present
// path or renderer is in use. The hooks that take a device first check that PipelineOf finds a
// pipeline for it. Without one they answer false or an empty string, and DeviceOf is not reached.
unsigned long long g_frameBytesCopied = 0;
}  // namespace

// Adds to a process-wide running total that nothing here resets, so a test measures by the
// difference of two readings.
void CountFrameBytesCopied(size_t bytes) { g_frameBytesCopied += bytes; }
unsigned long long FrameBytesCopied() { return g_frameBytesCopied; }

}  // namespace prism::d3d9

namespace prism::d3d9_test {

unsigned long long FrameBytesCopied() { return d3d9::FrameBytesCopied(); }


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

const char* LastPresentPath(IDirect3DDevice9* device) {
  if (!device || !d3d9::PipelineOf(device)) return "";
  return d3d9::DeviceOf(device)->LastPresentPath();
}

unsigned GLErrorCount() { return d3d9::GLErrorCount(); }

const char* RendererOf(D3DDEVTYPE type) {
  d3d9::GLDriver* driver = d3d9::GLDriver::For(type);
  return driver ? driver->Renderer().c_str() : "";
}

}  // namespace prism::d3d9_test
