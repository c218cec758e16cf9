// LocateMediaFile, GetSdkMediaFolder and CopyAnsiToText: the three tries in
// order, the text each failure leaves in the buffer, and the buffer limits.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <stdlib.h>
#include <unistd.h>

#include "util/media_search.h"

namespace fs = std::filesystem;

namespace {

const HRESULT kFileNotFound = static_cast<HRESULT>(0x80070002u);

// A scratch current directory, an SDK root with a Media folder, and the
// PRISM_SDK_ROOT setting that names it (or not).
class MediaSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_oldCwd = fs::current_path();
    // The process id and the test name keep tests that run at the same time out of each other's
    // folders.
    m_root = fs::temp_directory_path() / ("prism_media_" + std::to_string(getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_root);
    fs::create_directories(m_root / "cwd");
    fs::create_directories(m_root / "sdk" / "Media");
    // Relative names are looked up from the current directory, so each test starts in an empty
    // one. The environment setting is cleared as well, so that a value from the user's shell
    // cannot supply a media folder.
    fs::current_path(m_root / "cwd");
    unsetenv("PRISM_SDK_ROOT");
  }
  void TearDown() override {
    // The old directory is restored first so that the scratch folder is not the current one while
    // it is deleted.
    fs::current_path(m_oldCwd);
    fs::remove_all(m_root);
    unsetenv("PRISM_SDK_ROOT");
  }
  static void Touch(const fs::path& p) { std::ofstream(p) << "x"; }
  void InstallSdk() { setenv("PRISM_SDK_ROOT", (m_root / "sdk").c_str(), 1); }
  std::string Cwd() const { return (m_root / "cwd").string(); }
  std::string SdkMedia() const { return (m_root / "sdk").string() + "\\Media\\"; }

  fs::path m_oldCwd, m_root;
  CHAR m_out[MAX_PATH];
};

TEST_F(MediaSearchTest, FoundUnderTheGivenNameGivesItsFullPath) {
  Touch("ewer.x");
  ASSERT_EQ(S_OK, LocateMediaFile(m_out, MAX_PATH, "ewer.x"));
  EXPECT_EQ(Cwd() + "/ewer.x", std::string(m_out));
}

TEST_F(MediaSearchTest, FoundByBareNameAfterAMissingFolderWithABackslash) {
  Touch("ewer.x");
  ASSERT_EQ(S_OK, LocateMediaFile(m_out, MAX_PATH, "nosuchfolder\\ewer.x"));
  // The second try leaves the bare name as it is, where the first try gives a full path.
  EXPECT_STREQ("ewer.x", m_out);
}

TEST_F(MediaSearchTest, FoundInTheSdkMediaFolder) {
  InstallSdk();
  Touch(m_root / "sdk" / "Media" / "ewer.x");
  // Just the last component is joined to the media folder; the "models" part is dropped. The file
  // is found through a path with backslashes, so the lookup must accept them as separators.
  ASSERT_EQ(S_OK, LocateMediaFile(m_out, MAX_PATH, "models\\ewer.x"));
  EXPECT_EQ(SdkMedia() + "ewer.x", std::string(m_out));
}

TEST_F(MediaSearchTest, NotFoundWithoutSdkLeavesEmptyText) {
  // Without the SDK setting there is no third place to look, and the result is E_FAIL with empty
  // text. With it the result is the file-not-found code, and the caller's whole name is left in
  // the buffer.
  EXPECT_EQ(E_FAIL, LocateMediaFile(m_out, MAX_PATH, "ewer.x"));
  EXPECT_STREQ("", m_out);
}

TEST_F(MediaSearchTest, NotFoundWithSdkLeavesTheCallersName) {
  InstallSdk();
  EXPECT_EQ(kFileNotFound, LocateMediaFile(m_out, MAX_PATH, "sub\\ewer.x"));
  EXPECT_STREQ("sub\\ewer.x", m_out);
}

TEST_F(MediaSearchTest, NameEndingInASeparatorHasNoLastComponent) {
  InstallSdk();
  // This file lies in the current directory as a decoy: a name with nothing after its separator
  // must not match it.
  Touch("ewer.x");
  EXPECT_EQ(kFileNotFound, LocateMediaFile(m_out, MAX_PATH, "media\\"));
  EXPECT_STREQ("media\\", m_out);
}

