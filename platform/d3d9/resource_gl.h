// How the pipeline reaches the GL objects behind resources this layer created.
// Each returns 0 (or D3DFMT_UNKNOWN) for null or for an object of another
// implementation. A buffer's bytes begin .. end - 1 (all by default) are
// uploaded before its name is returned, so a draw finds what it reads there.
#pragma once

#include <d3d9.h>

namespace prism::d3d9 {

unsigned GLTextureOf(IDirect3DBaseTexture9* texture);  // GL_TEXTURE_2D name
unsigned GLBufferOf(IDirect3DVertexBuffer9* buffer, UINT begin = 0, UINT end = ~0u);  // GL_ARRAY_BUFFER contents
unsigned GLBufferOf(IDirect3DIndexBuffer9* buffer, UINT begin = 0, UINT end = ~0u);  // GL_ELEMENT_ARRAY_BUFFER contents
D3DFORMAT IndexFormatOf(IDirect3DIndexBuffer9* buffer);  // D3DFMT_INDEX16 or D3DFMT_INDEX32

}  // namespace prism::d3d9
