// The d3dx_helpers program run as a user would run it, on the backend the
// test is given (headless, or the desktop under Xvfb): 60 frames,
// F12 pressed at frame 40, the last frame captured. The capture shows the
// three shapes lit on the background, the badge, the text and the graph; the
// screenshot the program saved shows the same scene.
#include <gtest/gtest.h>
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#include <stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

struct Image {
  int width = 0, height = 0;
  unsigned char* pixels = nullptr;  // RGB
  ~Image() { stbi_image_free(pixels); }
  bool Load(const std::string& path) {
    int channels = 0;
    pixels = stbi_load(path.c_str(), &width, &height, &channels, 3);
    return pixels != nullptr;
  }
  const unsigned char* At(int x, int y) const { return pixels + (y * width + x) * 3; }
  bool Background(int x, int y) const {
    const unsigned char* p = At(x, y);
    return p[0] == 32 && p[1] == 32 && p[2] == 64;
  }
  // Pixels in the box that are not the background.
  int Drawn(int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += !Background(x, y);
    return n;
  }
};

TEST(D3dxHelpersProgram, DrawsItsSceneAndSavesAScreenshot) {
  const char* platform = std::getenv("PRISM_PLATFORM");
  const std::string folder = ::testing::TempDir() + "/d3dx_helpers_run_" + (platform ? platform : "desktop");
  std::system(("rm -rf '" + folder + "' && mkdir -p '" + folder + "'").c_str());
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (chdir(folder.c_str()) != 0) _exit(126);
    setenv("PRISM_FRAMES", "60", 1);
    setenv("PRISM_CAPTURE", "frame.png", 1);
    setenv("PRISM_KEYS", "40:down:F12,41:up:F12", 1);
    execl(D3DX_HELPERS_EXE, D3DX_HELPERS_EXE, (char*)nullptr);
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  Image frame, shot;
  ASSERT_TRUE(frame.Load(folder + "/frame.png"));
  ASSERT_TRUE(shot.Load(folder + "/d3dx_helpers_shot.bmp")) << "F12 saved no screenshot";
  for (const Image* image : {&frame, &shot}) {
    ASSERT_EQ(image->width, 640);
    ASSERT_EQ(image->height, 480);
    // Teapot on the left, torus in the middle, sphere on the right.
    EXPECT_GT(image->Drawn(90, 180, 230, 300), 4000);
    EXPECT_GT(image->Drawn(260, 190, 380, 290), 2000);
    EXPECT_GT(image->Drawn(430, 170, 560, 310), 6000);
    // The badge (golden), the text lines and the graph's frame.
    const unsigned char* badge = image->At(592, 48);
    EXPECT_GT(badge[0], 200);
    EXPECT_LT(badge[2], 120);
    EXPECT_GT(image->Drawn(12, 10, 200, 60), 300);
    EXPECT_GT(image->Drawn(12, 400, 260, 470), 300);
    EXPECT_GT(image->Drawn(480, 440, 630, 470), 150);  // "F12: screenshot"
    EXPECT_EQ(image->Drawn(300, 20, 500, 60), 0);     // nothing where nothing is drawn
  }
}

}  // namespace
