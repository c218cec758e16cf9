// The GL names behind this layer's resources, for the pipeline and effects.
#include "d3d9/resource_gl.h"

#include "d3d9/buffer.h"
#include "d3d9/device.h"
#include "d3d9/effect_hooks.h"
#include "d3d9/texture.h"

namespace prism::d3d9 {

// Turns Direct3D interface pointers into GL names by a dynamic_cast to this layer's classes, which
// yields null both for a null pointer and for a foreign object. The buffer overloads pass the byte
// range on to the buffer itself, and the device helper looks for a pipeline before it treats the
// pointer as this layer's device.
unsigned GLTextureOf(IDirect3DBaseTexture9* texture) {
  auto* ours = dynamic_cast<Texture*>(texture);
  return ours ? ours->GLName() : 0;
}

// When the cast fails, *offset keeps whatever the caller put there, so check the returned name
// before using it.
unsigned GLBufferOf(IDirect3DVertexBuffer9* buffer, UINT begin, UINT end, size_t* offset, UINT alignment) {
  auto* ours = dynamic_cast<VertexBuffer*>(buffer);
  return ours ? ours->GLNameForDraw(begin, end, offset, alignment) : 0;
}

unsigned GLBufferOf(IDirect3DIndexBuffer9* buffer, UINT begin, UINT end, size_t* offset, UINT alignment) {
  auto* ours = dynamic_cast<IndexBuffer*>(buffer);
  return ours ? ours->GLNameForDraw(begin, end, offset, alignment) : 0;
}

D3DFORMAT IndexFormatOf(IDirect3DIndexBuffer9* buffer) {
  auto* ours = dynamic_cast<IndexBuffer*>(buffer);
  return ours ? ours->Format() : D3DFMT_UNKNOWN;
}

bool MakeDeviceCurrent(IDirect3DDevice9* device) {
  // Only devices of this layer have a pipeline registered.
  if (!device || !PipelineOf(device)) return false;
  return DeviceOf(device)->MakeCurrent();
}

unsigned GLTextureName(IDirect3DBaseTexture9* texture) { return GLTextureOf(texture); }

}  // namespace prism::d3d9
