// Fuzzes the image writers behind the readers: whatever decodes is written
// in every file format and read back, of the same size, and PNG, BMP, TGA
// and DDS texel for texel where the format keeps the texels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "image_decode.h"
#include "image_encode.h"

namespace {

using namespace prism::d3dx9;

void RoundTrip(D3DXIMAGE_FILEFORMAT fileFormat, const DecodedImage& image) {
  std::vector<BYTE> file;
  if (EncodeImage(fileFormat, image, &file) != S_OK) std::abort();
  DecodedImage back;
  if (DecodeImage(file.data(), file.size(), &back) != S_OK) std::abort();
  if (back.levels[0].width != image.levels[0].width || back.levels[0].height != image.levels[0].height) std::abort();
  if (fileFormat == D3DXIFF_JPG) return;
  const std::vector<BYTE> want = ToBgra(image.format, image.levels[0]), got = ToBgra(back.format, back.levels[0]);
  for (size_t i = 0; i < want.size(); i += 4) {
    for (int c = 0; c < 3; ++c)
      if (want[i + c] != got[i + c]) std::abort();
    if (HasAlpha(image.format) && want[i + 3] != got[i + 3]) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DecodedImage image;
  if (DecodeImage(data, size, &image) != S_OK) return 0;
  // Large images only slow the search down; their paths are the small ones'.
  if ((size_t)image.levels[0].width * image.levels[0].height > 512 * 512) return 0;
  for (D3DXIMAGE_FILEFORMAT format : {D3DXIFF_PNG, D3DXIFF_BMP, D3DXIFF_TGA, D3DXIFF_DDS, D3DXIFF_JPG})
    RoundTrip(format, image);
  return 0;
}
