// GDI fonts on Pango/cairo: a face resolved through fontconfig to an installed
// family (known faces to their metric-compatible ones), GDI-style cell metrics,
// measuring and anti-aliased coverage of a run of ANSI text.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef struct _PangoContext PangoContext;
typedef struct _PangoFontDescription PangoFontDescription;

namespace prism::gdi {

// Coverage of a run of text: 8-bit alpha, originX/originY is the pixel position of
// its top-left corner relative to the cell's top-left corner.
struct Coverage {
  int originX = 0;
  int originY = 0;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> alpha;  // width * height
};

struct Font {
  LOGFONTA logFont{};
  std::string family;    // resolved installed family, e.g. "Liberation Sans"
  std::string fullName;  // resolved face, e.g. "Liberation Sans Bold"
  double emPixels = 0;   // character (em) height in pixels
  int ascent = 0;        // cell above the baseline, pixels
  int descent = 0;       // cell below the baseline, pixels
  int aveCharWidth = 0;
  int maxCharWidth = 0;
  PangoContext* context = nullptr;
  PangoFontDescription* description = nullptr;

  Font() = default;
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
  ~Font();

  int CellHeight() const { return ascent + descent; }
  // Advance width of the run as the font lays it out (no kerning, no ligatures).
  int Measure(const char* text, int count) const;
  // Coverage of the run drawn with its cell's top-left corner at (0, 0).
  void Rasterize(const char* text, int count, Coverage* out) const;
};

// Resolves and loads a font; null when neither the face nor its fallback exists.
std::shared_ptr<Font> MakeFont(const LOGFONTA& logFont);

// The family a requested face is drawn with before fontconfig is asked
// ("Arial" gives "Liberation Sans"); unknown faces come back unchanged.
std::string MetricCompatibleFamily(const char* face);

// ANSI (code page 1252) text to UTF-8; control codes become spaces.
std::string AnsiToUtf8(const char* text, int count);

// A Unicode character in code page 1252; '?' where the code page has none.
char UnicodeToAnsi(uint32_t code);
// A code page 1252 character in Unicode (undefined ones as themselves).
uint32_t AnsiToUnicode(unsigned char c);

}  // namespace prism::gdi
