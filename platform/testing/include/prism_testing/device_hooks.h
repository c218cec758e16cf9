// Test hooks of the Direct3D layer: force a device loss and end it, and count
// the GL errors seen by the opt-in check (PRISM_GL_DEBUG=1).
#pragma once

#include <d3d9.h>

namespace prism::test {

// The device is lost (Present and TestCooperativeLevel return
// D3DERR_DEVICELOST) until EndDeviceLoss; after that TestCooperativeLevel
// returns D3DERR_DEVICENOTRESET until a successful Reset. False for a null
// device.
bool ForceDeviceLoss(IDirect3DDevice9* device);
bool EndDeviceLoss(IDirect3DDevice9* device);

// GL errors counted since the process started (always 0 without PRISM_GL_DEBUG).
unsigned GLErrorCount();

// Bytes of presented-frame data the layer's own code has moved since the
// process started. Read back: frames read into memory by the CPU (capture,
// GetFrontBufferData, the read-back present path). Copied on the GPU:
// whole-frame copies that stay in video memory (the COPY swap effect, the
// resolve of a multisampled back buffer at Present).
unsigned long long FrameBytesReadBack();
unsigned long long FrameBytesCopiedOnGpu();

// How the device's last Present showed its frame: "window surface" (GL blit
// and swap), "frame memory" (read back for the window backend), "kept" (not
// shown: headless), or "" before the first Present or for a null device.
const char* LastPresentPath(IDirect3DDevice9* device);

// GL framebuffers the device keeps for combinations of render targets and
// depth-stencil surface other than its own back buffer with its automatic
// depth buffer; 0 for a null device.
unsigned CachedFramebuffers(IDirect3DDevice9* device);

// Renderer string of the GL driver behind a device type, empty when it cannot be had.
const char* RendererOf(D3DDEVTYPE type);

// The GL objects behind resources, for tests that read GL directly. False or 0
// for a null object or one this layer did not make.
bool MakeDeviceCurrent(IDirect3DDevice9* device);  // the device's GL context becomes current
unsigned GLTextureName(IDirect3DBaseTexture9* texture);
// A buffer's GL name, with its GL storage brought up to date with its contents;
// offset, when given, receives where those contents start in the GL buffer.
unsigned GLBufferName(IDirect3DVertexBuffer9* buffer, size_t* offset = nullptr);
unsigned GLBufferName(IDirect3DIndexBuffer9* buffer, size_t* offset = nullptr);
// Bytes of a vertex buffer's contents uploaded to its GL storage since it was
// made (draws upload the stale bytes they read); 0 for a buffer of another layer.
unsigned long long BufferBytesUploaded(IDirect3DVertexBuffer9* buffer);

// Draws of the device use a linked GL program of the tests' own instead of the
// fixed-function one, as an effect's pass does: each vertex input with a
// listed semantic at its location. Program 0 brings the fixed-function
// program back. False for a null device or one this layer did not make.
struct ProgramInput {
  BYTE usage;  // D3DDECLUSAGE
  BYTE usageIndex;
  int location;
};
bool DrawWithGLProgram(IDirect3DDevice9* device, unsigned program, const ProgramInput* inputs, unsigned count);

}  // namespace prism::test
