// Fuzzes the image readers: any bytes either fail with a result code or give
// levels whose sizes match their format, which convert to 32-bit texels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "image_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  prism::d3dx9::DecodedImage image;
  if (prism::d3dx9::DecodeImage(data, size, &image) != S_OK) return 0;
  if (image.levels.empty()) std::abort();
  for (const prism::d3dx9::ImageLevel& level : image.levels) {
    if (level.data.size() != prism::d3dx9::LevelBytes(image.format, level.width, level.height)) std::abort();
    if (prism::d3dx9::ToBgra(image.format, level).size() != (size_t)level.width * level.height * 4) std::abort();
  }
  return 0;
}
