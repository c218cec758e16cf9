// Device enumeration: the growable array and the record tree of adapters,
// display modes, device types and usable format combinations.
#pragma once

#include "enumeration/device_enumerator.h"
#include "enumeration/device_records.h"
#include "enumeration/format_bits.h"
#include "enumeration/grow_array.h"
