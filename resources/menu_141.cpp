// Menu resource 141: the application window's File menu.
#include "prism/resources.h"

namespace {

using prism::res::MenuItemTemplate;

// The text after the tab is only displayed; the keys themselves work through accelerator table
// 113, which carries the same ids: 40002 for F2 and 40006 for Esc.
const MenuItemTemplate kFileItems[] = {
    {"Config &display...\tF2", MF_STRING, 40002, nullptr, 0},
    {nullptr, MF_SEPARATOR, 0, nullptr, 0},
    {"E&xit\tESC", MF_STRING, 40006, nullptr, 0},
};

const MenuItemTemplate kMenuBar[] = {
    {"&File", MF_POPUP, 0, kFileItems, sizeof(kFileItems) / sizeof(kFileItems[0])},
};

const prism::res::MenuTemplate kMenu141 = {kMenuBar, sizeof(kMenuBar) / sizeof(kMenuBar[0])};

const prism::res::Registration kRegistration(prism::res::Kind::Menu, 141, &kMenu141);

}  // namespace
