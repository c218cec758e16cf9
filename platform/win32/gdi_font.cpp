// GDI fonts on Pango/cairo: face resolution through fontconfig, GDI cell metrics
// from the face's clipping ascent and descent, measuring and coverage of text.
#include "gdi_font.h"

#include <fontconfig/fontconfig.h>
#include <hb-ot.h>
#include <hb.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace prism::gdi {
namespace {

// Faces the system asks for that this machine carries as metric-compatible families.
struct FaceAlias {
  // The name a caller asks for, compared without regard to case.
  const char* face;
  const char* family;
};
// Searched from the top by MetricCompatibleFamily; a face not listed keeps its own name.
constexpr FaceAlias kFaceAliases[] = {
    {"Arial", "Liberation Sans"},
    {"Helvetica", "Liberation Sans"},
    {"Arial Narrow", "Liberation Sans Narrow"},
    {"Times New Roman", "Liberation Serif"},
    {"Times", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    {"Courier", "Liberation Mono"},
    {"MS Shell Dlg", "Liberation Sans"},
    {"MS Shell Dlg 2", "Liberation Sans"},
    {"MS Sans Serif", "Liberation Sans"},
    {"Microsoft Sans Serif", "Liberation Sans"},
    {"System", "Liberation Sans"},
};

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  // The casts matter: tolower is undefined for a negative char, which bytes from 0x80 up can be.
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// Family for a face the machine lacks, chosen by the pitch and family the caller gave.
const char* FallbackFamily(BYTE pitchAndFamily) {
  // The high four bits hold the family, the low two the pitch. FF_SWISS with FIXED_PITCH is 0x21:
  // neither roman nor modern, but fixed, so it gets the mono family. Roman wins over a fixed
  // pitch.
  const int family = pitchAndFamily & 0xF0;
  if (family == FF_ROMAN) return "Liberation Serif";
  if (family == FF_MODERN || (pitchAndFamily & 0x03) == FIXED_PITCH) return "Liberation Mono";
  return "Liberation Sans";
}

// The strings mean something only when found is set, and fullName may be empty even then; MakeFont
// uses the family in its place.
struct Match {
  bool found = false;
  std::string family;
  std::string fullName;
};

// Asks fontconfig for the family and accepts the answer only when it is that family.
Match MatchFamily(const std::string& family, int weight, bool italic) {
  Match result;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return result;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  // fontconfig has its own weight scale, so 400 becomes 80 and 700 becomes 200.
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // Both substitutions must come before FcFontMatch, which expects a completed pattern.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult status = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &status);
  FcPatternDestroy(pattern);
  if (!match) return result;
  FcChar8* value = nullptr;
  // A font may carry several family names, so all are tried. FcFontMatch offers its nearest font
  // even when the family is absent, which is why the name has to be compared. The strings belong
  // to the match and are copied before it is destroyed.
  for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &value) == FcResultMatch; ++i) {
    if (SameName(reinterpret_cast<const char*>(value), family)) {
      result.found = true;
      result.family = reinterpret_cast<const char*>(value);
      break;
    }
  }
  if (result.found && FcPatternGetString(match, FC_FULLNAME, 0, &value) == FcResultMatch)
    result.fullName = reinterpret_cast<const char*>(value);
  FcPatternDestroy(match);
  return result;
}

PangoFontMap* SharedFontMap() {
  // Created on first use and kept for the life of the process, so all fonts share one map and what
  // it has loaded.
  static PangoFontMap* map = pango_cairo_font_map_new();
  return map;
}

// Builds the layout behind both Measure and Rasterize, so text is drawn with the same advances it
// was measured with. The caller releases it with g_object_unref.
PangoLayout* MakeLayout(const Font& font, const char* text, int count) {
  PangoLayout* layout = pango_layout_new(font.context);
  pango_layout_set_font_description(layout, font.description);
  pango_layout_set_single_paragraph_mode(layout, TRUE);
  // The list takes ownership of each attribute inserted; the layout holds its own reference to the
  // list, so ours is dropped below.
  PangoAttrList* attrs = pango_attr_list_new();
  // GDI places glyphs by their own advances: no kerning, no ligatures.
  pango_attr_list_insert(attrs, pango_attr_font_features_new("kern 0, liga 0, clig 0, dlig 0, calt 0"));
  if (font.logFont.lfUnderline) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
  if (font.logFont.lfStrikeOut) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
  pango_layout_set_attributes(layout, attrs);
  pango_attr_list_unref(attrs);
  const std::string utf8 = AnsiToUtf8(text, count);
  pango_layout_set_text(layout, utf8.c_str(), static_cast<int>(utf8.size()));
  return layout;
}

// Code page 1252 characters 0x80 to 0x9F; 0 marks the undefined ones.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Three bytes are enough, as the codes passed in stay below 0x10000. 0xE9 becomes C3 A9, and
// 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

