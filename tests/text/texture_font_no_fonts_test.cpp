// CTextureFont on a machine without fonts: CreateFontA gives null, so the atlas
// build fails with E_FAIL, frees its GDI objects and keeps the texture for
// DestroyDeviceObjects.
#include "fake_text_device.h"
#include "prism_testing/gdi_hooks.h"
#include "text/text.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Before anything in the process asks fontconfig for its configuration.
const bool kNoFonts = [] { return setenv("FONTCONFIG_FILE", PRISM_TEST_DATA "/no-fonts.conf", 1) == 0; }();

TEST(NoFonts, CreateFontFailsRatherThanPickingAnything) {
  ASSERT_TRUE(kNoFonts);
  EXPECT_EQ(CreateFontA(-16, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH, "Arial"),
            nullptr);
}

TEST(NoFonts, AtlasBuildFailsCleanlyAndTheTextureIsReleasedLater) {
  textfake::Device device;
  CTextureFont font("Arial", 12, TFS_BOLD);
  const int before = prism::test::LiveObjectCount();
  EXPECT_EQ(font.InitDeviceObjects(&device), E_FAIL);
  EXPECT_EQ(prism::test::LiveObjectCount(), before) << "the DC or the DIB section was left behind";
  ASSERT_NE(font.m_pAtlas, nullptr);
  ASSERT_EQ(device.textures.size(), 1u);
  EXPECT_TRUE(device.CallsNamed({"Texture::LockRect"}).empty());
  EXPECT_EQ(font.DestroyDeviceObjects(), S_OK);
  EXPECT_EQ(device.textures[0]->refCount, 0u);
}

}  // namespace
