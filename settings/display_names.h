// Display names of device types, multisample types, vertex-processing types,
// present intervals and surface formats. Every text lives for the whole run.
#pragma once

#include <d3d9.h>

#include "enumeration/device_records.h"

const char* DeviceTypeText(D3DDEVTYPE devType);
const char* MultisampleTypeText(D3DMULTISAMPLE_TYPE msType);
const char* VertexProcessingText(VertexProcessingType vpt);
const char* PresentIntervalText(UINT interval);
// With bWithPrefix false the leading "D3DFMT_" is left out ("X8R8G8B8").
const char* FormatText(D3DFORMAT format, bool bWithPrefix);
