// The Win32 subset Prism uses: base types, windows and messages, menus, dialogs,
// GDI text, kernel, registry. Published names, values and signatures.
#pragma once

#include "win32/types.h"
#include "win32/user.h"
#include "win32/gdi.h"
#include "win32/kernel.h"
#include "win32/generic_names.h"
