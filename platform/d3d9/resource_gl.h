// How the pipeline reaches the GL objects behind resources this layer created.
// Each returns 0 (or D3DFMT_UNKNOWN) for null or for an object of another
// implementation. A buffer's bytes begin .. end - 1 (all by default) are
// uploaded before its name is returned, so a draw finds what it reads there;
// offset, when given, receives where the buffer's contents start in it, which
// is a multiple of alignment whenever a discard moves them.
#pragma once

#include <d3d9.h>

#include <cstddef>

namespace prism::d3d9 {

unsigned GLTextureOf(IDirect3DBaseTexture9* texture);  // GL_TEXTURE_2D name
unsigned GLBufferOf(IDirect3DVertexBuffer9* buffer, UINT begin = 0, UINT end = ~0u, size_t* offset = nullptr,
                    UINT alignment = 4);  // GL_ARRAY_BUFFER contents
unsigned GLBufferOf(IDirect3DIndexBuffer9* buffer, UINT begin = 0, UINT end = ~0u, size_t* offset = nullptr,
                    UINT alignment = 4);  // GL_ELEMENT_ARRAY_BUFFER contents
D3DFORMAT IndexFormatOf(IDirect3DIndexBuffer9* buffer);  // D3DFMT_INDEX16 or D3DFMT_INDEX32

}  // namespace prism::d3d9
