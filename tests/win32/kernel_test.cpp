// Kernel subset: full paths with both separators, opening files for reading,
// the registry value behind PRISM_SDK_ROOT, string helpers, MulDiv, clocks.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// Checks Win32 path, file, registry, string, arithmetic and clock calls against fixed
// expectations, on a host that also has POSIX calls such as getcwd and setenv. The path,
// formatting and MulDiv tests loop over tables with non-fatal checks, so one failing row does not
// hide the rows after it. Relative path expectations are built from the current directory through
// this helper, so they hold wherever the tests are started. The registry tests steer their lookup
// through the PRISM_SDK_ROOT environment variable, which the fixture removes again after each
// test.
std::string Cwd() {
  char buf[4096];
  return getcwd(buf, sizeof(buf)) ? buf : "";
}

TEST(FullPath, BothSeparatorsAndTheLastComponent) {
  struct Case {
    const char* name;
    std::string path;
    const char* filePart;  // null: none
  } cases[] = {
      {"ewer.x", Cwd() + "/ewer.x", "ewer.x"},
      {"nofolder\\ewer.x", Cwd() + "/nofolder/ewer.x", "ewer.x"},
      {"a/b\\..\\c.bmp", Cwd() + "/a/c.bmp", "c.bmp"},
      {"/tmp/./x//y.dds", "/tmp/x/y.dds", "y.dds"},
      {"media\\", Cwd() + "/media/", nullptr},
  };
  for (const Case& c : cases) {
    char buf[MAX_PATH];
    // Starting from a non-null value gives the "media\\" row its meaning: the call has to store
    // null itself when the path ends in a separator.
    LPSTR part = reinterpret_cast<LPSTR>(1);
    DWORD n = GetFullPathNameA(c.name, MAX_PATH, buf, &part);
    EXPECT_EQ(std::string(buf), c.path) << c.name;
    // On success the result is the length without the terminator, unlike the result for a buffer
    // that is too small, which counts it.
    EXPECT_EQ(n, c.path.size()) << c.name;
    if (c.filePart)
      EXPECT_STREQ(part, c.filePart) << c.name;
    else
      EXPECT_EQ(part, nullptr) << c.name;
  }
}

TEST(FullPath, SmallBufferGetsTheNeededSizeAndBadNamesFail) {
  char small[4] = "abc";
  DWORD needed = GetFullPathNameA("ewer.x", sizeof(small), small, nullptr);
  // "/ewer.x" adds 7 characters to the current directory and the terminator adds 1, which makes 8.
  EXPECT_EQ(needed, Cwd().size() + 8) << "length of the path plus its terminator";
  EXPECT_STREQ(small, "abc") << "nothing written";
  EXPECT_EQ(GetFullPathNameA("", MAX_PATH, small, nullptr), 0u);
  EXPECT_EQ(GetFullPathNameA(nullptr, MAX_PATH, small, nullptr), 0u);
}

