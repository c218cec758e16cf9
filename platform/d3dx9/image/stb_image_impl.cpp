// The stb_image, stb_image_resize and stb_dxt implementations, compiled once
// for the texture loader: BMP, PNG and TGA (JPEG goes through libjpeg-turbo),
// from memory only.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_ONLY_PNG
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_NO_FAILURE_STRINGS
#define STBI_MAX_DIMENSIONS 16384
#include <stb_image.h>

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb_image_resize.h>

#define STB_DXT_IMPLEMENTATION
#include <stb_dxt.h>
