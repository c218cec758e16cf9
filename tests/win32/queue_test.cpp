// Message queue semantics: posting order, sending, peeking with and without
// removal, WM_QUIT, paint generation, and refusal of bad handles.
#include <gtest/gtest.h>

#include "message_log.h"
#include "prism_testing/window_hooks.h"

namespace {

// Checks how posted, sent, quit and paint messages reach a window and in which order the queue
// hands them out. Each test begins with a reset window system, one logged window that has already
// painted, and an empty log, so what it observes comes from its own calls. Waiting messages are
// examined with PeekMessageA or GetMessageA, while handled ones are read from the shared log.
// Teardown resets the hook and the window system, since both outlive a single test.
class QueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prism::test::ResetWindowSystem();
    // The hook is cleared before the window exists, because creation messages already pass through
    // it.
    g_reaction = nullptr;
    hwnd = CreateLoggedWindow();
    ASSERT_NE(hwnd, nullptr);
    prism::test::PumpMessages();  // the first paint
    MessageLog().clear();
  }
  void TearDown() override {
    g_reaction = nullptr;
    prism::test::ResetWindowSystem();
  }
  HWND hwnd = nullptr;
};

TEST_F(QueueTest, PostedMessagesArriveFirstInFirstOut) {
  for (UINT i = 0; i < 5; ++i) ASSERT_TRUE(PostMessageA(hwnd, WM_USER + i, i, 0));
  MSG msg;
  for (UINT i = 0; i < 5; ++i) {
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + i);
    EXPECT_EQ(msg.hwnd, hwnd);
  }
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(QueueTest, PeekWithoutRemovalLeavesTheMessage) {
  PostMessageA(hwnd, WM_USER, 7, 9);
  MSG msg{};
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  // Peeking twice shows that the first peek left the message in place.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 7u);
  EXPECT_EQ(msg.lParam, 9);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(QueueTest, SendIsSynchronousAndNestsWhilePostsWait) {
  // While WM_USER is handled: send WM_USER+1 (handled inside) and post WM_USER+2 (handled later).
  g_reaction = [this](HWND h, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m == WM_USER) {
      EXPECT_EQ(SendMessageA(h, WM_USER + 1, 0, 0), 42);
      PostMessageA(h, WM_USER + 2, 0, 0);
      *r = 5;
      return true;
    }
    if (m == WM_USER + 1) {
      *r = 42;
      return true;
    }
    (void)this;
    return false;
  };
  EXPECT_EQ(SendMessageA(hwnd, WM_USER, 0, 0), 5);
  // WM_USER comes first because the log entry is made before the hook sends the nested message.
  // WM_USER+2 is absent: it was only posted and still waits in the queue.
  EXPECT_EQ(LoggedCodes({WM_USER, WM_USER + 1, WM_USER + 2}), (std::vector<UINT>{WM_USER, WM_USER + 1}));
  // The one posted message is all that is left to pump.
  EXPECT_EQ(prism::test::PumpMessages(), 1);
  EXPECT_EQ(LoggedCodes({WM_USER + 2}).size(), 1u);
}

TEST_F(QueueTest, QuitComesAfterPostedMessagesAndBeforePaint) {
  InvalidateRect(hwnd, nullptr, FALSE);
  PostQuitMessage(3);
  // Posted after the quit request, yet it must come out first: quitting waits until the posted
  // messages are gone.
  PostMessageA(hwnd, WM_USER, 0, 0);
  MSG msg;
  ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
  // FALSE is what ends a usual message loop. The exit code 3 travels in wParam.
  ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), FALSE);
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 3u);
  // Taking WM_QUIT does not shut the queue, so the paint still pending from the invalidation
  // follows.
  ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_PAINT));
}

