// Dialog templates as data: the dialog's caption, font, style and rectangle in
// dialog units, and its controls in tab order. Registered as Kind::Dialog resources.
#pragma once

#include <windows.h>

#include <cstddef>

namespace prism::res {

// One control. The class is "BUTTON", "STATIC" or "COMBOBOX"; the style holds
// the class's own style bits (BS_*, SS_*, CBS_*) and WS_TABSTOP/WS_GROUP.
struct DialogItemTemplate {
  const char* className;
  const char* text;  // keeps its '&' mnemonic; "" for none
  DWORD style;       // WS_CHILD | WS_VISIBLE are implied
  short x, y, cx, cy;
  int id;            // IDC_STATIC (-1) for controls nobody addresses
};

struct DialogTemplate {
  const char* caption;
  const char* fontName;  // with DS_SETFONT
  WORD pointSize;
  DWORD style;
  DWORD exStyle;
  short x, y, cx, cy;
  const DialogItemTemplate* items;  // creation order is the tab order
  size_t count;
};

}  // namespace prism::res
