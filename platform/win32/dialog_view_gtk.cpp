// The desktop view of a modal dialog: GTK widgets laid out from the template.
#include "win32/dialog_system.h"

namespace prism::win32 {

std::unique_ptr<DialogView> CreateGtkDialogView(HWND) { return nullptr; }

}  // namespace prism::win32
