// Accelerator table 113: the shell's only keyboard shortcuts.
#include "prism/resources.h"

namespace {

const ACCEL kEntries[] = {
    {FVIRTKEY | FNOINVERT, VK_ESCAPE, 40006},         // Esc: close
    {FVIRTKEY | FNOINVERT, VK_F2, 40002},             // F2: settings dialog
    {FVIRTKEY | FALT | FNOINVERT, VK_RETURN, 40003},  // Alt+Enter: windowed/fullscreen
    {FVIRTKEY | FALT | FNOINVERT, 'X', 40006},        // Alt+X: close
};

const prism::res::AcceleratorTemplate kTable113 = {kEntries, sizeof(kEntries) / sizeof(kEntries[0])};

const prism::res::Registration kRegistration(prism::res::Kind::Accelerator, 113, &kTable113);

}  // namespace
