// Under Xvfb: a device on a desktop window presents through a GL window
// surface, windowed and in an emulated fullscreen mode, and the CPU reads no
// byte of the frame back after the first frame; a multisampled back buffer
// costs exactly its resolve on the GPU per frame. The read-back path
// (PRISM_PRESENT=cairo) reads every frame, which shows the count sees copies;
// any other value is reported once and leaves the default path.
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
    const char* present;  // PRISM_PRESENT; null: unset
    BOOL windowed;
    UINT width, height;
    D3DMULTISAMPLE_TYPE samples;
    const char* path;
    bool readBack;  // one read-back of the frame by the CPU per Present
  };
  const Case cases[] = {
      {nullptr, TRUE, 320, 240, D3DMULTISAMPLE_NONE, "window surface", false},
      {nullptr, TRUE, 200, 100, D3DMULTISAMPLE_NONE, "window surface", false},  // stretched to the client area
      {nullptr, FALSE, 800, 600, D3DMULTISAMPLE_NONE, "window surface", false},  // scaled to the screen, aspect kept
      {nullptr, TRUE, 320, 240, D3DMULTISAMPLE_4_SAMPLES, "window surface", false},  // resolved on the GPU
      {nullptr, FALSE, 800, 600, D3DMULTISAMPLE_4_SAMPLES, "window surface", false},
      {"cairo", TRUE, 320, 240, D3DMULTISAMPLE_NONE, "frame memory", true},
      {"foo", TRUE, 320, 240, D3DMULTISAMPLE_NONE, "window surface", false},  // and back to GL after the fallback
      {"", TRUE, 320, 240, D3DMULTISAMPLE_NONE, "window surface", false},
      {nullptr, TRUE, 320, 240, D3DMULTISAMPLE_NONE, "window surface", false},
  };
  ASSERT_EQ(Create(Windowed(m_window, 320, 240)), D3D_OK);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "PRISM_PRESENT=" << (c.present ? c.present : "(unset)") << (c.windowed ? " windowed " : " fullscreen ")
                                    << c.width << "x" << c.height << ", samples " << c.samples);
    if (c.present)
      setenv("PRISM_PRESENT", c.present, 1);
    else
      unsetenv("PRISM_PRESENT");
    testing::internal::CaptureStderr();
    D3DPRESENT_PARAMETERS pp = Windowed(m_window, c.width, c.height);
    pp.Windowed = c.windowed;
    pp.MultiSampleType = c.samples;
    pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    ASSERT_EQ(m_device->Reset(&pp), D3D_OK);
    PumpMessages();
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699, 1.0f, 0), D3D_OK);
    ASSERT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(std::string(prism::test::LastPresentPath(m_device)), c.path);
    constexpr int kFrames = 20;
    const unsigned long long frame = 4ull * c.width * c.height;
    const unsigned long long readBefore = prism::test::FrameBytesReadBack();
    const unsigned long long gpuBefore = prism::test::FrameBytesCopiedOnGpu();
    for (int i = 0; i < kFrames; ++i) {
      PumpMessages();
      ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000 | (i * 0x010203), 1.0f, 0), D3D_OK);
      ASSERT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
      EXPECT_EQ(std::string(prism::test::LastPresentPath(m_device)), c.path);
    }
    EXPECT_EQ(prism::test::FrameBytesReadBack() - readBefore, c.readBack ? kFrames * frame : 0ull)
        << "bytes the CPU read back";
    EXPECT_EQ(prism::test::FrameBytesCopiedOnGpu() - gpuBefore,
              c.samples != D3DMULTISAMPLE_NONE ? kFrames * frame : 0ull)
        << "bytes copied on the GPU (the resolve only)";
    const std::string said = testing::internal::GetCapturedStderr();
    const std::string bad = c.present ? std::string("prism: PRISM_PRESENT=\"") + c.present + "\" is not \"cairo\"; ignored\n" : "";
    size_t reports = 0;
    for (size_t at = 0; !bad.empty() && (at = said.find(bad, at)) != std::string::npos; at += bad.size()) ++reports;
    EXPECT_EQ(reports, c.present && std::string(c.present) != "cairo" ? 1u : 0u) << said;
  }
  unsetenv("PRISM_PRESENT");
}

}  // namespace
}  // namespace d3d9_tests
