// In-memory image fixtures for the texture tests.
#include "support/image_fixtures.h"

#include <stb_image_write.h>

#include <cstdio>
#include <cstring>

// Builds image bytes whose texels follow a formula, so decoded results can be checked by
// arithmetic. The picture generator feeds the encoder, which collects the library's output in a
// vector through a callback; DDS bytes are put together directly from a header and the caller's
// data. The results stay in memory unless they are written to disk.
std::vector<unsigned char> TestPicture(int w, int h, unsigned char alpha) {
  std::vector<unsigned char> rgba((size_t)w * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      unsigned char* p = &rgba[((size_t)y * w + x) * 4];
      // The cast keeps the low 8 bits, so larger pictures wrap: x = 7 gives 280, stored as 24.
      p[0] = (unsigned char)(40 * x);
      p[1] = (unsigned char)(50 * y);
      p[2] = 200;
      p[3] = alpha;
    }
  return rgba;
}

namespace {

// Appends rather than assigns, because the library may deliver one image in several pieces.
void Append(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<unsigned char>*>(context);
  out->insert(out->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
}

}  // namespace

std::vector<unsigned char> EncodePicture(const std::string& format, int w, int h, int channels) {
  std::vector<unsigned char> rgba = TestPicture(w, h, 128);
  std::vector<unsigned char> pixels((size_t)w * h * channels);
  // Copies the leading bytes of each RGBA texel: 3 channels drop alpha, 4 keep it.
  for (size_t i = 0; i < (size_t)w * h; ++i) std::memcpy(&pixels[i * channels], &rgba[i * 4], channels);
  std::vector<unsigned char> out;
  // A format name that matches none of these four leaves the result empty.
  if (format == "png") stbi_write_png_to_func(Append, &out, w, h, channels, pixels.data(), w * channels);
  if (format == "bmp") stbi_write_bmp_to_func(Append, &out, w, h, channels, pixels.data());
  if (format == "tga") stbi_write_tga_to_func(Append, &out, w, h, channels, pixels.data());
  if (format == "jpg") stbi_write_jpg_to_func(Append, &out, w, h, channels, pixels.data(), 100);
  return out;
}

std::vector<unsigned char> MakeDds(const DdsLayout& s, const std::vector<unsigned char>& data) {
  // 32 DWORDs make 128 bytes: the 4-byte magic and the 124-byte header, whose size goes into
  // header[1].
  DWORD header[32] = {};
  header[0] = 0x20534444;  // "DDS "
  header[1] = 124;
  header[2] = 0x1007 | (s.hasMipCountFlag ? 0x20000 : 0);
  header[3] = s.height;
  header[4] = s.width;
  // Stored whether or not the flag above announces it.
  header[7] = s.mipCount;
  header[19] = 32;
  header[20] = s.pfFlags;
  header[21] = s.fourCC;
  header[22] = s.bits;
  header[23] = s.r;
  header[24] = s.g;
  header[25] = s.b;
  header[26] = s.a;
  header[27] = 0x1000;
  std::vector<unsigned char> out(sizeof(header) + data.size());
  std::memcpy(out.data(), header, sizeof(header));
  if (!data.empty()) std::memcpy(out.data() + sizeof(header), data.data(), data.size());
  return out;
}

bool WriteFile(const std::string& path, const std::vector<unsigned char>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first in the expression so that the file is closed even after a short write.
  return std::fclose(f) == 0 && ok;
}
