// Under Xvfb: a device on a desktop window presents through a GL window
// surface, windowed and in an emulated fullscreen mode, and no byte of the
// frame is copied by the layer after the first frame; the read-back path
// (PRISM_PRESENT=cairo) copies every frame, which shows the count sees copies.
#include <d3d9.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "d3d9_fixture.h"
#include "desktop_window.h"

namespace d3d9_tests {
namespace {

void PumpMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

TEST_F(DeviceTest, DesktopFramesAreNotCopiedAfterTheFirst) {
  ShowAndActivate(m_window);
  ASSERT_TRUE(prism::test::WindowHasFocus(m_window)) << "the window never got the focus";
  struct Case {
    const char* present;  // PRISM_PRESENT
    BOOL windowed;
    UINT width, height;
    const char* path;
    bool copies;  // one read-back of the frame per Present
  };
  const Case cases[] = {
      {"", TRUE, 320, 240, "window surface", false},
      {"", TRUE, 200, 100, "window surface", false},  // stretched to the client area
      {"", FALSE, 800, 600, "window surface", false},  // scaled to the screen, aspect kept
      {"cairo", TRUE, 320, 240, "frame memory", true},
      {"", TRUE, 320, 240, "window surface", false},  // and back to GL after the fallback
  };
  ASSERT_EQ(Create(Windowed(m_window, 320, 240)), D3D_OK);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "PRISM_PRESENT=" << c.present << (c.windowed ? " windowed " : " fullscreen ")
                                    << c.width << "x" << c.height);
    setenv("PRISM_PRESENT", c.present, 1);
    D3DPRESENT_PARAMETERS pp = Windowed(m_window, c.width, c.height);
    pp.Windowed = c.windowed;
    pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    ASSERT_EQ(m_device->Reset(&pp), D3D_OK);
    PumpMessages();
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699, 1.0f, 0), D3D_OK);
    ASSERT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(std::string(prism::test::LastPresentPath(m_device)), c.path);
    constexpr int kFrames = 20;
    const unsigned long long before = prism::test::FrameBytesCopied();
    for (int frame = 0; frame < kFrames; ++frame) {
      PumpMessages();
      ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000 | (frame * 0x010203), 1.0f, 0), D3D_OK);
      ASSERT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
      EXPECT_EQ(std::string(prism::test::LastPresentPath(m_device)), c.path);
    }
    const unsigned long long copied = prism::test::FrameBytesCopied() - before;
    EXPECT_EQ(copied, c.copies ? kFrames * 4ull * c.width * c.height : 0ull);
  }
  unsetenv("PRISM_PRESENT");
}

}  // namespace
}  // namespace d3d9_tests