TEST_F(MediaSearchTest, BufferLimits) {
  Touch("ewer.x");
  // The full path does not fit: E_FAIL with empty text.
  EXPECT_EQ(E_FAIL, LocateMediaFile(m_out, 8, "ewer.x"));
  EXPECT_STREQ("", m_out);

  // The media folder fits but the file name does not fit after it.
  InstallSdk();
  // With R as the length of m_root, the media folder takes R + 11 and cch is R + 15. The name is
  // then 8 long: its full path under cwd needs R + 14 and fits, so the first try merely finds no
  // file. After the media folder there is room for 3 characters, and the join fails.
  int cch = static_cast<int>(std::max(SdkMedia().size() + 4, Cwd().size() + 10));
  std::string longName = std::string(cch - static_cast<int>(Cwd().size()) - 3, 'n');
  EXPECT_EQ(E_INVALIDARG, LocateMediaFile(m_out, cch, longName.c_str()));
  EXPECT_EQ(SdkMedia(), std::string(m_out));
}

TEST_F(MediaSearchTest, SdkFolderWithoutRoomForTheSuffix) {
  InstallSdk();
  std::string root = (m_root / "sdk").string();
  CHAR buf[MAX_PATH];
  // The suffix is 7 characters and the terminator one more, so root + 8 is the smallest size that
  // works.
  EXPECT_EQ(E_INVALIDARG, GetSdkMediaFolder(buf, static_cast<int>(root.size() + 7)));
  EXPECT_EQ(root, std::string(buf)) << "the value without the suffix";
  EXPECT_EQ(S_OK, GetSdkMediaFolder(buf, static_cast<int>(root.size() + 8)));
  EXPECT_EQ(root + "\\Media\\", std::string(buf));
  // The value itself does not fit: the read fails, the text is empty.
  EXPECT_EQ(E_FAIL, GetSdkMediaFolder(buf, 4));
  EXPECT_STREQ("", buf);
  unsetenv("PRISM_SDK_ROOT");
  EXPECT_EQ(E_FAIL, GetSdkMediaFolder(buf, MAX_PATH));
  EXPECT_STREQ("", buf);
}

TEST_F(MediaSearchTest, BadArgumentsWriteNothing) {
  CHAR buf[8] = "keep";
  EXPECT_EQ(E_INVALIDARG, LocateMediaFile(buf, 0, "ewer.x"));
  EXPECT_EQ(E_INVALIDARG, LocateMediaFile(buf, -1, "ewer.x"));
  EXPECT_EQ(E_INVALIDARG, LocateMediaFile(buf, 8, nullptr));
  EXPECT_EQ(E_INVALIDARG, LocateMediaFile(nullptr, 8, "ewer.x"));
  EXPECT_EQ(E_INVALIDARG, GetSdkMediaFolder(buf, 0));
  EXPECT_EQ(E_INVALIDARG, GetSdkMediaFolder(nullptr, 8));
  EXPECT_EQ(E_INVALIDARG, CopyAnsiToText(buf, "x", 0));
  EXPECT_EQ(E_INVALIDARG, CopyAnsiToText(buf, nullptr, 8));
  EXPECT_EQ(E_INVALIDARG, CopyAnsiToText(nullptr, "x", 8));
  // One buffer serves all the calls above, so any write by a rejected call would show here.
  EXPECT_STREQ("keep", buf);
}

TEST(CopyAnsiToTextTest, CutsAtCchMinusOneAndPadsWithZeros) {
  std::string source(600, 'a');
  CHAR buf[520];
  // The filler is neither zero nor a letter from the source, so both the padding and any write
  // past cch can be seen.
  std::memset(buf, 0x7F, sizeof(buf));
  ASSERT_EQ(S_OK, CopyAnsiToText(buf, source.c_str(), 512));
  EXPECT_EQ(511u, std::strlen(buf));
  EXPECT_EQ(0x7F, buf[512]) << "nothing beyond cch is written";

  std::memset(buf, 0x7F, sizeof(buf));
  ASSERT_EQ(S_OK, CopyAnsiToText(buf, "", 512));
  for (int i = 0; i < 512; ++i) ASSERT_EQ(0, buf[i]) << "byte " << i;
  EXPECT_EQ(0x7F, buf[512]);

  std::memset(buf, 0x7F, sizeof(buf));
  ASSERT_EQ(S_OK, CopyAnsiToText(buf, "abc", 6));
  // A string comparison would stop at the first zero; memcmp also checks the padding up to cch.
  EXPECT_EQ(0, std::memcmp(buf, "abc\0\0\0", 6));

  // A size of 1 has room for the terminator alone, and that still counts as success.
  ASSERT_EQ(S_OK, CopyAnsiToText(buf, "abc", 1));
  EXPECT_STREQ("", buf);
}

}  // namespace