TEST_F(QueueTest, PaintOnlyWhenInvalidAndNothingElseQueued) {
  MSG msg;
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) << "a validated window produces no paint";
  InvalidateRect(hwnd, nullptr, TRUE);
  // The window is already invalid at this point, but a paint is handed out only once no posted
  // message is left.
  PostMessageA(hwnd, WM_USER, 0, 0);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_PAINT));
  // Removing WM_PAINT does not validate; only the window procedure does.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_PAINT));
  DispatchMessageA(&msg);  // DefWindowProcA validates
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(QueueTest, GetMessageWaitsUntilSomethingArrives) {
  int idleCalls = 0;
  prism::test::SetIdleHook([&] {
    // Nothing is posted until the third idle call, so GetMessageA has to keep waiting through two
    // calls that bring no message.
    if (++idleCalls == 3) PostMessageA(hwnd, WM_USER + 9, 0, 0);
    return true;
  });
  MSG msg;
  ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 9));
  EXPECT_EQ(idleCalls, 3);
}

TEST_F(QueueTest, FiltersSelectByWindowAndRange) {
  HWND other = CreateLoggedWindow(200, 100, false);
  prism::test::PumpMessages();
  PostMessageA(other, WM_USER, 0, 0);
  PostMessageA(hwnd, WM_USER + 1, 0, 0);
  PostMessageA(nullptr, WM_USER + 2, 0, 0);  // a thread message
  MSG msg;
  // The window filter has to skip the older message, which belongs to the other window.
  ASSERT_TRUE(PeekMessageA(&msg, hwnd, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
  // A window handle of -1 selects only messages posted without a window.
  ASSERT_TRUE(PeekMessageA(&msg, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 2));
  // WM_USER lies outside the keyboard range, so the last message stays queued for the next peek.
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_USER, WM_USER, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, other);
}

TEST_F(QueueTest, BadHandlesAreRefused) {
  HWND stale = CreateLoggedWindow(100, 100, false);
  ASSERT_TRUE(DestroyWindow(stale));
  HWND forged = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1234));
  // One handle was valid until its window was destroyed, the other was not obtained from any
  // creation call. Both must be refused alike.
  for (HWND bad : {stale, forged}) {
    EXPECT_FALSE(IsWindow(bad));
    EXPECT_FALSE(PostMessageA(bad, WM_USER, 0, 0));
    EXPECT_EQ(SendMessageA(bad, WM_USER, 0, 0), 0);
    RECT r;
    EXPECT_FALSE(GetWindowRect(bad, &r));
    EXPECT_FALSE(GetClientRect(bad, &r));
    EXPECT_FALSE(DestroyWindow(bad));
    EXPECT_FALSE(SetWindowPos(bad, nullptr, 0, 0, 10, 10, 0));
    EXPECT_EQ(GetWindowLongA(bad, GWL_STYLE), 0);
    EXPECT_EQ(GetMenu(bad), nullptr);
    MSG msg;
    // The error result is -1, not FALSE, so a loop that only tests for nonzero would keep running
    // on it.
    EXPECT_EQ(GetMessageA(&msg, bad, 0, 0), -1);
  }
  // A new window does not revive the stale handle.
  HWND fresh = CreateLoggedWindow(100, 100, false);
  EXPECT_NE(fresh, stale);
  EXPECT_FALSE(IsWindow(stale));
  EXPECT_EQ(DispatchMessageA(nullptr), 0);
}

TEST_F(QueueTest, DestroyedWindowsMessagesAreDropped) {
  PostMessageA(hwnd, WM_USER, 0, 0);
  DestroyWindow(hwnd);
  MSG msg;
  // The peek has no filter, so it would find the posted message if destroying the window had left
  // it queued.
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(QueueTest, CloseDestroysThroughTheDefaultProcedure) {
  // The log shows the whole chain: DefWindowProcA answers WM_CLOSE by destroying the window, which
  // sends WM_DESTROY and then WM_NCDESTROY.
  SendMessageA(hwnd, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(LoggedCodes({WM_CLOSE, WM_DESTROY, WM_NCDESTROY}),
            (std::vector<UINT>{WM_CLOSE, WM_DESTROY, WM_NCDESTROY}));
}

}  // namespace
