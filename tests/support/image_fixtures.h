// Image files made in memory for the texture tests: a small picture in each
// format stb_image_write writes, and DDS files built by hand.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// RGBA texels of a w x h test picture: texel (x, y) is (40x, 50y, 200, alpha).
std::vector<unsigned char> TestPicture(int w, int h, unsigned char alpha);

// The picture encoded as "png", "bmp", "tga" or "jpg" (jpg: quality 100).
std::vector<unsigned char> EncodePicture(const std::string& format, int w, int h, int channels);

// A DDS file: header with the given pixel format fields, then data bytes.
struct DdsLayout {
  DWORD width = 4, height = 4, mipCount = 1;
  bool hasMipCountFlag = false;
  DWORD pfFlags = 0x41;  // RGB | alpha pixels
  DWORD fourCC = 0;
  DWORD bits = 32;
  DWORD r = 0x00FF0000, g = 0x0000FF00, b = 0x000000FF, a = 0xFF000000;
};
std::vector<unsigned char> MakeDds(const DdsLayout& layout, const std::vector<unsigned char>& data);

bool WriteFile(const std::string& path, const std::vector<unsigned char>& bytes);
