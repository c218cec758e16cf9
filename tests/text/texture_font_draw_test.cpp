// CTextureFont's volatile objects and DrawString on a recording fake device: the
// state blocks and their 30 settings, the call sequence of a string, batching,
// pen advance, newline, skipped codes, centring, scale, and the failure paths.
#include "fake_text_device.h"
#include "text/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using textfake::Call;

// The 30 settings both state blocks record, in order.
std::vector<Call> TextSettings(const void* atlas, BOOL zEnable) {
  const DWORD colorWrite = D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN | D3DCOLORWRITEENABLE_BLUE |
                           D3DCOLORWRITEENABLE_ALPHA;
  // These helpers fill a Call as the name, then the numbers in argument order; an object pointer,
  // where there is one, goes last after six numbers.
  auto rs = [](D3DRENDERSTATETYPE s, DWORD v) { return Call{"SetRenderState", static_cast<DWORD>(s), v}; };
  auto tss = [](DWORD stage, D3DTEXTURESTAGESTATETYPE t, DWORD v) {
    return Call{"SetTextureStageState", stage, static_cast<DWORD>(t), v};
  };
  auto ss = [](D3DSAMPLERSTATETYPE t, DWORD v) { return Call{"SetSamplerState", 0, static_cast<DWORD>(t), v}; };
  // One texture, sixteen render states, ten stage states and three sampler states make the 30. The
  // order counts, because the tests compare whole call vectors, so a new setting has to go in at
  // the place where the font sets it.
  return {
      Call{"SetTexture", 0, 0, 0, 0, 0, 0, atlas},
      rs(D3DRS_ZENABLE, static_cast<DWORD>(zEnable)),
      rs(D3DRS_ALPHABLENDENABLE, TRUE),
      rs(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA),
      rs(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA),
      rs(D3DRS_ALPHATESTENABLE, TRUE),
      rs(D3DRS_ALPHAREF, 0x08),
      rs(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL),
      rs(D3DRS_FILLMODE, D3DFILL_SOLID),
      rs(D3DRS_CULLMODE, D3DCULL_CCW),
      rs(D3DRS_STENCILENABLE, FALSE),
      rs(D3DRS_CLIPPING, TRUE),
      rs(D3DRS_CLIPPLANEENABLE, 0),
      rs(D3DRS_VERTEXBLEND, D3DVBF_DISABLE),
      rs(D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE),
      rs(D3DRS_FOGENABLE, FALSE),
      rs(D3DRS_COLORWRITEENABLE, colorWrite),
      tss(0, D3DTSS_COLOROP, D3DTOP_MODULATE),
      tss(0, D3DTSS_COLORARG1, D3DTA_TEXTURE),
      tss(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE),
      tss(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE),
      tss(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE),
      tss(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE),
      tss(0, D3DTSS_TEXCOORDINDEX, 0),
      tss(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE),
      tss(1, D3DTSS_COLOROP, D3DTOP_DISABLE),
      tss(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE),
      ss(D3DSAMP_MINFILTER, D3DTEXF_POINT),
      ss(D3DSAMP_MAGFILTER, D3DTEXF_POINT),
      ss(D3DSAMP_MIPFILTER, D3DTEXF_NONE),
  };
}

