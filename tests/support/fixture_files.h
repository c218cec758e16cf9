// Reading the D3DX test fixtures from the data folder of the test (PRISM_TEST_DATA).
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline std::string FixturePath(const std::string& name) { return std::string(PRISM_TEST_DATA) + "/" + name; }

inline std::vector<unsigned char> ReadFixture(const std::string& name) {
  std::ifstream in(FixturePath(name), std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