std::string MetricCompatibleFamily(const char* face) {
  // A null face counts as an empty one and comes back empty, which sends MakeFont straight to the
  // fallback family.
  const std::string name = face ? face : "";
  for (const FaceAlias& alias : kFaceAliases) {
    if (SameName(name, alias.face)) return alias.family;
  }
  return name;
}

char UnicodeToAnsi(uint32_t code) {
  if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return static_cast<char>(code);
  for (int i = 0; i < 32; ++i)
    if (kCp1252High[i] == code) return static_cast<char>(0x80 + i);
  return '?';
}

uint32_t AnsiToUnicode(unsigned char c) {
  if (c >= 0x80 && c < 0xA0 && kCp1252High[c - 0x80]) return kCp1252High[c - 0x80];
  return c;
}

// Gives one character for each input byte. The count must not be negative; MakeLayout's callers
// return early for zero or less.
std::string AnsiToUtf8(const char* text, int count) {
  std::string out;
  out.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // Bytes from 0xA0 up have the same value in Unicode and need no table; control characters and
    // undefined codes become spaces, so they still take up room.
    uint32_t code = c;
    if (c < 0x20 || c == 0x7F) code = ' ';
    else if (c >= 0x80 && c < 0xA0) code = kCp1252High[c - 0x80] ? kCp1252High[c - 0x80] : ' ';
    AppendUtf8(out, code);
  }
  return out;
}

Font::~Font() {
  if (description) pango_font_description_free(description);
  if (context) g_object_unref(context);
}

int Font::Measure(const char* text, int count) const {
  if (count <= 0) return 0;
  PangoLayout* layout = MakeLayout(*this, text, count);
  PangoRectangle logical;
  // The logical box is used because it counts the advances of spaces too, which the ink box would
  // lose at the ends.
  pango_layout_line_get_extents(pango_layout_get_line_readonly(layout, 0), nullptr, &logical);
  g_object_unref(layout);
  // Rounds Pango units, 1024 to the pixel, to the nearest pixel: 10752 is 10.5 and gives 11.
  return PANGO_PIXELS(logical.width);
}

// Leaves an empty Coverage when there is no text, no ink or no surface, so callers must accept one
// of zero size.
void Font::Rasterize(const char* text, int count, Coverage* out) const {
  *out = Coverage{};
  if (count <= 0) return;
  PangoLayout* layout = MakeLayout(*this, text, count);
  PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
  PangoRectangle ink;
  pango_layout_line_get_extents(line, &ink, nullptr);
  // Blank text such as plain spaces has an advance but no ink, and nothing to draw.
  if (ink.width <= 0 || ink.height <= 0) {
    g_object_unref(layout);
    return;
  }
  // One pixel of slack on each side: anti-aliasing reaches past the ink box.
  const int x0 = static_cast<int>(std::floor(static_cast<double>(ink.x) / PANGO_SCALE)) - 1;
  // Floor and ceil round outwards, also for negative values. On the x axis, ink from -300 to 4700
  // units gives -1 - 1 = -2 and 5 + 1 = 6, an image 8 pixels wide.
  const int y0 = static_cast<int>(std::floor(static_cast<double>(ink.y) / PANGO_SCALE)) - 1;
  const int x1 = static_cast<int>(std::ceil(static_cast<double>(ink.x + ink.width) / PANGO_SCALE)) + 1;
  const int y1 = static_cast<int>(std::ceil(static_cast<double>(ink.y + ink.height) / PANGO_SCALE)) + 1;
  const int width = x1 - x0;
  const int height = y1 - y0;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {  // too large for one image
    cairo_surface_destroy(surface);
    g_object_unref(layout);
    return;
  }
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgba(cr, 1, 1, 1, 1);
  // Puts the start of the baseline where the box's top left corner falls on pixel (0, 0).
  cairo_move_to(cr, -x0, -y0);
  pango_cairo_show_layout_line(cr, line);
  cairo_destroy(cr);
  // Pending drawing must reach the memory before the pixels are read directly.
  cairo_surface_flush(surface);

  out->originX = x0;
  // y0 counts from the baseline and is negative above it; adding the ascent makes it count from
  // the top of the cell. With ascent 15 and y0 -12 the image starts 3 rows down.
  out->originY = ascent + y0;
  out->width = width;
  out->height = height;
  out->alpha.resize(static_cast<size_t>(width) * height);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  // cairo may pad its rows, while alpha is packed at exactly width bytes a row, so the copy goes
  // row by row.
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y)
    std::memcpy(&out->alpha[static_cast<size_t>(y) * width], data + static_cast<ptrdiff_t>(stride) * y, width);
  cairo_surface_destroy(surface);
  g_object_unref(layout);
}

