// MediaFolder: a scratch folder with the committed media, entered for a test.
#include "scene_test_app.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace prism_test {

// Saves the working directory, copies three media files into a new temporary folder and makes that
// the process-wide working directory; the destructor goes back first and then deletes the folder.
MediaFolder::MediaFolder() {
  namespace fs = std::filesystem;
  m_saved = fs::current_path().string();
  char pattern[] = "/tmp/prism-scene-XXXXXX";
  if (!mkdtemp(pattern)) {
    ADD_FAILURE() << "cannot make a scratch folder";
    return;
  }
  m_path = pattern;
  for (const char* name : {"ewer.x", "ewer_glaze.png", "hlsl.fx"})
    fs::copy_file(fs::path(PRISM_SOURCE_ROOT) / "media" / name, fs::path(m_path) / name);
  fs::current_path(m_path);
}

MediaFolder::~MediaFolder() {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::current_path(m_saved, ec);
  // Empty when mkdtemp failed, so there is nothing to delete.
  if (!m_path.empty()) fs::remove_all(m_path, ec);
}

}  // namespace prism_test
