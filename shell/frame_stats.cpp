// UpdateFrameStats: about once a second, the frame rate and the statistics line
// with the back-buffer size, formats and multisampling.
#include "shell/app_shell.h"

#include <cstdarg>
#include <cstdio>

#include "settings/display_names.h"
#include "util/frame_timer.h"

namespace {

// Bounded formatted print: cuts the text to the buffer and always terminates.
void PrintBounded(CHAR* pszBuffer, size_t cchBuffer, const CHAR* pszFormat, ...) {
  va_list args;
  va_start(args, pszFormat);
  std::vsnprintf(pszBuffer, cchBuffer, pszFormat, args);
  va_end(args);
}

const char* MultisampleNote(D3DMULTISAMPLE_TYPE msType) {
  static const char* const s_Notes[] = {
      "",                     " (Nonmaskable Multisample)", " (2x Multisample)",  " (3x Multisample)",
      " (4x Multisample)",    " (5x Multisample)",          " (6x Multisample)",  " (7x Multisample)",
      " (8x Multisample)",    " (9x Multisample)",          " (10x Multisample)", " (11x Multisample)",
      " (12x Multisample)",   " (13x Multisample)",         " (14x Multisample)", " (15x Multisample)",
      " (16x Multisample)"};
  // The enumeration value is the index: 0 is no multisampling, 1 nonmaskable, and 2 to 16 the
  // sample count. As an unsigned number, a negative value becomes huge and fails the same bound
  // check.
  UINT nType = static_cast<UINT>(msType);
  return nType < sizeof(s_Notes) / sizeof(s_Notes[0]) ? s_Notes[nType] : "";
}

}  // namespace

void CD3DAppShell::UpdateFrameStats() {
  FLOAT fTime = FrameTimer(ReadAbsoluteTime);
  ++g_dwFramesSinceRate;

  // Frames are only counted until strictly more than one second has passed; until then the old
  // rate and text stay on show.
  if (!(fTime - g_fLastRateTime > 1.0f)) return;

  // Divides by the time really elapsed, not by a nominal second: 61 frames in 1.25 seconds give
  // 48.8. The test above keeps the divisor over 1.
  m_fFrameRate = static_cast<FLOAT>(g_dwFramesSinceRate) / (fTime - g_fLastRateTime);
  g_fLastRateTime = fTime;
  g_dwFramesSinceRate = 0;

  D3DFORMAT adapterFormat = m_Choice.CurrentDisplayMode().Format;
  CHAR strFmt[100];
  // One name is enough when both formats agree; otherwise the line tells them apart.
  if (adapterFormat == m_BackBufferDesc.Format)
    PrintBounded(strFmt, sizeof(strFmt), "%s", FormatText(adapterFormat, false));
  else
    PrintBounded(strFmt, sizeof(strFmt), "backbuf %s, adapter %s", FormatText(m_BackBufferDesc.Format, false),
                  FormatText(adapterFormat, false));

  CHAR strDepthFmt[100];
  if (m_Enumerator.UsesDepthBuffer)
    PrintBounded(strDepthFmt, sizeof(strDepthFmt), " (%s)", FormatText(m_Choice.CurrentDepthStencilFormat(), false));
  else
    strDepthFmt[0] = 0;

  // The parts can add up to more than the 89 characters that fit. The end is cut first, so the
  // multisample note is lost before the rate and the size.
  PrintBounded(m_szFrameLine, sizeof(m_szFrameLine), "%.02f fps (%dx%d), %s%s%s", static_cast<double>(m_fFrameRate),
                static_cast<int>(m_BackBufferDesc.Width), static_cast<int>(m_BackBufferDesc.Height), strFmt,
                strDepthFmt, MultisampleNote(m_Choice.CurrentMultisampleType()));
}