// A font with its atlas, quad buffer and state blocks already made, and an empty call log. The
// device is declared before the font, so it is built first and destroyed last, and the pointer the
// font was given stays valid for the font's lifetime.
struct ReadyFont {
  textfake::Device device;
  CTextureFont font;
  explicit ReadyFont(DWORD points = 12, DWORD style = TFS_BOLD, DWORD maxWidth = 4096) : font("Arial", points, style) {
    // The limit must be in place before InitDeviceObjects, which settles the atlas size and scale.
    // With 61 points and a limit of 1024 the scale comes out as 0.5.
    device.caps.MaxTextureWidth = maxWidth;
    // A constructor cannot use gtest's ASSERT macros, since they return a value-less result from
    // the function. A failed setup is therefore reported here while the test body still runs.
    EXPECT_EQ(font.InitDeviceObjects(&device), S_OK);
    EXPECT_EQ(font.RestoreVolatileObjects(), S_OK);
    device.ClearLog();
  }
  // The glyph box holds texture coordinates, so its u range times the atlas width gives texels,
  // and dividing by the atlas scale gives screen pixels: 20 texels at scale 0.5 are drawn 40
  // pixels wide. The table starts at the space, code 32, and the index is not checked, so c must
  // be a printable code.
  float Width(char c) const {
    const FLOAT* box = font.m_GlyphBox[c - 32];
    return (box[2] - box[0]) * static_cast<float>(font.m_dwAtlasWidth) / font.m_fAtlasScale;
  }
  // A cell carries the pad on its left and right, and the pen moves by the width without either: a
  // 20 pixel cell with a pad of 4 advances 12.
  float Advance(char c) const { return Width(c) - static_cast<float>(2 * font.m_dwGlyphPad); }
  // Taken from the box of the space and, unlike Width, not divided by the atlas scale. The shrunk
  // atlas test depends on that difference.
  float LineHeight() const {
    return (font.m_GlyphBox[0][3] - font.m_GlyphBox[0][1]) * static_cast<float>(font.m_dwAtlasHeight);
  }
  // Every quad drawn, as its top-left corner in pixels (the -0.5 taken back off).
  std::vector<std::pair<float, float>> QuadCorners() const {
    std::vector<std::pair<float, float>> corners;
    // A quad is six vertices and the second one is its top-left corner, so corners are read at
    // indices 1, 7, 13 and so on within each draw.
    for (const textfake::Draw& draw : device.draws)
      for (size_t i = 0; i + 6 <= draw.vertices.size(); i += 6)
        corners.emplace_back(draw.vertices[i + 1].x + 0.5f, draw.vertices[i + 1].y + 0.5f);
    return corners;
  }
};

TEST(FontDraw, RestoreMakesTheBufferAndRecordsTheThirtySettingsTwice) {
  // The two styles differ in the expected D3DRS_ZENABLE value: TRUE with TFS_DEPTHTEST and FALSE
  // without it.
  for (DWORD style : {DWORD{TFS_BOLD}, DWORD{TFS_DEPTHTEST}}) {
    textfake::Device device;
    CTextureFont font("Arial", 12, style);
    ASSERT_EQ(font.InitDeviceObjects(&device), S_OK);
    device.ClearLog();
    ASSERT_EQ(font.RestoreVolatileObjects(), S_OK);

    // A full batch is 300 vertices of 28 bytes, 8400 bytes in all, and so fits in this buffer.
    // D3DUSAGE_DYNAMIC is what permits the discard locks used while drawing, and D3DPOOL_DEFAULT
    // is why the buffer must be released before a device reset.
    std::vector<Call> expected = {
        {"CreateVertexBuffer", 9600, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT}};
    const std::vector<Call> settings = TextSettings(font.m_pAtlas, (style & TFS_DEPTHTEST) ? TRUE : FALSE);
    // Capture refreshes just the states a block has recorded. The prior block therefore needs the
    // same list as the text block, or a state the text changes would not be put back afterwards.
    for (int i = 0; i < 2; ++i) {
      expected.push_back({"BeginStateBlock"});
      expected.insert(expected.end(), settings.begin(), settings.end());
      expected.push_back({"EndStateBlock"});
    }
    EXPECT_EQ(device.calls, expected) << textfake::Describe(device.calls);
    ASSERT_EQ(device.blocks.size(), 2u);
    // The first block recorded keeps the caller's state and the second holds the text state. The
    // later tests know them by these positions, as blocks 1 and 2.
    EXPECT_EQ(font.m_pPriorState, device.blocks[0]);
    EXPECT_EQ(font.m_pTextState, device.blocks[1]);
    ASSERT_EQ(device.buffers.size(), 1u);
    EXPECT_EQ(font.m_pQuadBuffer, device.buffers[0]);
  }
}

