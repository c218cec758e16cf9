// The Direct3D formats the layer knows and how each maps onto OpenGL:
// internal format, pixel transfer format/type matching the D3D memory layout,
// swizzle, and the pitch and size rules of locked memory.
#pragma once

#include <d3d9.h>
#include <epoxy/gl.h>

#include <cstdint>

namespace prism::d3d9 {

enum class FormatKind { Colour, Depth, Compressed };

struct FormatInfo {
  D3DFORMAT format;
  FormatKind kind;
  GLenum internalFormat;
  GLenum transferFormat;  // glTexSubImage/glReadPixels format for D3D memory layout
  GLenum transferType;
  int bytesPerPixel;      // 0 for compressed formats
  int blockBytes;         // bytes per 4x4 block of compressed formats
  GLint swizzle[4];       // GL_RED.. per channel, for luminance/alpha formats
  bool hasAlpha;
  bool hasStencil;
};

const FormatInfo* FindFormat(D3DFORMAT format);
inline bool IsFloatFormat(D3DFORMAT format) { return format >= D3DFMT_R16F && format <= D3DFMT_A32B32G32R32F; }

// One texel of the format holding an A8R8G8B8 colour, as ColorFill writes it
// (at most 16 bytes).
void EncodeColour(const FormatInfo& info, D3DCOLOR colour, uint8_t* texel);

// Locked-memory layout of one level, as Direct3D reports it.
UINT PitchOf(const FormatInfo& info, UINT width);      // bytes per row (of blocks)
UINT RowsOf(const FormatInfo& info, UINT height);      // rows (of blocks)
inline UINT LevelBytes(const FormatInfo& info, UINT width, UINT height) {
  return PitchOf(info, width) * RowsOf(info, height);
}
// Full mip chain length of a width x height texture.
UINT FullMipCount(UINT width, UINT height);

// Display formats the layer emulates for adapters, in enumeration order.
inline constexpr D3DFORMAT kDisplayFormats[] = {D3DFMT_X8R8G8B8, D3DFMT_X1R5G5B5, D3DFMT_R5G6B5};
bool IsDisplayFormat(D3DFORMAT format);
// Back-buffer formats a device can render into (windowed: any of these).
inline constexpr D3DFORMAT kBackBufferFormats[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A2R10G10B10,
                                                   D3DFMT_R5G6B5,   D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5};
bool IsBackBufferFormat(D3DFORMAT format);
// Fullscreen back buffers follow the display format: the same or its alpha variant.
bool MatchesDisplayFormat(D3DFORMAT display, D3DFORMAT backBuffer);

}  // namespace prism::d3d9
