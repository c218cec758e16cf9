// Device settings: the choice record in force and the display names of the
// platform's enumerations and formats.
#pragma once

#include "settings/device_choice.h"
#include "settings/display_names.h"
