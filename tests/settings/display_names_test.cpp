// Display names: every table entry and the unknown-value texts.
#include <gtest/gtest.h>

#include <string>

#include "settings/settings.h"

namespace {

// Checks the functions that turn Direct3D and settings values into fixed texts, one value at a
// time, together with the fallback text each gives for a value it has no entry for. Texts are
// compared by content, not by address. The three tests share no state and can run in any order.
TEST(DisplayNamesTest, DeviceVertexProcessingAndPresentIntervalTexts) {
  EXPECT_STREQ("D3DDEVTYPE_HAL", DeviceTypeText(D3DDEVTYPE_HAL));
  EXPECT_STREQ("D3DDEVTYPE_REF", DeviceTypeText(D3DDEVTYPE_REF));
  EXPECT_STREQ("D3DDEVTYPE_SW", DeviceTypeText(D3DDEVTYPE_SW));
  EXPECT_STREQ("Unknown devType", DeviceTypeText(static_cast<D3DDEVTYPE>(0)));

  EXPECT_STREQ("SOFTWARE_VP", VertexProcessingText(SOFTWARE_VP));
  EXPECT_STREQ("MIXED_VP", VertexProcessingText(MIXED_VP));
  EXPECT_STREQ("HARDWARE_VP", VertexProcessingText(HARDWARE_VP));
  EXPECT_STREQ("PURE_HARDWARE_VP", VertexProcessingText(PURE_HARDWARE_VP));
  EXPECT_STREQ("Unknown VertexProcessingType", VertexProcessingText(static_cast<VertexProcessingType>(4)));

  EXPECT_STREQ("D3DPRESENT_INTERVAL_DEFAULT", PresentIntervalText(0));
  EXPECT_STREQ("D3DPRESENT_INTERVAL_ONE", PresentIntervalText(1));
  EXPECT_STREQ("D3DPRESENT_INTERVAL_TWO", PresentIntervalText(2));
  // The interval values are single bits rather than a count, so THREE is 4 and FOUR is 8.
  EXPECT_STREQ("D3DPRESENT_INTERVAL_THREE", PresentIntervalText(4));
  EXPECT_STREQ("D3DPRESENT_INTERVAL_FOUR", PresentIntervalText(8));
  EXPECT_STREQ("D3DPRESENT_INTERVAL_IMMEDIATE", PresentIntervalText(0x80000000u));
  // 3 is the bits of ONE and TWO together; a value has to match an entry as a whole and is not
  // split into its bits.
  EXPECT_STREQ("Unknown PresentInterval", PresentIntervalText(3));
}

TEST(DisplayNamesTest, MultisampleTypeTexts) {
  EXPECT_STREQ("D3DMULTISAMPLE_NONE", MultisampleTypeText(D3DMULTISAMPLE_NONE));
  EXPECT_STREQ("D3DMULTISAMPLE_NONMASKABLE", MultisampleTypeText(D3DMULTISAMPLE_NONMASKABLE));
  // The expected text is built from the number, so n = 2 gives D3DMULTISAMPLE_2_SAMPLES. The
  // std::string on the left makes EXPECT_EQ compare characters instead of pointers.
  for (int n = 2; n <= 16; ++n)
    EXPECT_EQ("D3DMULTISAMPLE_" + std::to_string(n) + "_SAMPLES",
              MultisampleTypeText(static_cast<D3DMULTISAMPLE_TYPE>(n)));
  // 17 is one past the highest sample count and -1 is below NONE, so both ends of the range are
  // tried.
  EXPECT_STREQ("Unknown Multisample Type", MultisampleTypeText(static_cast<D3DMULTISAMPLE_TYPE>(17)));
  EXPECT_STREQ("Unknown Multisample Type", MultisampleTypeText(static_cast<D3DMULTISAMPLE_TYPE>(-1)));
}

TEST(DisplayNamesTest, AllFiftySixFormatsWithAndWithoutPrefix) {
  struct Case {
    DWORD value;
    const char* name;
  };
  // Values are plain numbers, so the texts are checked independently of the header's constants.
  // The large ones at the end are four-character codes with the first character in the lowest
  // byte: 0x31545844 reads 44 58 54 31 from the low end, which is DXT1.
  const Case cases[] = {
      {0, "D3DFMT_UNKNOWN"},        {20, "D3DFMT_R8G8B8"},        {21, "D3DFMT_A8R8G8B8"},
      {22, "D3DFMT_X8R8G8B8"},      {23, "D3DFMT_R5G6B5"},        {24, "D3DFMT_X1R5G5B5"},
      {25, "D3DFMT_A1R5G5B5"},      {26, "D3DFMT_A4R4G4B4"},      {27, "D3DFMT_R3G3B2"},
      {28, "D3DFMT_A8"},            {29, "D3DFMT_A8R3G3B2"},      {30, "D3DFMT_X4R4G4B4"},
      {31, "D3DFMT_A2B10G10R10"},   {32, "D3DFMT_A8B8G8R8"},      {33, "D3DFMT_X8B8G8R8"},
      {34, "D3DFMT_G16R16"},        {35, "D3DFMT_A2R10G10B10"},   {36, "D3DFMT_A16B16G16R16"},
      {40, "D3DFMT_A8P8"},          {41, "D3DFMT_P8"},            {50, "D3DFMT_L8"},
      {51, "D3DFMT_A8L8"},          {52, "D3DFMT_A4L4"},          {60, "D3DFMT_V8U8"},
      {61, "D3DFMT_L6V5U5"},        {62, "D3DFMT_X8L8V8U8"},      {63, "D3DFMT_Q8W8V8U8"},
      {64, "D3DFMT_V16U16"},        {67, "D3DFMT_A2W10V10U10"},   {70, "D3DFMT_D16_LOCKABLE"},
      {71, "D3DFMT_D32"},           {73, "D3DFMT_D15S1"},         {75, "D3DFMT_D24S8"},
      {77, "D3DFMT_D24X8"},         {79, "D3DFMT_D24X4S4"},       {80, "D3DFMT_D16"},
      {81, "D3DFMT_L16"},           {100, "D3DFMT_VERTEXDATA"},   {101, "D3DFMT_INDEX16"},
      {102, "D3DFMT_INDEX32"},      {110, "D3DFMT_Q16W16V16U16"}, {111, "D3DFMT_R16F"},
      {112, "D3DFMT_G16R16F"},      {113, "D3DFMT_A16B16G16R16F"}, {114, "D3DFMT_R32F"},
      {115, "D3DFMT_G32R32F"},      {116, "D3DFMT_A32B32G32R32F"}, {117, "D3DFMT_CxV8U8"},
      {0x3154454D, "D3DFMT_MULTI2_ARGB8"}, {0x59565955, "D3DFMT_UYVY"}, {0x32595559, "D3DFMT_YUY2"},
      {0x31545844, "D3DFMT_DXT1"},  {0x32545844, "D3DFMT_DXT2"},  {0x33545844, "D3DFMT_DXT3"},
      {0x34545844, "D3DFMT_DXT4"},  {0x35545844, "D3DFMT_DXT5"},
  };
  // A row added or dropped stops the build, but a row entered twice in place of another would
  // still pass.
  static_assert(sizeof(cases) / sizeof(cases[0]) == 56);
  for (const Case& c : cases) {
    D3DFORMAT f = static_cast<D3DFORMAT>(c.value);
    EXPECT_STREQ(c.name, FormatText(f, true)) << c.value;
    // The prefix D3DFMT_ has 7 characters, so name + 7 starts at the short text, such as A8 for
    // D3DFMT_A8.
    EXPECT_STREQ(c.name + 7, FormatText(f, false)) << c.value;
  }
  EXPECT_STREQ("UNKNOWN", FormatText(D3DFMT_UNKNOWN, false));
  // 83 lies in the gap between 81 and 100, and 37 in the one between 36 and 40. The fallback has
  // no prefix to strip, so the flag makes no difference to it.
  EXPECT_STREQ("Unknown format", FormatText(static_cast<D3DFORMAT>(83), false));
  EXPECT_STREQ("Unknown format", FormatText(static_cast<D3DFORMAT>(83), true));
  EXPECT_STREQ("Unknown format", FormatText(static_cast<D3DFORMAT>(37), true));
}

}  // namespace
