// The application shell: the application object, its message loop, device
// lifecycle, window messages, failure reports and frame statistics.
#pragma once

#include "shell/app_shell.h"
#include "shell/shell_codes.h"
