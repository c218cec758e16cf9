// Dialog resource 144: "Direct3D Settings", the device settings dialog opened by F2.
#include "prism/dialog_template.h"
#include "prism/resources.h"

namespace {

using prism::res::DialogItemTemplate;

// Frames and labels carry no WS_TABSTOP, so Tab passes over them.
constexpr DWORD kGroupBox = BS_GROUPBOX;
constexpr DWORD kLabel = SS_LEFT;
// Entries can be picked but not typed; WS_VSCROLL lets the list scroll when they outgrow its
// dropped height.
constexpr DWORD kDropDown = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
constexpr DWORD kRadio = BS_AUTORADIOBUTTON | WS_TABSTOP;

// Order matters: Tab follows it, and a label's mnemonic moves the focus to the next control that
// can take it, so each label must stay directly before its list. WS_GROUP on 1016 opens the radio
// group and the one on 1003 ends it, so choosing 1018 clears only 1016. A combo box's height
// includes its dropped list: 1003 at y 101 with height 204 may reach 305 when open, past the
// dialog's own 302.
const DialogItemTemplate kItems[] = {
    {"BUTTON", "Adapter and device", kGroupBox, 5, 5, 276, 47, IDC_STATIC},
    {"STATIC", "Display &Adapter:", kLabel, 16, 17, 98, 10, IDC_STATIC},
    {"COMBOBOX", "", kDropDown, 124, 15, 149, 100, 1002},
    {"STATIC", "Render &Device:", kLabel, 16, 34, 98, 10, IDC_STATIC},
    {"COMBOBOX", "", kDropDown, 124, 32, 149, 100, 1000},
    {"BUTTON", "Display mode settings", kGroupBox, 5, 56, 276, 98, IDC_STATIC},
    {"BUTTON", "&Windowed", kRadio | WS_GROUP, 16, 68, 98, 15, 1016},
    {"BUTTON", "&Fullscreen", kRadio, 16, 83, 98, 15, 1018},
    {"STATIC", "Adapter F&ormat:", kLabel, 16, 103, 98, 8, IDC_STATIC},
    {"COMBOBOX", "", kDropDown | WS_GROUP, 124, 101, 149, 204, 1003},
    {"STATIC", "&Resolution:", kLabel, 16, 120, 98, 8, IDC_STATIC},
    {"COMBOBOX", "", kDropDown | WS_GROUP, 124, 118, 149, 204, 1004},
    {"STATIC", "R&efresh Rate:", kLabel, 16, 137, 98, 8, IDC_STATIC},
    {"COMBOBOX", "", kDropDown | WS_GROUP, 124, 135, 149, 204, 1006},
    {"BUTTON", "Device settings", kGroupBox, 7, 158, 274, 118, IDC_STATIC},
    {"STATIC", "&Back Buffer Format:", kLabel, 16, 173, 98, 8, IDC_STATIC},
    {"COMBOBOX", "", kDropDown, 124, 170, 149, 100, 1007},
    {"STATIC", "De&pth/Stencil Buffer Format:", kLabel, 16, 190, 98, 8, IDC_STATIC},
    {"COMBOBOX", "", kDropDown, 124, 187, 149, 100, 1008},
    {"STATIC", "&Multisample Type:", kLabel, 16, 207, 98, 10, IDC_STATIC},
    {"COMBOBOX", "", kDropDown, 124, 204, 149, 100, 1005},
    {"STATIC", "Multisample &Quality:", kLabel, 16, 224, 98, 8, IDC_STATIC},
    {"COMBOBOX", "", kDropDown, 124, 221, 149, 100, 1011},
    {"STATIC", "&Vertex Processing:", kLabel, 16, 241, 98, 8, IDC_STATIC},
    {"COMBOBOX", "", kDropDown, 124, 238, 149, 100, 1009},
    {"STATIC", "Present &Interval:", kLabel, 16, 258, 98, 8, IDC_STATIC},
    {"COMBOBOX", "", kDropDown, 124, 255, 149, 100, 1010},
    {"BUTTON", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 86, 286, 50, 14, IDOK},
    {"BUTTON", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 152, 286, 50, 14, IDCANCEL},
};

// DS_SETFONT makes the face name and size 8 take effect, and dialog units scale with that font, so
// changing either resizes the whole layout.
const prism::res::DialogTemplate kDialog144 = {
    "Direct3D Settings",
    "MS Shell Dlg",
    8,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT,
    0,
    0,
    0,
    289,
    302,
    kItems,
    sizeof(kItems) / sizeof(kItems[0]),
};

// Runs during static initialisation and takes the template's address, so the template must be
// declared above it.
const prism::res::Registration kRegistration(prism::res::Kind::Dialog, 144, &kDialog144);

}  // namespace
