// The executable's resources as data: menu, accelerator table, icon and dialog
// templates, kept in a registry that resource tables fill at static-initialisation time.
// LoadMenuA, LoadAcceleratorsA, LoadIconA and DialogBoxParamA look ids up here.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace prism::res {

// Resource kinds, numbered as the published RT_* types.
enum class Kind : WORD { Icon = 3, Menu = 4, Dialog = 5, Accelerator = 9 };

// One menu entry: a popup (MF_POPUP, with children), a command item or a
// separator (MF_SEPARATOR). Texts keep their '&' mnemonics and "\t" labels.
struct MenuItemTemplate {
  const char* text;
  UINT flags;  // MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_CHECKED
  UINT id;     // command id of an item; 0 for popups and separators
  const MenuItemTemplate* children;
  size_t childCount;
};

struct MenuTemplate {
  const MenuItemTemplate* items;  // the menu bar's popups, left to right
  size_t count;
};

struct AcceleratorTemplate {
  const ACCEL* entries;
  size_t count;
};

// Straight (not premultiplied) 32-bit pixels, 0xAARRGGBB, top row first.
struct IconTemplate {
  int width;
  int height;
  const uint32_t* pixels;
};

// Dialog templates are defined by the dialog code; the registry only keeps the pointer.

// Adds or replaces the resource of that kind and id. The data must live for the process.
void RegisterResource(Kind kind, WORD id, const void* data);
// The registered data, or null for an unknown kind/id.
const void* FindResource(Kind kind, WORD id);

template <class T>
const T* Find(Kind kind, WORD id) {
  return static_cast<const T*>(FindResource(kind, id));
}

// Registers one resource during static initialisation:
//   static const prism::res::Registration kMenu(prism::res::Kind::Menu, 141, &kMenu141);
struct Registration {
  Registration(Kind kind, WORD id, const void* data) { RegisterResource(kind, id, data); }
};

// Resource ids the layer accepts: MAKEINTRESOURCE values only (string names are not used).
bool ResourceIdFromName(LPCSTR name, WORD* id);

}  // namespace prism::res
