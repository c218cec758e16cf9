// Cursors, icons and system metrics: the stock arrow cursor, icon 101 from the
// resource registry, SetCursor/ShowCursor visibility, the cursor position.
#include <windows.h>

#include <memory>

#include "prism/resources.h"
#include "win32/backend.h"
#include "win32/handle_table.h"
#include "win32/window_system.h"

namespace prism::win32 {
namespace {

// Hands out cursor and icon handles, works out whether the pointer should show, and answers screen
// and frame measurements from the active backend. The load calls turn a resource name into an id
// and then into an entry of one of two handle tables, reusing a matching entry so that equal
// requests give equal handles. SetCursor and ShowCursor each change shared state, then send the
// combined answer of CursorHidden to the backend.
struct Icon {
  const res::IconTemplate* image = nullptr;  // null: a system icon
  WORD id = 0;
};
struct Cursor {
  WORD id = 0;
};

HandleTable<Icon, kIconTag>& Icons() {
  static HandleTable<Icon, kIconTag> table;
  return table;
}
HandleTable<Cursor, kCursorTag>& Cursors() {
  static HandleTable<Cursor, kCursorTag> table;
  return table;
}

HCURSOR g_cursor = nullptr;
// Tells a null passed to SetCursor from the null g_cursor starts with: the first hides the
// pointer, the second leaves it visible.
bool g_cursorSet = false;
int g_showCount = 0;

// System cursors and icons exist once; asking again gives the same handle.
template <class Table, class T>
uintptr_t Shared(Table& table, WORD id, bool isIcon) {
  for (uintptr_t h : table.Handles()) {
    if constexpr (std::is_same_v<T, Icon>) {
      // A resource icon may carry the same id as a system icon, so an entry that has an image is
      // passed over.
      if (table.Get(h)->id == id && !table.Get(h)->image) return h;
    } else {
      if (table.Get(h)->id == id) return h;
    }
  }
  (void)isIcon;
  auto object = std::make_unique<T>();
  object->id = id;
  return table.Add(std::move(object));
}

bool IsSystemCursorId(WORD id) { return id >= 32512 && id <= 32651; }

}  // namespace

// Null means either a handle that is not in the table or a system icon, which has no image.
const res::IconTemplate* IconImage(HICON icon) {
  Icon* i = Icons().Get(reinterpret_cast<uintptr_t>(icon));
  return i ? i->image : nullptr;
}

// Either reason alone hides the pointer. After SetCursor(nullptr), ShowCursor(TRUE) raises the
// count to 1, yet the pointer stays hidden until a cursor is set again.
bool CursorHidden() { return (g_cursorSet && !g_cursor) || g_showCount < 0; }

}  // namespace prism::win32

using namespace prism::win32;

HCURSOR WINAPI LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName) {
  WORD id;
  if (hInstance || !prism::res::ResourceIdFromName(lpCursorName, &id) || !IsSystemCursorId(id)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);  // the executable has no cursor resources
    return nullptr;
  }
  return reinterpret_cast<HCURSOR>(Shared<decltype(Cursors()), Cursor>(Cursors(), id, false));
}

HICON WINAPI LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName) {
  WORD id;
  if (!prism::res::ResourceIdFromName(lpIconName, &id)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  if (!hInstance) {
    if (id < 32512 || id > 32518) {
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return nullptr;
    }
    return reinterpret_cast<HICON>(Shared<decltype(Icons()), Icon>(Icons(), id, true));
  }
  const auto* image = prism::res::Find<prism::res::IconTemplate>(prism::res::Kind::Icon, id);
  if (!image) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  // Matching on the template pointer keeps one entry per resource icon, however often it is
  // loaded.
  for (uintptr_t h : Icons().Handles())
    if (Icons().Get(h)->image == image) return reinterpret_cast<HICON>(h);
  auto icon = std::make_unique<Icon>();
  icon->image = image;
  icon->id = id;
  return reinterpret_cast<HICON>(Icons().Add(std::move(icon)));
}

// Icons loaded from resources are shared and live for the process, as published.
BOOL WINAPI DestroyIcon(HICON hIcon) { return Icons().Get(reinterpret_cast<uintptr_t>(hIcon)) != nullptr; }

HCURSOR WINAPI SetCursor(HCURSOR hCursor) {
  // An unknown handle changes nothing; the caller gets the cursor still in force.
  if (hCursor && !Cursors().Get(reinterpret_cast<uintptr_t>(hCursor))) return g_cursor;
  HCURSOR previous = g_cursor;
  g_cursor = hCursor;
  g_cursorSet = true;
  Window* w = WindowFromHandle(ActiveWindow());
  ActiveBackend().SetCursorVisible(w, !CursorHidden());
  return previous;
}

// The count is not clamped, so hides and shows must balance: two hides take it from 0 to -2, one
// show gives -1 and still hides, a second gives 0 and shows.
int WINAPI ShowCursor(BOOL bShow) {
  g_showCount += bShow ? 1 : -1;
  Window* w = WindowFromHandle(ActiveWindow());
  ActiveBackend().SetCursorVisible(w, !CursorHidden());
  return g_showCount;
}

BOOL WINAPI GetCursorPos(LPPOINT lpPoint) {
  if (!lpPoint) return FALSE;
  *lpPoint = ActiveBackend().CursorPos();
  return TRUE;
}

BOOL WINAPI SetCursorPos(int X, int Y) {
  ActiveBackend().SetCursorPos(POINT{X, Y});
  return TRUE;
}

int WINAPI GetSystemMetrics(int nIndex) {
  Backend& b = ActiveBackend();
  FrameMetrics m = b.Metrics();
  prism::bridge::MonitorInfo monitor{};
  b.GetMonitor(0, &monitor);
  switch (nIndex) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
      return monitor.width;
    case SM_CYSCREEN:
      return monitor.height;
    case SM_CYFULLSCREEN:
      return monitor.height - m.caption;
    case SM_CYCAPTION:
      return m.caption;
    case SM_CXBORDER:
    case SM_CYBORDER:
      return m.thinBorder;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
      return m.fixedBorder;
    case SM_CXFRAME:
    case SM_CYFRAME:
      return m.sizingBorder;
    case SM_CYMENU:
      return m.menuBar;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
      return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
      return 16;
    case SM_CXMIN:
    case SM_CXMINTRACK:
      return 136;
    case SM_CYMIN:
    case SM_CYMINTRACK:
      return m.caption + 2 * m.sizingBorder;
    case SM_CMONITORS:
      return b.MonitorCount();
    case SM_CXPADDEDBORDER:
      return 0;
  }
  // An index without a case also yields 0, so the result does not tell an unsupported metric from
  // a zero one.
  return 0;
}

// The common controls need no set-up here.
void WINAPI InitCommonControls(void) {}
