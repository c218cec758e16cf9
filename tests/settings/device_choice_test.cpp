// D3DDeviceChoice: accessors and setters follow IsWindowed at the moment of the call.
#include <gtest/gtest.h>

#include "settings/settings.h"

namespace {

// Fills the two halves of one choice with different values, then flips IsWindowed and checks that
// the same getters answer from the other half at once. The setters run while the flag is false, so
// their values must land in Fullscreen and leave Windowed alone. Both combos are locals that the
// choice merely points to, so they must live as long as it is used.
TEST(DeviceChoiceTest, AccessorsAndSettersFollowTheCurrentHalf) {
  DeviceCombo windowedCombo, fullscreenCombo;
  windowedCombo.AdapterOrdinal = 0;
  windowedCombo.DeviceType = D3DDEVTYPE_HAL;
  windowedCombo.BackBufferFormat = D3DFMT_X8R8G8B8;
  fullscreenCombo.AdapterOrdinal = 2;
  fullscreenCombo.DeviceType = D3DDEVTYPE_REF;
  fullscreenCombo.BackBufferFormat = D3DFMT_R5G6B5;

  D3DDeviceChoice choice = {};
  choice.Windowed.Combo = &windowedCombo;
  choice.Windowed.DisplayMode = {1280, 1024, 60, D3DFMT_X8R8G8B8};
  choice.Windowed.MultisampleType = D3DMULTISAMPLE_NONE;
  choice.Windowed.PresentInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  choice.Fullscreen.Combo = &fullscreenCombo;
  choice.Fullscreen.DisplayMode = {800, 600, 75, D3DFMT_R5G6B5};
  choice.Fullscreen.PresentInterval = D3DPRESENT_INTERVAL_DEFAULT;

  choice.IsWindowed = true;
  EXPECT_EQ(&windowedCombo, choice.CurrentCombo());
  EXPECT_EQ(0u, choice.CurrentAdapterOrdinal());
  EXPECT_EQ(D3DDEVTYPE_HAL, choice.CurrentDeviceType());
  EXPECT_EQ(D3DFMT_X8R8G8B8, choice.CurrentBackBufferFormat());
  EXPECT_EQ(1280u, choice.CurrentDisplayMode().Width) << "the windowed half's mode although the other differs";
  EXPECT_EQ(D3DPRESENT_INTERVAL_IMMEDIATE, choice.CurrentPresentInterval());

  choice.IsWindowed = false;
  EXPECT_EQ(&fullscreenCombo, choice.CurrentCombo());
  EXPECT_EQ(2u, choice.CurrentAdapterOrdinal());
  EXPECT_EQ(D3DDEVTYPE_REF, choice.CurrentDeviceType());
  EXPECT_EQ(D3DFMT_R5G6B5, choice.CurrentBackBufferFormat());
  EXPECT_EQ(800u, choice.CurrentDisplayMode().Width);

  // The interval set here, ONE, differs from the DEFAULT stored above, so a setter that did
  // nothing would be noticed.
  choice.SetCurrentMultisampleType(D3DMULTISAMPLE_4_SAMPLES);
  choice.SetCurrentMultisampleQuality(3);
  choice.SetCurrentDepthStencilFormat(D3DFMT_D24S8);
  choice.SetCurrentVertexProcessing(HARDWARE_VP);
  choice.SetCurrentPresentInterval(D3DPRESENT_INTERVAL_ONE);
  EXPECT_EQ(D3DMULTISAMPLE_4_SAMPLES, choice.Fullscreen.MultisampleType);
  EXPECT_EQ(3u, choice.Fullscreen.MultisampleQuality);
  EXPECT_EQ(D3DFMT_D24S8, choice.Fullscreen.DepthStencilFormat);
  EXPECT_EQ(HARDWARE_VP, choice.Fullscreen.VertexProcessing);
  EXPECT_EQ(D3DPRESENT_INTERVAL_ONE, choice.Fullscreen.PresentInterval);
  // NONE and IMMEDIATE still stand from the set-up; a setter that wrote to both halves would have
  // replaced them.
  EXPECT_EQ(D3DMULTISAMPLE_NONE, choice.Windowed.MultisampleType) << "the windowed half is untouched";
  EXPECT_EQ(D3DPRESENT_INTERVAL_IMMEDIATE, choice.Windowed.PresentInterval);

  // A plain value: a copy carries both halves and the flag.
  D3DDeviceChoice copy = choice;
  // The pointer is copied, not the combo behind it, so the copy still leads to the same
  // windowedCombo object.
  copy.IsWindowed = true;
  EXPECT_EQ(&windowedCombo, copy.CurrentCombo());
  EXPECT_EQ(D3DMULTISAMPLE_4_SAMPLES, copy.Fullscreen.MultisampleType);
}

}  // namespace