TEST(FontDraw, FailedBufferCreationIsReturnedAndNoBlockIsMade) {
  textfake::Device device;
  // InitDeviceObjects does not need the vertex buffer and still succeeds, so the failure shows up
  // in RestoreVolatileObjects, which must pass the device's own code through.
  device.createVertexBufferResult = D3DERR_OUTOFVIDEOMEMORY;
  CTextureFont font("Arial", 12, TFS_BOLD);
  ASSERT_EQ(font.InitDeviceObjects(&device), S_OK);
  EXPECT_EQ(font.RestoreVolatileObjects(), D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_TRUE(device.CallsNamed({"BeginStateBlock", "EndStateBlock"}).empty());
  EXPECT_EQ(font.m_pPriorState, nullptr);
  // Drawing then fails without touching the device.
  device.ClearLog();
  // The atlas exists at this point; the missing buffer and blocks alone are enough for E_FAIL.
  EXPECT_EQ(font.DrawString(2, 0, 0xFFFFFF00, "Hi", 0), E_FAIL);
  EXPECT_TRUE(device.calls.empty()) << textfake::Describe(device.calls);
}

TEST(FontDraw, WithoutADeviceOrItsObjectsDrawingFailsWithNoDeviceCall) {
  CTextureFont unready("Arial", 12, TFS_BOLD);
  EXPECT_EQ(unready.DrawString(2, 0, 0xFFFFFF00, "Hi", 0), E_FAIL);
  EXPECT_EQ(unready.RestoreVolatileObjects(), E_FAIL);

  // Each half takes away one set of objects. Releasing the volatile ones stops drawing until they
  // are restored, and destroying the device objects stops it again even though no release came
  // first.
  ReadyFont f;
  f.font.ReleaseVolatileObjects();
  f.device.ClearLog();
  EXPECT_EQ(f.font.DrawString(2, 0, 0xFFFFFF00, "Hi", 0), E_FAIL);
  EXPECT_TRUE(f.device.calls.empty()) << textfake::Describe(f.device.calls);
  EXPECT_EQ(f.font.RestoreVolatileObjects(), S_OK);
  f.font.DestroyDeviceObjects();
  f.device.ClearLog();
  EXPECT_EQ(f.font.DrawString(2, 0, 0xFFFFFF00, "Hi", 0), E_FAIL);
  EXPECT_TRUE(f.device.calls.empty()) << textfake::Describe(f.device.calls);
  f.font.ReleaseVolatileObjects();
}

TEST(FontDraw, StringIsDrawnBetweenCaptureAndRestoreOfTheCallersState) {
  // Without the flag the point filters of the text state stay in force; with it two sampler calls
  // are expected on top.
  for (DWORD flags : {DWORD{0}, DWORD{TFD_BILINEAR}}) {
    ReadyFont f;
    ASSERT_EQ(f.font.DrawString(2, 0, 0xFFFFFF00, "Hi", flags), S_OK);
    const void* vb = f.font.m_pQuadBuffer;
    // The caller's state is captured before the text state is applied, otherwise the text's own
    // settings would be captured and later put back. The 0x144 vertex format is position with rhw,
    // diffuse colour and one texture coordinate pair, which matches the 28 byte stride: seven
    // values of four bytes.
    std::vector<Call> expected = {
        {"StateBlock::Capture", 1, 0, 0, 0, 0, 0, f.font.m_pPriorState},
        {"StateBlock::Apply", 2, 0, 0, 0, 0, 0, f.font.m_pTextState},
        {"SetFVF", 0x144},
        {"SetPixelShader", 0, 0, 0, 0, 0, 0, nullptr},
        {"SetStreamSource", 0, 0, 28, 0, 0, 0, vb},
    };
    // The linear filters have to follow the Apply of the text state, which sets both to point.
    // Both filters are in the recorded settings, so the closing Apply also undoes them.
    if (flags & TFD_BILINEAR) {
      expected.push_back({"SetSamplerState", 0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR});
      expected.push_back({"SetSamplerState", 0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR});
    }
    // Offset 0 and size 0 lock the whole buffer, and discard lets the driver hand out fresh memory
    // instead of waiting for earlier draws.
    expected.push_back({"VertexBuffer::Lock", 0, 0, D3DLOCK_DISCARD, 0, 0, 0, vb});
    expected.push_back({"VertexBuffer::Unlock", 0, 0, 0, 0, 0, 0, vb});
    // Two letters at two triangles each give 4. The draw comes after the unlock because a locked
    // buffer must not be drawn from.
    expected.push_back({"DrawPrimitive", D3DPT_TRIANGLELIST, 0, 4});
    expected.push_back({"StateBlock::Apply", 1, 0, 0, 0, 0, 0, f.font.m_pPriorState});
    EXPECT_EQ(f.device.calls, expected) << textfake::Describe(f.device.calls);
  }
}

TEST(FontDraw, QuadVerticesFollowTheGlyphBox) {
  ReadyFont f;
  ASSERT_EQ(f.font.DrawString(10.0f, 20.0f, 0x80FF0000, "H", 0), S_OK);
  ASSERT_EQ(f.device.draws.size(), 1u);
  const std::vector<GlyphVertex>& v = f.device.draws[0].vertices;
  ASSERT_EQ(v.size(), 6u);
  const FLOAT* box = f.font.m_GlyphBox['H' - 32];
  // The quad starts one pad to the left of the pen so that the glyph itself begins at the
  // requested x. The y position gets no such shift.
  const float x = 10.0f - static_cast<float>(f.font.m_dwGlyphPad), y = 20.0f;
  const float w = f.Width('H');
  // No division by the atlas scale is needed here, because this font has a scale of 1.
  const float h = (box[3] - box[1]) * static_cast<float>(f.font.m_dwAtlasHeight);
  // The corners run bottom-left, top-left, bottom-right, then top-right, bottom-right, top-left.
  // Both triangles are clockwise on screen, so D3DCULL_CCW keeps them. The 0.5 shift lines texels
  // up with pixels, since Direct3D 9 puts pixel centres at whole coordinates.
  const struct {
    float x, y, u, v;
  } expected[6] = {{x - 0.5f, y + h - 0.5f, box[0], box[3]}, {x - 0.5f, y - 0.5f, box[0], box[1]},
                   {x + w - 0.5f, y + h - 0.5f, box[2], box[3]}, {x + w - 0.5f, y - 0.5f, box[2], box[1]},
                   {x + w - 0.5f, y + h - 0.5f, box[2], box[3]}, {x - 0.5f, y - 0.5f, box[0], box[1]}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_FLOAT_EQ(v[i].x, expected[i].x) << i;
    EXPECT_FLOAT_EQ(v[i].y, expected[i].y) << i;
    EXPECT_FLOAT_EQ(v[i].z, 0.9f) << i;
    EXPECT_FLOAT_EQ(v[i].rhw, 1.0f) << i;
    EXPECT_EQ(v[i].colour, 0x80FF0000u) << i;
    EXPECT_FLOAT_EQ(v[i].u, expected[i].u) << i;
    EXPECT_FLOAT_EQ(v[i].v, expected[i].v) << i;
  }
}

TEST(FontDraw, BatchesAreDrawnAtOneHundredTriangles) {
  // A character takes two triangles, so 50 visible ones fill a batch: 51 characters give draws of
  // 100 and 2, while exactly 50 give one draw and no empty one after it.
  const struct {
    size_t visible;
    std::vector<UINT> draws;
  } cases[] = {{0, {}}, {1, {2}}, {49, {98}}, {50, {100}}, {51, {100, 2}}, {100, {100, 100}}, {101, {100, 100, 2}}};
  for (const auto& c : cases) {
    ReadyFont f;
    // Spaces between the letters add no vertices.
    std::string text;
    // Every second letter brings a space, so three visible characters make "ab a".
    for (size_t i = 0; i < c.visible; ++i) text += i % 2 ? "b " : "a";
    ASSERT_EQ(f.font.DrawString(0, 0, 0xFFFFFFFF, text.c_str(), 0), S_OK);
    std::vector<UINT> counts;
    for (const auto& d : f.device.draws) counts.push_back(d.count);
    EXPECT_EQ(counts, c.draws) << c.visible << " visible characters";
    for (const auto& d : f.device.draws) {
      // Each batch refills the buffer from its beginning after the discard lock, so the start
      // vertex stays 0.
      EXPECT_EQ(d.start, 0u);
      EXPECT_EQ(d.type, D3DPT_TRIANGLELIST);
    }
    // Each draw follows an unlock, and a full batch's buffer is locked again with discard.
    const auto seq = f.device.CallsNamed({"VertexBuffer::Lock", "VertexBuffer::Unlock", "DrawPrimitive"});
    std::vector<std::string> names;
    for (const Call& call : seq) names.push_back(call.name);
    std::vector<std::string> want = {"VertexBuffer::Lock"};
    // A batch is flushed as soon as it is full, not when the next letter arrives. With 50
    // characters the buffer is therefore locked a second time, then unlocked with nothing to draw.
    for (size_t i = 0; i < c.visible / 50; ++i) {
      want.insert(want.end(), {"VertexBuffer::Unlock", "DrawPrimitive", "VertexBuffer::Lock"});
    }
    want.push_back("VertexBuffer::Unlock");
    if (c.visible % 50) want.push_back("DrawPrimitive");
    EXPECT_EQ(names, want) << c.visible << " visible characters";
  }
}

TEST(FontDraw, EmptyAndSpaceOnlyStringsDrawNothingButRestoreTheState) {
  for (const char* text : {"", "    "}) {
    ReadyFont f;
    EXPECT_EQ(f.font.DrawString(0, 0, 0xFFFFFFFF, text, 0), S_OK);
    EXPECT_TRUE(f.device.draws.empty()) << '"' << text << '"';
    EXPECT_EQ(f.device.CallsNamed({"VertexBuffer::Lock"}).size(), 1u);
    EXPECT_EQ(f.device.CallsNamed({"VertexBuffer::Unlock"}).size(), 1u);
    // Calling back() on an empty vector is undefined, so the test has to stop here if no call was
    // logged.
    ASSERT_FALSE(f.device.calls.empty());
    EXPECT_EQ(f.device.calls.back(), (Call{"StateBlock::Apply", 1, 0, 0, 0, 0, 0, f.font.m_pPriorState}));
  }
}

TEST(FontDraw, PenAdvancesByTheCellWidthAndSkipsUnprintableCodesInPlace) {
  ReadyFont f;
  ASSERT_EQ(f.font.DrawString(5.0f, 7.0f, 0xFFFFFFFF, "A B", 0), S_OK);
  const auto spaced = f.QuadCorners();
  ASSERT_EQ(spaced.size(), 2u);
  const float m = static_cast<float>(f.font.m_dwGlyphPad);
  EXPECT_FLOAT_EQ(spaced[0].first, 5.0f - m);
  EXPECT_FLOAT_EQ(spaced[0].second, 7.0f);
  // The space draws no quad but still moves the pen, so B starts after the advances of both A and
  // the space.
  EXPECT_FLOAT_EQ(spaced[1].first, 5.0f - m + f.Advance('A') + f.Advance(' '));
  // With s = 1 the advance is the GDI cell width of the character.
  EXPECT_FLOAT_EQ(f.Advance('A'), 12.0f);

  ReadyFont plain, skipped;
  plain.font.DrawString(5.0f, 7.0f, 0xFFFFFFFF, "AB", 0);
  // The literal is split because B is a hex digit and would otherwise be read as part of \xff.
  // Where char is signed, \x80 and \xff are negative, so the codes must be filtered before a glyph
  // index is formed from them.
  skipped.font.DrawString(5.0f, 7.0f, 0xFFFFFFFF, "A\t\x01\x7f\x80\xff" "B\r", 0);
  EXPECT_EQ(skipped.QuadCorners(), plain.QuadCorners());
}

TEST(FontDraw, NewlineReturnsToTheLineStartOneLineLower) {
  ReadyFont f;
  // With a line height of 19 the tops are A at 40, B at 59 and C at 97; the empty line between B
  // and C counts as a full line.
  ASSERT_EQ(f.font.DrawString(30.0f, 40.0f, 0xFFFFFFFF, "A\nB\n\nC", 0), S_OK);
  const auto corners = f.QuadCorners();
  ASSERT_EQ(corners.size(), 3u);
  const float L = f.LineHeight();
  EXPECT_FLOAT_EQ(L, 19.0f);
  for (const auto& corner : corners) EXPECT_FLOAT_EQ(corner.first, corners[0].first);
  EXPECT_FLOAT_EQ(corners[1].second, 40.0f + L);
  EXPECT_FLOAT_EQ(corners[2].second, 40.0f + 3 * L);
}

TEST(FontDraw, CentringUsesTheViewportTheFirstLineAndOneLineHeight) {
  ReadyFont f;
  f.device.viewport = {0, 0, 500, 375, 0.0f, 1.0f};
  // Centring in x replaces the 123 that was passed in and keeps the 7. The width is that of "AB"
  // alone, so the longer second line is not centred itself but starts at the same x.
  ASSERT_EQ(f.font.DrawString(123.0f, 7.0f, 0xFFFFFFFF, "AB\nCDEF", TFD_CENTER_X), S_OK);
  EXPECT_EQ(f.device.CallsNamed({"GetViewport"}).size(), 1u);
  auto corners = f.QuadCorners();
  ASSERT_EQ(corners.size(), 6u);
  const float m = static_cast<float>(f.font.m_dwGlyphPad);
  const float startX = (500.0f - (f.Advance('A') + f.Advance('B'))) / 2.0f;
  EXPECT_FLOAT_EQ(corners[0].first + m, startX);
  EXPECT_FLOAT_EQ(corners[0].second, 7.0f);
  EXPECT_FLOAT_EQ(corners[2].first, corners[0].first);  // C starts where A did

  ReadyFont g;
  g.device.viewport = {0, 0, 500, 375, 0.0f, 1.0f};
  // One line height is used although there are three lines: (375 - 19) / 2 puts the top of A at
  // 178, and B and C follow below it.
  ASSERT_EQ(g.font.DrawString(9.0f, 123.0f, 0xFFFFFFFF, "A\nB\nC", TFD_CENTER_Y), S_OK);
  corners = g.QuadCorners();
  ASSERT_EQ(corners.size(), 3u);
  EXPECT_FLOAT_EQ(corners[0].second, (375.0f - g.LineHeight()) / 2.0f);
  EXPECT_FLOAT_EQ(corners[0].first, 9.0f - static_cast<float>(g.font.m_dwGlyphPad));

  // Centring skips unprintable codes and counts spaces.
  ReadyFont h;
  h.device.viewport = {0, 0, 500, 375, 0.0f, 1.0f};
  // The tab adds nothing to the measured width, just as it moves no pen while drawing. The space
  // is measured although it makes no quad, which is why there are three corners but four advances.
  ASSERT_EQ(h.font.DrawString(0, 0, 0xFFFFFFFF, "A\tB C", TFD_CENTER_X | TFD_CENTER_Y), S_OK);
  corners = h.QuadCorners();
  ASSERT_EQ(corners.size(), 3u);
  const float sum = h.Advance('A') + h.Advance('B') + h.Advance(' ') + h.Advance('C');
  EXPECT_FLOAT_EQ(corners[0].first + static_cast<float>(h.font.m_dwGlyphPad), (500.0f - sum) / 2.0f);
}

TEST(FontDraw, ShrunkAtlasScalesQuadsButNotTheLineHeight) {
  ReadyFont f(61, 0, 1024);
  ASSERT_EQ(f.font.m_fAtlasScale, 0.5f);
  ASSERT_EQ(f.font.DrawString(0, 0, 0xFFFFFFFF, "W\nW", 0), S_OK);
  ASSERT_EQ(f.device.draws.size(), 1u);
  const auto& v = f.device.draws[0].vertices;
  const FLOAT* box = f.font.m_GlyphBox['W' - 32];
  // Vertex 1 is the top-left corner, 2 the bottom-right and 0 the bottom-left, so these
  // differences are the quad's width and height. A box of 40 texels gives 80 pixels at scale 0.5.
  EXPECT_FLOAT_EQ(v[2].x - v[1].x, (box[2] - box[0]) * 1024.0f / 0.5f);
  EXPECT_FLOAT_EQ(v[0].y - v[1].y, (box[3] - box[1]) * 1024.0f / 0.5f);
  // Vertex 7 is the top-left corner of the second W. The step between lines stays in atlas texels,
  // so a 40 texel box moves the next line down 40 pixels although its quads are 80 high.
  EXPECT_FLOAT_EQ(v[7].y - v[1].y, (f.font.m_GlyphBox[0][3] - f.font.m_GlyphBox[0][1]) * 1024.0f);
}

TEST(FontDraw, FailedBufferLockDrawsNothingAndStillRestoresTheState) {
  ReadyFont f;
  f.device.bufferLockResult = D3DERR_INVALIDCALL;
  // With working locks 120 letters would give two full batches and a rest of 20. A failed lock
  // leaves no memory to write to, yet the call still reports S_OK.
  EXPECT_EQ(f.font.DrawString(0, 0, 0xFFFFFFFF, std::string(120, 'x').c_str(), 0), S_OK);
  EXPECT_TRUE(f.device.draws.empty());
  EXPECT_EQ(f.device.calls.back(), (Call{"StateBlock::Apply", 1, 0, 0, 0, 0, 0, f.font.m_pPriorState}));
}

TEST(FontDraw, ReleaseFreesBufferThenBothBlocksOnceAndIsSafeToRepeat) {
  ReadyFont f;
  // The pointers are copied first because the release sets the font's members to null, and the
  // expected calls need the old values.
  const void* vb = f.font.m_pQuadBuffer;
  const void* prior = f.font.m_pPriorState;
  const void* text = f.font.m_pTextState;
  EXPECT_EQ(f.font.ReleaseVolatileObjects(), S_OK);
  // There is no texture release in this list: the atlas belongs to DestroyDeviceObjects.
  const std::vector<Call> expected = {{"VertexBuffer::Release", 0, 0, 0, 0, 0, 0, vb},
                                      {"StateBlock::Release", 1, 0, 0, 0, 0, 0, prior},
                                      {"StateBlock::Release", 2, 0, 0, 0, 0, 0, text}};
  EXPECT_EQ(f.device.calls, expected) << textfake::Describe(f.device.calls);
  EXPECT_EQ(f.font.m_pQuadBuffer, nullptr);
  EXPECT_EQ(f.font.m_pPriorState, nullptr);
  EXPECT_EQ(f.font.m_pTextState, nullptr);
  f.device.ClearLog();
  EXPECT_EQ(f.font.ReleaseVolatileObjects(), S_OK);
  EXPECT_TRUE(f.device.calls.empty());
  // The fake device keeps its buffers and blocks after their last release and after ClearLog, so
  // their counts can still be read here.
  EXPECT_EQ(f.device.buffers[0]->refCount, 0u);
  EXPECT_EQ(f.device.blocks[0]->refCount, 0u);
  EXPECT_EQ(f.device.blocks[1]->refCount, 0u);
  // The atlas survives a reset: restore again and draw.
  ASSERT_EQ(f.font.RestoreVolatileObjects(), S_OK);
  EXPECT_EQ(f.font.DrawString(0, 0, 0xFFFFFFFF, "ok", 0), S_OK);
  EXPECT_EQ(f.device.draws.size(), 1u);
}

TEST(FontDraw, NullTextIsRefusedWithoutADeviceCall) {
  ReadyFont f;
  // A null string on a ready font gives E_INVALIDARG, which tells it apart from the E_FAIL of a
  // font without its objects.
  EXPECT_EQ(f.font.DrawString(0, 0, 0xFFFFFFFF, nullptr, 0), E_INVALIDARG);
  EXPECT_TRUE(f.device.calls.empty());
}

}  // namespace