// Finds an installed family, reads the face's vertical metrics from a trial load, then derives the
// em size and cell from lfHeight. Returns null when neither the face nor its fallback is present
// or the metrics are unusable.
std::shared_ptr<Font> MakeFont(const LOGFONTA& logFont) {
  // Zero, the "don't care" weight, and negative values mean normal.
  const int weight = logFont.lfWeight <= 0 ? FW_NORMAL : std::clamp<int>(logFont.lfWeight, 1, 1000);
  const bool italic = logFont.lfItalic != 0;

  // The extra zero byte ends a name that fills all LF_FACESIZE characters.
  char face[LF_FACESIZE + 1] = {};
  std::memcpy(face, logFont.lfFaceName, LF_FACESIZE);  // the face need not be terminated
  std::string family = MetricCompatibleFamily(face);
  Match match;
  if (!family.empty()) match = MatchFamily(family, weight, italic);
  if (!match.found) match = MatchFamily(FallbackFamily(logFont.lfPitchAndFamily), weight, italic);
  if (!match.found) return nullptr;

  auto font = std::make_shared<Font>();
  font->logFont = logFont;
  font->family = match.family;
  font->fullName = match.fullName.empty() ? match.family : match.fullName;

  // The options set on this context apply to every layout made from it, for measuring and drawing
  // alike.
  font->context = pango_font_map_create_context(SharedFontMap());
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(
      options, logFont.lfQuality == NONANTIALIASED_QUALITY ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
  // Whole-pixel advances, as GDI lays text out.
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  pango_cairo_context_set_font_options(font->context, options);
  cairo_font_options_destroy(options);

  font->description = pango_font_description_new();
  pango_font_description_set_family(font->description, font->family.c_str());
  pango_font_description_set_weight(font->description, static_cast<PangoWeight>(weight));
  pango_font_description_set_style(font->description, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);

  // The face's clipping ascent and descent (OS/2 winAscent/winDescent) make GDI's cell.
  pango_font_description_set_absolute_size(font->description, 64.0 * PANGO_SCALE);
  // The size of this trial load does not matter, as the metrics are read in font units; the real
  // size is set at the end.
  PangoFont* probe = pango_context_load_font(font->context, font->description);
  if (!probe) return nullptr;
  PangoFontDescription* loaded = pango_font_describe(probe);
  // Pango may load another family without an error, and its metrics would then describe the wrong
  // face.
  const bool sameFamily = SameName(pango_font_description_get_family(loaded), font->family);
  pango_font_description_free(loaded);
  // Borrowed from the probe, so everything needed from it is read before the probe is released.
  hb_face_t* face_hb = hb_font_get_face(pango_font_get_hb_font(probe));
  hb_font_t* unscaled = hb_font_create(face_hb);  // positions in font units
  const double upem = hb_face_get_upem(face_hb);
  hb_position_t winAscent = 0, winDescent = 0;
  if (!hb_ot_metrics_get_position(unscaled, HB_OT_METRICS_TAG_HORIZONTAL_CLIPPING_ASCENT, &winAscent) ||
      !hb_ot_metrics_get_position(unscaled, HB_OT_METRICS_TAG_HORIZONTAL_CLIPPING_DESCENT, &winDescent)) {
    // If either clipping value is missing, both are replaced, so that ascent and descent come from
    // the same pair.
    hb_ot_metrics_get_position(unscaled, HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, &winAscent);
    hb_ot_metrics_get_position(unscaled, HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER, &winDescent);
  }
  hb_font_destroy(unscaled);
  g_object_unref(probe);
  // The descender is negative below the baseline while the clipping descent is positive; from here
  // on it is a positive distance.
  winDescent = std::abs(winDescent);
  // Also protects the divisions by upem and by the cell height below.
  if (!sameFamily || upem <= 0 || winAscent + winDescent <= 0) return nullptr;

  const double cellUnits = static_cast<double>(winAscent) + winDescent;
  // Heights beyond what one glyph image can hold are clamped.
  constexpr LONG kMaxHeight = 4096;
  // Zero asks for the default, taken as a cell 16 pixels high.
  const LONG height = logFont.lfHeight == 0 ? 16 : std::clamp<LONG>(logFont.lfHeight, -kMaxHeight, kMaxHeight);
  if (height < 0) {
    // Character height: the em is the height asked for; the cell holds all ink.
    font->emPixels = -static_cast<double>(height);
    // Rounded up so no ink is cut off; the small subtraction keeps floating-point noise from
    // adding a pixel to a whole result. With upem 2048, ascent 1854 and descent 434, height -20
    // gives 18.1 and 4.2, so 19 and 5: a cell of 24.
    font->ascent = static_cast<int>(std::ceil(winAscent * font->emPixels / upem - 1e-6));
    font->descent = static_cast<int>(std::ceil(winDescent * font->emPixels / upem - 1e-6));
  } else {
    // Cell height: the cell is the height asked for.
    font->emPixels = height * upem / cellUnits;
    // Only the ascent is rounded and the descent takes the rest, so the two add up exactly. In the
    // same face height 16 gives an em of 14.3, ascent 13 and descent 3.
    font->ascent = static_cast<int>(std::lround(height * winAscent / cellUnits));
    font->descent = height - font->ascent;
  }
  // Replaces the trial size; layouts made from now on use the final em.
  pango_font_description_set_absolute_size(font->description, font->emPixels * PANGO_SCALE);
  return font;
}

}  // namespace prism::gdi