TEST(OpenForReading, ExistingFilesOnlyWithEitherSeparator) {
  std::string data = PRISM_TEST_DATA;
  std::string backslashed = data + "\\media\\sample.txt";
  for (const std::string& path : {data + "/media/sample.txt", backslashed}) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
    char buf[16] = {};
    DWORD read = 0;
    // Reading at most 15 bytes into the zeroed 16-byte buffer keeps a terminator at the end for
    // the string comparison.
    EXPECT_TRUE(ReadFile(h, buf, sizeof(buf) - 1, &read, nullptr));
    EXPECT_STREQ(buf, "fixture\n");
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_FALSE(CloseHandle(h)) << "a closed handle is stale";
  }
  // A missing file, a directory and an empty name must all fail in the same way.
  for (const std::string& path : {data + "/media/missing.txt", data + "/media", std::string()}) {
    EXPECT_EQ(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE)
        << path;
  }
  EXPECT_EQ(CreateFileA(nullptr, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
  EXPECT_FALSE(CloseHandle(nullptr));
}

class Registry : public ::testing::Test {
 protected:
  // The environment belongs to the whole process, so a value left set would reach later tests.
  // This also runs when an ASSERT ends a test early.
  void TearDown() override { unsetenv("PRISM_SDK_ROOT"); }
  static constexpr const char* kKey = "Software\\Microsoft\\DirectX SDK";
  static constexpr const char* kValue = "DX9J3SDK Samples Path";
};

TEST_F(Registry, TheSdkValueComesFromTheSetting) {
  setenv("PRISM_SDK_ROOT", "/opt/sdk", 1);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  char buf[MAX_PATH];
  // size goes in as the buffer's capacity and comes back as the byte count of the value, so it has
  // to be set again before each further query.
  DWORD size = sizeof(buf), type = 0;
  ASSERT_EQ(RegQueryValueExA(key, kValue, nullptr, &type, reinterpret_cast<LPBYTE>(buf), &size), ERROR_SUCCESS);
  EXPECT_STREQ(buf, "/opt/sdk");
  // "/opt/sdk" has 8 characters, and the terminator makes 9.
  EXPECT_EQ(size, 9u) << "bytes including the terminator";
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  char tiny[4];
  size = sizeof(tiny);
  // Four bytes cannot hold the 9-byte value. The call still reports 9 in size, so a caller can
  // allocate that much and ask again.
  EXPECT_EQ(RegQueryValueExA(key, kValue, nullptr, nullptr, reinterpret_cast<LPBYTE>(tiny), &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 9u);
  size = sizeof(buf);
  EXPECT_EQ(RegQueryValueExA(key, "Other", nullptr, nullptr, reinterpret_cast<LPBYTE>(buf), &size),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  size = sizeof(buf);
  EXPECT_EQ(RegQueryValueExA(key, kValue, nullptr, nullptr, reinterpret_cast<LPBYTE>(buf), &size),
            ERROR_INVALID_HANDLE);
}

TEST_F(Registry, WithoutTheSettingTheKeyIsMissing) {
  unsetenv("PRISM_SDK_ROOT");
  // A non-null start value shows that a failed open clears the caller's key.
  HKEY key = reinterpret_cast<HKEY>(1);
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key, nullptr);
  // With the setting present, the failures below can only come from the wrong root, the wrong path
  // or the null output pointer.
  setenv("PRISM_SDK_ROOT", "/opt/sdk", 1);
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Other", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, nullptr), ERROR_INVALID_PARAMETER);
}

TEST(Strings, BoundedCopiesAndComparisons) {
  char buf[8];
  // The count includes the terminator, so 5 copies four characters and then ends the string.
  EXPECT_EQ(lstrcpynA(buf, "abcdefghij", 5), buf);
  EXPECT_STREQ(buf, "abcd");
  lstrcpynA(buf, "xy", 8);
  EXPECT_STREQ(buf, "xy");
  lstrcatA(buf, "z");
  EXPECT_STREQ(buf, "xyz");
  EXPECT_EQ(lstrlenA(buf), 3);
  // Null is accepted here: it has length 0, sorts before "b", and as a copy target makes the call
  // return null.
  EXPECT_EQ(lstrlenA(nullptr), 0);
  EXPECT_EQ(lstrcmpA("a", "a"), 0);
  EXPECT_LT(lstrcmpA("a", "b"), 0);
  EXPECT_GT(lstrcmpA("b", nullptr), 0);
  EXPECT_EQ(lstrcpyA(nullptr, "a"), nullptr);
}

TEST(Strings, WsprintfFormats) {
  struct Case {
    std::string got, want;
  };
  char b[1100];
  std::vector<Case> cases;
  wsprintfA(b, "%d by %d", 640, 480);
  // The braces copy b into a std::string, so the next wsprintfA can overwrite the buffer.
  cases.push_back({b, "640 by 480"});
  wsprintfA(b, "%d Hz", 0);
  cases.push_back({b, "0 Hz"});
  wsprintfA(b, "%ld|%lu|%lx|%08X", -5L, 4000000000UL, 0xabcUL, 0xBEEFu);
  cases.push_back({b, "-5|4000000000|abc|0000BEEF"});
  // "%-4s" pads "ab" on the right, "%3s" pads "x" on the left, and a null string prints as
  // "(null)".
  wsprintfA(b, "[%-4s][%3s][%c][%%][%s]", "ab", "x", 'q', static_cast<const char*>(nullptr));
  cases.push_back({b, "[ab  ][  x][q][%][(null)]"});
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
  std::string big(2000, 'a');
  // The result leaves out the terminator: 1023 characters plus 1 fill the 1024 limit, which b's
  // 1100 bytes can hold.
  EXPECT_EQ(wsprintfA(b, "%s", big.c_str()), 1023) << "output stops at 1024 characters with the terminator";
}

TEST(MulDivTest, RoundsHalfAwayFromZero) {
  // 10*1/4 is 2.5 and gives 3, -2.5 gives -3, and 9*1/4 is 2.25 and gives 2. A zero divisor or a
  // result beyond 32 bits gives -1. The last row's product needs 64 bits, but its quotient fits
  // again.
  struct Case {
    int a, b, c, want;
  } cases[] = {{10, 1, 4, 3},   {-10, 1, 4, -3}, {10, -1, 4, -3}, {9, 1, 4, 2},  {7, 1, 2, 4},  {-7, 1, 2, -4},
               {12, 96, 72, 16}, {1, 1, 0, -1},   {0x7FFFFFFF, 2, 1, -1},        {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF}};
  for (const Case& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.want) << c.a << "*" << c.b << "/" << c.c;
}

TEST(Clocks, CounterAndMillisecondsAreMonotonic) {
  LARGE_INTEGER f, a, b;
  ASSERT_TRUE(QueryPerformanceFrequency(&f));
  EXPECT_GT(f.QuadPart, 0);
  QueryPerformanceCounter(&a);
  DWORD t0 = timeGetTime();
  Sleep(20);
  QueryPerformanceCounter(&b);
  DWORD t1 = timeGetTime();
  // The bounds sit 1 ms below the 20 ms sleep to allow for timer granularity.
  EXPECT_GE(static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(f.QuadPart), 0.019);
  // The unsigned difference stays right even if the millisecond counter wraps between the two
  // readings.
  EXPECT_GE(t1 - t0, 19u);
  EXPECT_FALSE(QueryPerformanceCounter(nullptr));
}

}  // namespace
