// libjpeg-turbo with its errors turned into a failed result: the library
// reports fatal errors through a callback that must not return, so it jumps
// back to the decode call; nothing with a destructor is created in between.
#include "jpeg_decode.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

namespace prism::d3dx9 {
namespace {

struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

[[noreturn]] void OnError(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1); }

void OnMessage(j_common_ptr cinfo, int level) {
  // A file that ends before its image does is broken, not just odd.
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) OnError(cinfo);
}

void Silent(j_common_ptr) {}

}  // namespace

bool DecodeJpeg(const BYTE* data, size_t size, unsigned long long maxTexels, UINT* width, UINT* height,
                std::vector<BYTE>* bgra) {
  jpeg_decompress_struct cinfo;
  ErrorManager errors;
  cinfo.err = jpeg_std_error(&errors.pub);
  errors.pub.error_exit = OnError;
  errors.pub.emit_message = OnMessage;
  errors.pub.output_message = Silent;
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data, (unsigned long)size);
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK || cinfo.image_width == 0 || cinfo.image_height == 0 ||
      (unsigned long long)cinfo.image_width * cinfo.image_height > maxTexels ||
      // Every 8 x 8 block takes at least a bit: a tiny file cannot hold a huge image.
      (unsigned long long)cinfo.image_width * cinfo.image_height / 512 > size) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  cinfo.out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(&cinfo);
  const size_t pitch = (size_t)cinfo.output_width * 4;
  bgra->resize(pitch * cinfo.output_height);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = bgra->data() + pitch * cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  *width = cinfo.output_width;
  *height = cinfo.output_height;
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

}  // namespace prism::d3dx9
