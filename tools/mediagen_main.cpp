// prism_mediagen OUTPUT_FOLDER: writes ewer.x and ewer_glaze.png there. The
// output is deterministic; media/ holds it as committed.
#include <cstdio>
#include <string>

#include "ewer_model.h"
#include "glaze_texture.h"
#include "x_file_writer.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
// Must come before the include: the header supplies its own assert only when this macro is not yet
// defined.
#define STBIW_ASSERT(x) ((void)0)
#include <stb_image_write.h>

namespace {

// Generates the model text first and then its texture. Both are tied together by the landmarks
// that the mesh builder receives by pointer and the painter reads, so the mesh has to be built
// before the image. A failed write ends the run with exit code 1, and a wrong argument count gives
// 2.
bool WriteText(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // fclose comes first in the condition so that the file is closed even after a short write; it
  // also reports errors from flushing buffered data.
  return std::fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: prism_mediagen OUTPUT_FOLDER\n");
    return 2;
  }
  std::string folder = argv[1];
  // An empty argument stays empty, since adding a slash would turn it into the root folder.
  if (!folder.empty() && folder.back() != '/') folder += '/';

  mediagen::EwerLandmarks landmarks;
  mediagen::MeshData ewer = mediagen::BuildEwer(&landmarks);
  if (!WriteText(folder + "ewer.x", mediagen::FormatXFile(ewer, "Ewer"))) {
    std::fprintf(stderr, "prism_mediagen: cannot write %sewer.x\n", folder.c_str());
    return 1;
  }

  mediagen::Image glaze = mediagen::PaintGlaze(landmarks, 512, 512);
  stbi_write_png_compression_level = 9;
  std::string png = folder + mediagen::kGlazeTextureName;
  if (!stbi_write_png(png.c_str(), glaze.width, glaze.height, 3, glaze.rgb.data(), glaze.width * 3)) {
    std::fprintf(stderr, "prism_mediagen: cannot write %s\n", png.c_str());
    return 1;
  }
  std::printf("prism_mediagen: %zu vertices, %zu triangles, %zu materials\n", ewer.vertices.size(), ewer.faces.size(),
              ewer.materials.size());
  return 0;
}
