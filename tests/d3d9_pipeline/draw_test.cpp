// Pixel tests of the draw path on a headless llvmpipe device: Direct3D's
// rasterisation conventions, render states, textures and the draw calls.
#include "draw_test_device.h"

#include <prism_testing/draw_counters.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace d3d9_pipeline_tests {
namespace {

// D3DCOLOR packs alpha, red, green and blue from the top byte down. All five colours here have
// alpha 0xFF, so an exact comparison of a read-back pixel with one of them checks its alpha as
// well.
constexpr D3DCOLOR kBlack = 0xFF000000;
constexpr D3DCOLOR kRed = 0xFFFF0000;
constexpr D3DCOLOR kGreen = 0xFF00FF00;
constexpr D3DCOLOR kBlue = 0xFF0000FF;
constexpr D3DCOLOR kWhite = 0xFFFFFFFF;

// Shift 0 gives blue, 8 green, 16 red and 24 alpha. The result is a signed int so that Near can
// subtract two channels and get a negative difference instead of a huge unsigned one.
int Channel(uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }

// Each channel within tolerance of the expected one.
::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tolerance = 1) {
  // The limit is inclusive: 0x80 against 0x7F passes with the default tolerance of 1, and 0x80
  // against 0x7E fails. The first channel out of range ends the check, and the message then shows
  // the whole pixel.
  for (int shift : {0, 8, 16, 24})
    if (std::abs(Channel(actual, shift) - Channel(expected, shift)) > tolerance)
      return ::testing::AssertionFailure() << std::hex << "got 0x" << actual << ", expected 0x" << expected;
  return ::testing::AssertionSuccess();
}

using Rasterisation = DrawTest;

// A 6 x 6 square around any centre covers exactly 36 pixels: pixel centres
// lie on integer coordinates and edges follow the top-left rule.
TEST_F(Rasterisation, SixBySixFanCoversExactly36Pixels) {
  UseVertexColor();
  // The centres put the edges on pixel centres, halfway between them and at uneven fractions. For
  // x = 20 the edges are 17 and 23, covering 17 to 22; for 20.5 they cover 18 to 23; for 33.25
  // they are 30.25 and 36.25, covering 31 to 36. The last square touches the target's top-left
  // corner.
  const float centres[][2] = {{20.0f, 30.0f}, {20.5f, 30.5f}, {33.25f, 12.75f}, {3.0f, 3.0f}};
  for (const auto& c : centres) {
    const float sx = c[0], sy = c[1];
    // A new frame for each centre keeps the previous square out of the count of 36.
    Begin();
    DrawRect(sx - 3, sy - 3, sx + 3, sy + 3, kGreen);
    const auto pixels = End();
    EXPECT_EQ(CountPixels(pixels, kGreen), 36) << "centre " << sx << "," << sy;
    // Covered: the pixels whose centres x satisfy sx - 3 <= x < sx + 3.
    const int left = static_cast<int>(std::ceil(sx - 3)), top = static_cast<int>(std::ceil(sy - 3));
    // The count alone would accept a square shifted by a pixel, so the corners are pinned too. For
    // x = 20, left is 17, column 22 is the last green one and 23 must still be black.
    EXPECT_EQ(At(pixels, left, top), kGreen) << "centre " << sx << "," << sy;
    EXPECT_EQ(At(pixels, left + 5, top + 5), kGreen) << "centre " << sx << "," << sy;
    EXPECT_EQ(At(pixels, left + 6, top + 5), kBlack) << "centre " << sx << "," << sy;
    EXPECT_EQ(At(pixels, left + 5, top + 6), kBlack) << "centre " << sx << "," << sy;
  }
}

// Additive blending makes the number of draws visible in the colour. A pixel drawn once holds 0x40
// per channel, one drawn twice 0x80, and one missed between two shapes stays black and lowers the
// count. Alpha saturates at 0xFF either way.
TEST_F(Rasterisation, SharedEdgesAreDrawnExactlyOnce) {
  UseVertexColor();
  m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  Begin();
  // Four squares meeting at (20.5, 20.5), and a triangle pair sharing a diagonal.
  const D3DCOLOR c = 0xFF404040;
  // Each square covers 10 x 10 pixels, for instance columns 11 to 20 and then 21 to 30, so the
  // four together give the first 400.
  DrawRect(10.5f, 10.5f, 20.5f, 20.5f, c);
  DrawRect(20.5f, 10.5f, 30.5f, 20.5f, c);
  DrawRect(10.5f, 20.5f, 20.5f, 30.5f, c);
  DrawRect(20.5f, 20.5f, 30.5f, 30.5f, c);
  // These corners are integers, so the shared diagonal x + y = 100 runs exactly through the pixel
  // centres with x from 41 to 59. Only the fill rule decides which triangle owns each of them,
  // which is what makes this pair a strict test. Together they cover 20 x 20 pixels, the second
  // 400.
  const ColorVertex pair[6] = {{40, 40, 0.5f, 1, c}, {60, 40, 0.5f, 1, c}, {40, 60, 0.5f, 1, c},
                               {60, 40, 0.5f, 1, c}, {60, 60, 0.5f, 1, c}, {40, 60, 0.5f, 1, c}};
  ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, pair, sizeof(ColorVertex)), D3D_OK);
  const auto pixels = End();
  EXPECT_EQ(CountPixels(pixels, 0xFF404040), 400 + 400);
  EXPECT_EQ(CountPixels(pixels, 0xFF808080), 0) << "a pixel was drawn twice";
}

// The two bars differ in colour and in width, so an image read back upside down can't pass: pixel
// (30, 0) would then show row 63, where the blue bar ends at column 7, and be black.
TEST_F(Rasterisation, RowZeroIsTheTopRow) {
  UseVertexColor();
  Begin();
  DrawRect(0, 0, 64, 4, kRed);
  DrawRect(0, 60, 8, 64, kBlue);
  const auto pixels = End();
  EXPECT_EQ(At(pixels, 30, 0), kRed);
  EXPECT_EQ(At(pixels, 30, 3), kRed);
  EXPECT_EQ(At(pixels, 30, 4), kBlack);
  EXPECT_EQ(At(pixels, 0, 63), kBlue);
  EXPECT_EQ(At(pixels, 8, 63), kBlack);
}

// Both triangles go into one frame in separate areas, so each cull mode is checked for what it
// removes and for what it must keep. The D3DCULL values name the winding that is removed, not the
// one that stays.
TEST_F(Rasterisation, CullModesCullByScreenWinding) {
  UseVertexColor();
  // Clockwise on screen (x right, y down) and counter-clockwise.
  const ColorVertex clockwise[3] = {{4, 4, 0.5f, 1, kRed}, {28, 4, 0.5f, 1, kRed}, {4, 28, 0.5f, 1, kRed}};
  // The second and third corners are in the opposite order to the red triangle's: down the left
  // side first, then to the right. That turns the winding around on screen, where y grows
  // downwards.
  const ColorVertex counter[3] = {{36, 4, 0.5f, 1, kGreen}, {36, 28, 0.5f, 1, kGreen}, {60, 4, 0.5f, 1, kGreen}};
  struct Case {
    DWORD cull;
    bool clockwiseShown, counterShown;
  };
  const Case cases[] = {{D3DCULL_CCW, true, false}, {D3DCULL_CW, false, true}, {D3DCULL_NONE, true, true}};
  for (const Case& c : cases) {
    m_device->SetRenderState(D3DRS_CULLMODE, c.cull);
    Begin();
    m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, clockwise, sizeof(ColorVertex));
    m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, counter, sizeof(ColorVertex));
    const auto pixels = End();
    // Comparing two bools covers both outcomes in one line: a triangle that should be culled fails
    // the test if it shows, and one that should show fails if it is missing.
    EXPECT_EQ(At(pixels, 8, 8) == kRed, c.clockwiseShown) << "cull mode " << c.cull;
    EXPECT_EQ(At(pixels, 40, 8) == kGreen, c.counterShown) << "cull mode " << c.cull;
  }
}

// The second square is always the farther one in the first loop, so the colour left at (20, 20)
// tells whether the comparison passed. The incoming depth is on the left of the comparison and the
// stored depth on the right.
TEST_F(Rasterisation, DepthTestAndWrite) {
  UseVertexColor();
  struct Case {
    DWORD func;
    D3DCOLOR expected;  // red written at depth 0.3, then green tested at 0.6
  };
  // With 0.6 incoming and 0.3 stored, LESSEQUAL asks whether 0.6 <= 0.3, fails and leaves red;
  // GREATER and NOTEQUAL pass and give green. EQUAL fails because the two depths differ.
  const Case cases[] = {{D3DCMP_LESSEQUAL, kRed}, {D3DCMP_GREATER, kGreen}, {D3DCMP_ALWAYS, kGreen},
                        {D3DCMP_NEVER, kRed},     {D3DCMP_EQUAL, kRed},     {D3DCMP_NOTEQUAL, kGreen}};
  for (const Case& c : cases) {
    // The previous round leaves its own function set. Without this reset the red square would be
    // tested with it, and after the NEVER round it would not be drawn at all.
    m_device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    Begin();
    DrawRect(10, 10, 30, 30, kRed, 0.3f);
    m_device->SetRenderState(D3DRS_ZFUNC, c.func);
    DrawRect(10, 10, 30, 30, kGreen, 0.6f);
    EXPECT_EQ(At(End(), 20, 20), c.expected) << "func " << c.func;
  }
  // Without depth writes the near square leaves the far one visible.
  m_device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  // With writes off, red at 0.3 leaves no depth behind, so green at 0.6 is not compared with it
  // and passes LESSEQUAL even though it lies farther away.
  m_device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  Begin();
  DrawRect(10, 10, 30, 30, kRed, 0.3f);
  DrawRect(10, 10, 30, 30, kGreen, 0.6f);
  EXPECT_EQ(At(End(), 20, 20), kGreen);
  // With the Z test off, the last drawn wins.
  m_device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  // ZFUNC is still LESSEQUAL and depth writes are on again, so red at 0.6 would lose to green at
  // 0.3 if the test still ran.
  m_device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  Begin();
  DrawRect(10, 10, 30, 30, kGreen, 0.3f);
  DrawRect(10, 10, 30, 30, kRed, 0.6f);
  EXPECT_EQ(At(End(), 20, 20), kRed);
}

// Transformed vertices: row-vector matrices, y up in clip space is the top
// of the image, and clip-space depth 0..1 is the depth buffer's 0..1.
TEST_F(Rasterisation, TransformedVerticesFollowDirect3DConventions) {
  // Vertices that go through the transform stage are also subject to lighting, which would replace
  // their own colour with a lit one. Stage 0 then passes the diffuse colour through unchanged.
  m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
  m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  m_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  // World: translate x by 20 (row 4). Projection: x 0..64 -> -1..1, y 0..64 -> 1..-1.
  D3DMATRIX world = {}, projection = {};
  world._11 = world._22 = world._33 = world._44 = 1.0f;
  // With row vectors, position times matrix, the fourth row is added to the result, so x gains 20.
  // Read as a column-vector matrix, the same element would feed into w instead and the square
  // would not just move.
  world._41 = 20.0f;
  // The world step comes first, then this one: x = 0 becomes 20, then 20 * 2/64 - 1 = -0.375,
  // which the 64-pixel viewport maps back to column 20. For y the scale is negative, so y = 0
  // becomes 1, the top of the image.
  projection._11 = 2.0f / 64.0f;
  projection._22 = -2.0f / 64.0f;
  projection._33 = 1.0f;
  projection._41 = -1.0f;
  projection._42 = 1.0f;
  projection._44 = 1.0f;
  m_device->SetTransform(D3DTS_WORLD, &world);
  m_device->SetTransform(D3DTS_PROJECTION, &projection);
  // The layout must match D3DFVF_XYZ | D3DFVF_DIFFUSE: three floats and then the packed colour.
  // There is no fourth position component, unlike in the pre-transformed ColorVertex.
  struct Vertex {
    float x, y, z;
    D3DCOLOR color;
  };
  // z 0.25: in front of a pre-transformed square at depth 0.3 only if clip
  // depth 0..1 maps to depth 0..1 (GL's default would give 0.625).
  const Vertex quad[4] = {{0, 0, 0.25f, kGreen}, {10, 0, 0.25f, kGreen}, {10, 10, 0.25f, kGreen}, {0, 10, 0.25f, kGreen}};
  Begin();
  // The red background is drawn with pre-transformed vertices, which ignore both matrices. The
  // vertex format has to be switched afterwards, before the green quad is drawn from Vertex data.
  UseVertexColor();
  DrawRect(0, 0, 64, 64, kRed, 0.3f);
  m_device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
  // Culling is off so that a result of no green points to the transform or the depth and not to
  // the winding the matrices produce.
  m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(Vertex)), D3D_OK);
  const auto pixels = End();
  // The square runs from 20 to 30 across and 0 to 10 down, so columns 20 to 29 and rows 0 to 9 are
  // green. Columns 19 and row 10 just outside must keep the red background.
  EXPECT_EQ(CountPixels(pixels, kGreen), 100);
  EXPECT_EQ(At(pixels, 20, 0), kGreen);
  EXPECT_EQ(At(pixels, 29, 9), kGreen);
  EXPECT_EQ(At(pixels, 19, 0), kRed);
  EXPECT_EQ(At(pixels, 20, 10), kRed);
}

TEST_F(Rasterisation, ViewportAndScissorLimitDrawing) {
  UseVertexColor();
  Begin();  // before the scissor test: Clear honours it too
  m_device->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
  // RECT holds left, top, right and bottom, with the last two exclusive: columns 10 to 19 and rows
  // 5 to 14, which makes 100 pixels.
  const RECT scissor = {10, 5, 20, 15};
  ASSERT_EQ(m_device->SetScissorRect(&scissor), D3D_OK);
  DrawRect(0, 0, 64, 64, kGreen);
  auto pixels = End();
  EXPECT_EQ(CountPixels(pixels, kGreen), 100);
  EXPECT_EQ(At(pixels, 10, 5), kGreen);
  EXPECT_EQ(At(pixels, 19, 14), kGreen);
  EXPECT_EQ(At(pixels, 20, 14), kBlack);

  // Clear first: Clear itself is limited to the viewport.
  m_device->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
  Begin();
  // Unlike the RECT above, the third and fourth values are a width and a height, so this is
  // columns 32 to 63 and rows 0 to 15.
  const D3DVIEWPORT9 viewport = {32, 0, 32, 16, 0.0f, 1.0f};
  ASSERT_EQ(m_device->SetViewport(&viewport), D3D_OK);
  // Pre-transformed vertices are already in target coordinates. The viewport doesn't move or scale
  // them, it only cuts them off, so the full-target square leaves exactly 32 x 16 green pixels
  // starting at column 32.
  DrawRect(0, 0, 64, 64, kGreen);
  pixels = End();
  EXPECT_EQ(CountPixels(pixels, kGreen), 32 * 16);
  EXPECT_EQ(At(pixels, 32, 0), kGreen);
  EXPECT_EQ(At(pixels, 31, 0), kBlack);
  EXPECT_EQ(At(pixels, 40, 16), kBlack);
}

using Blending = DrawTest;

TEST_F(Blending, SourceAlphaOverInverseSourceAlpha) {
  UseVertexColor();
  m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  Begin(kBlue);
  DrawRect(0, 0, 32, 32, 0x80FF0000);  // red at alpha 128/255
  // With source alpha 0 the source is multiplied by 0 and the destination by 1, so blue must come
  // through exactly and is compared without a tolerance.
  DrawRect(32, 0, 64, 32, 0x00FF0000);  // transparent
  const auto pixels = End();
  // red 255 * 128/255 = 128, blue 255 * 127/255 = 127; alpha 128 * 128/255 + 127.
  EXPECT_TRUE(Near(At(pixels, 10, 10), 0xBF80007F));
  EXPECT_EQ(At(pixels, 40, 10), kBlue);
  EXPECT_EQ(At(pixels, 10, 40), kBlue);
}

TEST_F(Blending, AlphaTestGreaterEqualEightDiscards) {
  UseVertexColor();
  m_device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  m_device->SetRenderState(D3DRS_ALPHAREF, 0x08);
  m_device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  // The values sit on both sides of the reference 8, and 8 itself must pass because the comparison
  // includes equality. 0 and 255 cover the ends of the range.
  const struct {
    DWORD alpha;
    bool drawn;
  } cases[] = {{0, false}, {7, false}, {8, true}, {9, true}, {255, true}};
  Begin();
  // Each alpha gets its own square 10 pixels wide. Blending isn't enabled, so a square that passes
  // is stored as white with its own alpha, such as 0x08FFFFFF. That is why the check below asks
  // for anything but black instead of for white.
  for (int i = 0; i < 5; ++i) DrawRect(i * 10.0f, 0, i * 10.0f + 10, 10, (cases[i].alpha << 24) | 0x00FFFFFF);
  const auto pixels = End();
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(At(pixels, i * 10 + 5, 5) != kBlack, cases[i].drawn) << "alpha " << cases[i].alpha;
}

TEST_F(Blending, ColorWriteMaskAndStencil) {
  UseVertexColor();
  // The mask is set before Begin clears to blue on purpose: the clear must still write all
  // channels.
  m_device->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED);
  Begin(kBlue);
  DrawRect(0, 0, 64, 64, kWhite);
  // Red comes from the white square; green, blue and alpha stay as the clear left them: 0x00, 0xFF
  // and 0xFF. A clear that obeyed the red-only mask would not have left the blue here.
  EXPECT_EQ(At(End(), 5, 5), 0xFFFF00FF);
  m_device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);

  // Mark a square in the stencil buffer, then draw only where it is marked.
  m_device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
  m_device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
  m_device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
  // REPLACE stores this reference value in the stencil buffer, and the later EQUAL test compares
  // against the same value, so it must not change between the two draws.
  m_device->SetRenderState(D3DRS_STENCILREF, 1);
  // No colour channel is written, so the marking square leaves only its stencil values. Any white
  // from it would otherwise be visible where the second draw fails.
  m_device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
  Begin();
  DrawRect(8, 8, 16, 16, kWhite);
  m_device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
  // Only pixels whose stencil value is 1 pass now. KEEP leaves the marks alone while they are
  // read. Both squares use the same default depth, so the stencil decides the outcome, and 8 x 8
  // marked pixels give 64 green ones.
  m_device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
  m_device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
  DrawRect(0, 0, 64, 64, kGreen);
  const auto pixels = End();
  EXPECT_EQ(CountPixels(pixels, kGreen), 64);
  EXPECT_EQ(At(pixels, 8, 8), kGreen);
  EXPECT_EQ(At(pixels, 16, 16), kBlack);
}

// Clear sets GL's write masks and scissor for itself. A draw after it must
// have the device's again, though none of the device's states changed.
TEST_F(Blending, DrawsAfterAClearKeepTheWriteMaskAndTheScissor) {
  UseVertexColor();
  m_device->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED);
  Begin(kBlue);
  // This draw puts the red-only mask into effect in GL before the clear replaces it. Without it
  // the next draw might set the mask for the first time anyway and prove nothing.
  DrawRect(0, 0, 64, 64, kWhite);
  ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0), D3D_OK);
  // If the clear's full write mask were still in force, this white square would give 0xFFFFFFFF.
  // With the device's mask restored it changes only red, so blue becomes 0xFFFF00FF.
  DrawRect(0, 0, 64, 64, kWhite);
  EXPECT_EQ(At(End(), 5, 5), 0xFFFF00FF);
  m_device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);

  // The clear of one corner scissors GL to it; the draws then follow the
  // device's scissor setting, on and off.
  const RECT scissor = {0, 0, 8, 8};
  m_device->SetScissorRect(&scissor);
  // The cleared corner is smaller than the device's scissor, which gives each outcome its own
  // count: 16 green pixels if the clear's rectangle sticks, 64 with the device's scissor and 4096
  // with none.
  const D3DRECT corner = {0, 0, 4, 4};
  for (BOOL scissorOn : {TRUE, FALSE}) {
    m_device->SetRenderState(D3DRS_SCISSORTESTENABLE, scissorOn);
    // In the first round the scissor is on, so this clears only the 8 x 8 corner. Older colours
    // remain outside it, but none is green, so the count is not affected.
    Begin();
    DrawRect(0, 0, 64, 64, kRed);
    ASSERT_EQ(m_device->Clear(1, &corner, D3DCLEAR_TARGET, kBlack, 1.0f, 0), D3D_OK);
    DrawRect(0, 0, 64, 64, kGreen);
    EXPECT_EQ(CountPixels(End(), kGreen), scissorOn ? 64 : 64 * 64) << "scissor " << scissorOn;
  }
  m_device->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
}

using Texturing = DrawTest;

// A quad mapping a 2 x 2 texture onto 32 x 32 pixels, texel edges on pixel edges.
void DrawTexturedQuad(IDirect3DDevice9* device, D3DCOLOR diffuse = kWhite) {
  // Pixel centres are on integers, so starting at -0.5 puts texel edges between pixels. Pixel x
  // then reads u = (x + 0.5) / 32: pixel 15 gets 0.484 and pixel 16 gets 0.516, on either side of
  // the texel border at 0.5.
  const float a = -0.5f, b = 31.5f;
  const TexturedVertex quad[4] = {{a, a, 0.5f, 1, diffuse, 0, 0},
                                  {b, a, 0.5f, 1, diffuse, 1, 0},
                                  {b, b, 0.5f, 1, diffuse, 1, 1},
                                  {a, b, 0.5f, 1, diffuse, 0, 1}};
  // Only the vertex format is set here. The texture, the stage operations and the sampler states
  // must be in place before the call.
  device->SetFVF(kTexturedFVF);
  EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(TexturedVertex)), D3D_OK);
}

TEST_F(Texturing, PointAndLinearFilters) {
  const uint32_t checker[4] = {kBlack, kWhite, kWhite, kBlack};
  IDirect3DTexture9* texture = MakeTexture(2, 2, D3DFMT_A8R8G8B8, checker);
  ASSERT_NE(texture, nullptr);
  m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
  m_device->SetTexture(0, texture);
  m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  m_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  m_device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  m_device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);

  // No filter has been set yet, so this pass runs with Direct3D's default, point filtering.
  Begin();
  DrawTexturedQuad(m_device);
  auto pixels = End();
  EXPECT_EQ(At(pixels, 8, 8), kBlack);
  EXPECT_EQ(At(pixels, 24, 8), kWhite);
  EXPECT_EQ(At(pixels, 8, 24), kWhite);
  EXPECT_EQ(At(pixels, 24, 24), kBlack);
  // The area outside the quad is black from the clear and counts too, so the sum is the whole
  // target. A single blended grey pixel would make it fall short.
  EXPECT_EQ(CountPixels(pixels, kBlack) + CountPixels(pixels, kWhite), 64 * 64) << "point sampling blended texels";

  m_device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  m_device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  Begin();
  DrawTexturedQuad(m_device);
  pixels = End();
  // Texel centres keep their texel's value; between them the filter blends.
  EXPECT_TRUE(Near(At(pixels, 8, 8), kBlack, 24));
  // Pixel 15 reads u = 15.5/32, which puts 0.469 of the weight on the right-hand texel and gives
  // about 120 of 255. The wide bounds leave room for the filter's precision. Pixel (8, 8) lies
  // 1/32 of a texel past the texel centre on both axes and gets about 15, hence the tolerance of
  // 24 above.
  const int middle = Channel(At(pixels, 15, 8), 0);
  EXPECT_GT(middle, 90);
  EXPECT_LT(middle, 165);
  // The device holds its own reference to a bound texture, so it is unbound before the test gives
  // up its reference. The other texture tests end the same way.
  m_device->SetTexture(0, nullptr);
  texture->Release();
}

TEST_F(Texturing, A4R4G4B4TexelsAreShown) {
  // The four hex digits are alpha, red, green and blue. Each is widened by repeating it, so F
  // becomes 0xFF and 0xFF00 reads as opaque red. The last texel has a partial alpha to show that
  // this channel is widened too.
  const uint16_t texels[4] = {0xFF00, 0xF0F0, 0xF00F, 0x8FFF};
  IDirect3DTexture9* texture = MakeTexture(2, 2, D3DFMT_A4R4G4B4, texels);
  ASSERT_NE(texture, nullptr);
  m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
  m_device->SetTexture(0, texture);
  m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  m_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  // Alpha is taken from the texture as well, so the last texel's partial alpha reaches the target.
  // Blending is off, so it is stored and not applied.
  m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  m_device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  Begin();
  DrawTexturedQuad(m_device);
  const auto pixels = End();
  EXPECT_EQ(At(pixels, 8, 8), kRed);
  EXPECT_EQ(At(pixels, 24, 8), kGreen);
  EXPECT_EQ(At(pixels, 8, 24), kBlue);
  EXPECT_EQ(At(pixels, 24, 24), 0x88FFFFFF);  // 4-bit alpha 8 widened to 0x88
  m_device->SetTexture(0, nullptr);
  texture->Release();
}

TEST_F(Texturing, ModulateOfTextureAndDiffuse) {
  const uint32_t texels[4] = {0xFF808080, 0xFFFFFFFF, 0xFF4080C0, 0x80FFFFFF};
  IDirect3DTexture9* texture = MakeTexture(2, 2, D3DFMT_A8R8G8B8, texels);
  ASSERT_NE(texture, nullptr);
  m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
  m_device->SetTexture(0, texture);
  // The text drawer's stage 0: colour and alpha MODULATE of texture and diffuse.
  m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  m_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  m_device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  m_device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  m_device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  Begin();
  // The diffuse colour has a different factor in each colour channel, 0, 1 and about 0.5, so
  // swapped channels would show up in the products.
  DrawTexturedQuad(m_device, 0xFF00FF80);
  const auto pixels = End();
  // Blue here is 128 * 128 / 255 = 64.25, stored as 0x40, and in the third texel 192 * 128 / 255 =
  // 96.4, stored as 0x60. Near absorbs the different ways of rounding such products.
  EXPECT_TRUE(Near(At(pixels, 8, 8), 0xFF008040));    // grey x (0, 1, 0.5)
  EXPECT_TRUE(Near(At(pixels, 24, 8), 0xFF00FF80));   // white x diffuse
  EXPECT_TRUE(Near(At(pixels, 8, 24), 0xFF008060));   // (0.25, 0.5, 0.75) x (0, 1, 0.5)
  EXPECT_TRUE(Near(At(pixels, 24, 24), 0x8000FF80));  // alpha 0.5 x 1
  m_device->SetTexture(0, nullptr);
  texture->Release();
}

TEST_F(Texturing, AddressModesAndBorderColour) {
  const uint32_t texels[4] = {kRed, kGreen, kBlue, kWhite};
  IDirect3DTexture9* texture = MakeTexture(2, 2, D3DFMT_A8R8G8B8, texels);
  ASSERT_NE(texture, nullptr);
  m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
  m_device->SetTexture(0, texture);
  m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  m_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  m_device->SetFVF(kTexturedFVF);
  // One quad over 16 x 16 pixels reading u, v from 0 to 2: the right and
  // bottom halves read outside the texture.
  const float a = -0.5f, b = 15.5f;
  // Two repeats over 16 pixels give u = (x + 0.5) / 8, so pixel 2 reads 0.3125 and pixel 10 reads
  // 1.3125. Row 2 stays in the top texel row, which is red on the left and green on the right.
  const TexturedVertex quad[4] = {{a, a, 0.5f, 1, kWhite, 0, 0}, {b, a, 0.5f, 1, kWhite, 2, 0},
                                  {b, b, 0.5f, 1, kWhite, 2, 2}, {a, b, 0.5f, 1, kWhite, 0, 2}};
  struct Case {
    DWORD mode;
    D3DCOLOR outside;  // pixel (10, 2): u 1.31, v 0.16
  };
  // From u = 1.3125, WRAP keeps the fraction 0.3125 and reads red. CLAMP stops at the right edge
  // and reads green. MIRROR turns back to 2 - 1.3125 = 0.6875, also green. BORDER returns the
  // colour set below, whatever the texture holds.
  const Case cases[] = {{D3DTADDRESS_WRAP, kRed},
                        {D3DTADDRESS_CLAMP, kGreen},
                        {D3DTADDRESS_MIRROR, kGreen},
                        {D3DTADDRESS_BORDER, 0xFF123456}};
  m_device->SetSamplerState(0, D3DSAMP_BORDERCOLOR, 0xFF123456);
  for (const Case& c : cases) {
    m_device->SetSamplerState(0, D3DSAMP_ADDRESSU, c.mode);
    Begin();
    ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(TexturedVertex)), D3D_OK);
    const auto pixels = End();
    // A coordinate inside the texture must read the same texel in every mode, so this pixel stays
    // red throughout. Only u's mode is changed.
    EXPECT_EQ(At(pixels, 2, 2), kRed) << "mode " << c.mode;
    EXPECT_EQ(At(pixels, 10, 2), c.outside) << "mode " << c.mode;
  }
  m_device->SetTexture(0, nullptr);
  texture->Release();
}

// A texture matrix moves 2D coordinates by its third row (the set is padded
// as (u, v, 1, 0)); the fourth row does nothing to them.
TEST_F(Texturing, TextureTransformOfTwoDimensionalCoordinates) {
  const uint32_t texels[4] = {kRed, kGreen, kBlue, kWhite};
  IDirect3DTexture9* texture = MakeTexture(2, 2, D3DFMT_A8R8G8B8, texels);
  ASSERT_NE(texture, nullptr);
  m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
  m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  m_device->SetTexture(0, texture);
  m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  m_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  // The vertices carry no colour, only a position and one set of two coordinates, which matches
  // the five floats of Vertex.
  m_device->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1);
  struct Vertex {
    float x, y, z, u, v;
  };
  // Clip space: the whole target, u and v from 0 to 1.
  const Vertex quad[4] = {{-1, 1, 0.5f, 0, 0}, {1, 1, 0.5f, 1, 0}, {1, -1, 0.5f, 1, 1}, {-1, -1, 0.5f, 0, 1}};
  struct Case {
    DWORD flags;
    float m31, m41;
    D3DCOLOR topLeft;  // pixel (16, 16): u, v 0.26
  };
  // Without the transform flag the matrix is ignored and the pixel reads the top-left texel, red.
  // With COUNT2, the third row adds 0.5 to both coordinates, moving them from about 0.25 to 0.75
  // and onto the white texel. The same 0.5 in the fourth row must change nothing, so red again.
  const Case cases[] = {{D3DTTFF_DISABLE, 0.5f, 0.0f, kRed},
                        {D3DTTFF_COUNT2, 0.5f, 0.0f, kWhite},
                        {D3DTTFF_COUNT2, 0.0f, 0.5f, kRed}};
  for (const Case& c : cases) {
    D3DMATRIX m = {};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    m._31 = m._32 = c.m31;
    m._41 = m._42 = c.m41;
    m_device->SetTransform(D3DTS_TEXTURE0, &m);
    m_device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, c.flags);
    Begin();
    ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(Vertex)), D3D_OK);
    EXPECT_EQ(At(End(), 16, 16), c.topLeft) << "flags " << c.flags << " m31 " << c.m31 << " m41 " << c.m41;
  }
  m_device->SetTexture(0, nullptr);
  texture->Release();
}

// Texture stage operations on constant inputs: diffuse 0x40806020 and
// texture factor 0x80402010 (ARGB).
TEST_F(Texturing, StageOperations) {
  struct Case {
    DWORD op, arg1, arg2;
    D3DCOLOR expected;  // colour channels; alpha from ALPHAOP SELECTARG1 DIFFUSE
  };
  // MODULATE gives red 0x40 * 0x80 / 255 = 0x20, and the 2X and 4X forms give 0x40 and 0x80.
  // SUBTRACT takes arg2 from arg1, so the diffuse colour goes first to keep the results positive:
  // 0x80 - 0x40 = 0x40. COMPLEMENT turns 0x40 into 0xBF, and ALPHAREPLICATE copies the factor's
  // alpha 0x80 into all three colour channels.
  const Case cases[] = {
      {D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_DIFFUSE, 0x40402010},
      {D3DTOP_SELECTARG2, D3DTA_TFACTOR, D3DTA_DIFFUSE, 0x40806020},
      {D3DTOP_MODULATE, D3DTA_TFACTOR, D3DTA_DIFFUSE, 0x40200C02},
      {D3DTOP_MODULATE2X, D3DTA_TFACTOR, D3DTA_DIFFUSE, 0x40401804},
      {D3DTOP_MODULATE4X, D3DTA_TFACTOR, D3DTA_DIFFUSE, 0x40803008},
      {D3DTOP_ADD, D3DTA_TFACTOR, D3DTA_DIFFUSE, 0x40C08030},
      // 0x40 + 0x80 - 0x80 for red; green and blue go below 0 and clamp.
      {D3DTOP_ADDSIGNED, D3DTA_TFACTOR, D3DTA_DIFFUSE, 0x40400000},
      {D3DTOP_SUBTRACT, D3DTA_DIFFUSE, D3DTA_TFACTOR, 0x40404010},
      {D3DTOP_SELECTARG1, D3DTA_TFACTOR | D3DTA_COMPLEMENT, D3DTA_DIFFUSE, 0x40BFDFEF},
      {D3DTOP_SELECTARG1, D3DTA_TFACTOR | D3DTA_ALPHAREPLICATE, D3DTA_DIFFUSE, 0x40808080},
  };
  m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
  m_device->SetRenderState(D3DRS_TEXTUREFACTOR, 0x80402010);
  // Alpha has its own operation and takes the diffuse alpha in every case. The expected values
  // therefore all start with 0x40, and a colour operation that leaked into alpha would be caught.
  m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  m_device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  m_device->SetFVF(kColorFVF);
  for (const Case& c : cases) {
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, c.op);
    m_device->SetTextureStageState(0, D3DTSS_COLORARG1, c.arg1);
    m_device->SetTextureStageState(0, D3DTSS_COLORARG2, c.arg2);
    Begin();
    DrawRect(0, 0, 8, 8, 0x40806020);
    EXPECT_TRUE(Near(At(End(), 4, 4), c.expected, 2)) << "op " << c.op << " arg1 0x" << std::hex << c.arg1;
  }
}

// Float vertex colours outside [0, 1] reach the stages saturated, whether or
// not an operation could leave the range itself. The alpha test sees the
// saturated alpha: 1.5 must compare as 255.
TEST_F(Texturing, FloatVertexColoursAreSaturated) {
  struct Case {
    DWORD op, arg1, arg2, alphaRef;
    D3DCOLOR expected;
  };
  const Case cases[] = {
      {D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_TFACTOR, 0xFF, 0xFFFF0080},
      {D3DTOP_SELECTARG2, D3DTA_TFACTOR, D3DTA_DIFFUSE, 0xFF, 0xFFFF0080},
      {D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_TFACTOR, 0x80, 0x80800040},
  };
  const D3DVERTEXELEMENT9 elements[] = {
      {0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITIONT, 0},
      {0, 16, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
      D3DDECL_END()};
  IDirect3DVertexDeclaration9* declaration = nullptr;
  ASSERT_EQ(m_device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
  const float quad[4][8] = {{0, 0, 0.5f, 1, 2.0f, -1.0f, 0.5f, 1.5f},
                            {8, 0, 0.5f, 1, 2.0f, -1.0f, 0.5f, 1.5f},
                            {8, 8, 0.5f, 1, 2.0f, -1.0f, 0.5f, 1.5f},
                            {0, 8, 0.5f, 1, 2.0f, -1.0f, 0.5f, 1.5f}};
  m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
  m_device->SetRenderState(D3DRS_TEXTUREFACTOR, 0x80808080);
  m_device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  m_device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_EQUAL);
  m_device->SetVertexDeclaration(declaration);
  for (const Case& c : cases) {
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, c.op);
    m_device->SetTextureStageState(0, D3DTSS_COLORARG1, c.arg1);
    m_device->SetTextureStageState(0, D3DTSS_COLORARG2, c.arg2);
    m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, c.op);
    m_device->SetTextureStageState(0, D3DTSS_ALPHAARG1, c.arg1);
    m_device->SetTextureStageState(0, D3DTSS_ALPHAARG2, c.arg2);
    m_device->SetRenderState(D3DRS_ALPHAREF, c.alphaRef);
    Begin();
    ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof quad[0]), D3D_OK);
    const uint32_t pixel = At(End(), 4, 4);
    EXPECT_TRUE(Near(pixel, c.expected, 2)) << "op " << c.op << ": 0x" << std::hex << pixel;
  }
  m_device->SetVertexDeclaration(nullptr);
  EXPECT_EQ(declaration->Release(), 0u);
}

TEST_F(Texturing, SecondStageCombinesWithTheFirst) {
  m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
  m_device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF808080);
  m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  m_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  m_device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
  // CURRENT is the output of the stage before, here the plain diffuse colour. Halving it by the
  // factor gives red 255 * 128 / 255 = 0x80 and green 128 * 128 / 255 = 0x40.
  m_device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
  m_device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TFACTOR);
  m_device->SetFVF(kColorFVF);
  Begin();
  DrawRect(0, 0, 8, 8, 0xFFFF8000);
  EXPECT_TRUE(Near(At(End(), 4, 4), 0xFF804000));
  // Disabling stage 1 ends the cascade there.
  m_device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  // Stage 1 keeps its arguments but no longer takes part, so the diffuse colour must arrive
  // unscaled and is compared exactly.
  Begin();
  DrawRect(0, 0, 8, 8, 0xFFFF8000);
  EXPECT_EQ(At(End(), 4, 4), 0xFFFF8000);
}

TEST_F(Rasterisation, FlatShadingTakesTheFirstVertexColour) {
  UseVertexColor();
  m_device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
  // Three different corner colours show which vertex supplies the flat colour. OpenGL by default
  // takes the last one, which would make this triangle blue.
  const ColorVertex triangle[3] = {{0, 0, 0.5f, 1, kRed}, {32, 0, 0.5f, 1, kGreen}, {0, 32, 0.5f, 1, kBlue}};
  Begin();
  ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(ColorVertex)), D3D_OK);
  auto pixels = End();
  // The three pixels lie near the red, green and blue corners in turn, and all must be red.
  EXPECT_EQ(At(pixels, 2, 2), kRed);
  EXPECT_EQ(At(pixels, 20, 2), kRed);
  EXPECT_EQ(At(pixels, 2, 20), kRed);
  // The same triangle with interpolation is the control: at (20, 2) about 20/32 of the colour
  // comes from the green corner, so plain red there would mean flat shading was still on.
  m_device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
  Begin();
  ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(ColorVertex)), D3D_OK);
  pixels = End();
  EXPECT_NE(At(pixels, 20, 2), kRed);
}

using DrawCalls = DrawTest;

TEST_F(DrawCalls, BufferDrawsMatchUserPointerDraws) {
  UseVertexColor();
  // The same 16 x 16 square is drawn by each of the four successful calls, so 256 green pixels is
  // the expected count every time.
  const ColorVertex quad[4] = {{4, 4, 0.5f, 1, kGreen}, {20, 4, 0.5f, 1, kGreen}, {20, 20, 0.5f, 1, kGreen},
                               {4, 20, 0.5f, 1, kGreen}};
  const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
  IDirect3DVertexBuffer9* vb = nullptr;
  IDirect3DIndexBuffer9* ib = nullptr;
  ASSERT_EQ(m_device->CreateVertexBuffer(sizeof quad + sizeof(ColorVertex), D3DUSAGE_WRITEONLY, kColorFVF,
                                         D3DPOOL_MANAGED, &vb, nullptr),
            D3D_OK);
  ASSERT_EQ(m_device->CreateIndexBuffer(sizeof indices, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib,
                                        nullptr),
            D3D_OK);
  void* data = nullptr;
  // One leading vertex, so the draws must honour start and base vertex.
  ASSERT_EQ(vb->Lock(0, 0, &data, 0), D3D_OK);
  // The leading vertex is all zeros, at the origin and without colour. A draw that ignored the
  // start or base vertex would pull a corner there and miss the count of 256.
  std::memset(data, 0, sizeof(ColorVertex));
  std::memcpy(static_cast<char*>(data) + sizeof(ColorVertex), quad, sizeof quad);
  vb->Unlock();
  ASSERT_EQ(ib->Lock(0, 0, &data, 0), D3D_OK);
  std::memcpy(data, indices, sizeof indices);
  ib->Unlock();

  m_device->SetStreamSource(0, vb, 0, sizeof(ColorVertex));
  Begin();
  // Starting at vertex 1, a fan of two triangles reads vertices 1 to 4, which skips the zeroed
  // one.
  EXPECT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLEFAN, 1, 2), D3D_OK);
  auto pixels = End();
  EXPECT_EQ(CountPixels(pixels, kGreen), 256);

  m_device->SetIndices(ib);
  Begin();
  // The base vertex 1 is added to each index, so indices 0 to 3 reach vertices 1 to 4. The stream
  // bound for the previous draw is still in use.
  EXPECT_EQ(m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 1, 0, 4, 0, 2), D3D_OK);
  pixels = End();
  EXPECT_EQ(CountPixels(pixels, kGreen), 256);

  // The user-pointer draws below bring their own vertices and indices and leave stream 0 and the
  // index buffer unset, which is why both are bound again before the range checks.
  Begin();
  EXPECT_EQ(m_device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, indices, D3DFMT_INDEX16, quad,
                                             sizeof(ColorVertex)),
            D3D_OK);
  pixels = End();
  EXPECT_EQ(CountPixels(pixels, kGreen), 256);
  // 32-bit indices reaching vertices 1..4 of a five-vertex array.
  const uint32_t wide[6] = {1, 2, 3, 1, 3, 4};
  ColorVertex five[5] = {};
  std::memcpy(&five[1], quad, sizeof quad);
  Begin();
  // The vertex pointer still names element 0 of the array even though the lowest index is 1. The
  // minimum index and the count describe the range in use and don't shift the pointer.
  EXPECT_EQ(m_device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 1, 4, 2, wide, D3DFMT_INDEX32, five,
                                             sizeof(ColorVertex)),
            D3D_OK);
  pixels = End();
  EXPECT_EQ(CountPixels(pixels, kGreen), 256);

  // Out of range: more vertices or indices than the buffers hold.
  m_device->SetStreamSource(0, vb, 0, sizeof(ColorVertex));
  m_device->SetIndices(ib);
  // A fan of two triangles needs four vertices, and starting at 2 it would reach vertex 5 while
  // the buffer ends at 4. The indexed draw starts at index 3 and needs six more, nine in all, from
  // a buffer of six.
  EXPECT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLEFAN, 2, 2), D3DERR_INVALIDCALL);
  EXPECT_EQ(m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 3, 2), D3DERR_INVALIDCALL);
  // The primitive types run from 1 to 6, so 9 is no valid type. In the overflow case after it,
  // 0x55555556 * 3 is 0x100000002, which wraps to 2 in 32 bits and would look like a tiny draw if
  // the product weren't checked.
  EXPECT_EQ(m_device->DrawPrimitive(static_cast<D3DPRIMITIVETYPE>(9), 0, 1), D3DERR_INVALIDCALL);
  // A count whose vertex count overflows 32 bits.
  EXPECT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 0x55555556, quad, sizeof(ColorVertex)),
            D3DERR_INVALIDCALL);
  m_device->SetStreamSource(0, nullptr, 0, 0);
  m_device->SetIndices(nullptr);
  // With no stream bound there is nothing to read, so the draw is refused.
  EXPECT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2), D3DERR_INVALIDCALL);
  // A count of 0 shows that unbinding made the device give up its references and that the draws
  // kept none. The test's own reference was the last.
  EXPECT_EQ(ib->Release(), 0u);
  EXPECT_EQ(vb->Release(), 0u);
}

// Two streams through a declaration: positions in one, one colour for every
// vertex in the other (stride 0 repeats it).
TEST_F(DrawCalls, DeclarationsReadSeveralStreamsAndStrideZeroRepeats) {
  m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
  m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  m_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  // Each entry gives the stream, the byte offset, the type, the method, the usage and the usage
  // index. POSITIONT marks positions that are already in target coordinates, so no transforms need
  // setting up.
  const D3DVERTEXELEMENT9 elements[] = {
      {0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITIONT, 0},
      {1, 0, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
      D3DDECL_END()};
  IDirect3DVertexDeclaration9* declaration = nullptr;
  ASSERT_EQ(m_device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
  const float positions[4][4] = {{4, 4, 0.5f, 1}, {12, 4, 0.5f, 1}, {12, 12, 0.5f, 1}, {4, 12, 0.5f, 1}};
  const D3DCOLOR color = kBlue;
  IDirect3DVertexBuffer9 *vb0 = nullptr, *vb1 = nullptr;
  ASSERT_EQ(m_device->CreateVertexBuffer(sizeof positions, 0, 0, D3DPOOL_MANAGED, &vb0, nullptr), D3D_OK);
  // The buffer holds exactly one colour, 4 bytes. A draw that stepped through it per vertex would
  // run past the end.
  ASSERT_EQ(m_device->CreateVertexBuffer(sizeof color, 0, 0, D3DPOOL_MANAGED, &vb1, nullptr), D3D_OK);
  void* data = nullptr;
  ASSERT_EQ(vb0->Lock(0, 0, &data, 0), D3D_OK);
  std::memcpy(data, positions, sizeof positions);
  vb0->Unlock();
  ASSERT_EQ(vb1->Lock(0, 0, &data, 0), D3D_OK);
  std::memcpy(data, &color, sizeof color);
  vb1->Unlock();
  m_device->SetVertexDeclaration(declaration);
  m_device->SetStreamSource(0, vb0, 0, sizeof positions[0]);
  // Stride 0 makes every vertex read the same offset, so all four get the one blue and the 8 x 8
  // square has 64 blue pixels.
  m_device->SetStreamSource(1, vb1, 0, 0);
  Begin();
  EXPECT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2), D3D_OK);
  const auto pixels = End();
  EXPECT_EQ(CountPixels(pixels, kBlue), 64);
  // Two bytes in, the one colour would be read past the end of its buffer.
  m_device->SetStreamSource(1, vb1, 2, 0);
  // The colour would occupy bytes 2 to 5 of a 4-byte buffer. Stride 0 stops the stepping but not
  // the need for one whole element.
  EXPECT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2), D3DERR_INVALIDCALL);
  m_device->SetStreamSource(0, nullptr, 0, 0);
  m_device->SetStreamSource(1, nullptr, 0, 0);
  m_device->SetVertexDeclaration(nullptr);
  EXPECT_EQ(vb0->Release(), 0u);
  EXPECT_EQ(vb1->Release(), 0u);
  EXPECT_EQ(declaration->Release(), 0u);
}

TEST_F(DrawCalls, UserPointerDrawsUnsetStreamZeroAndCountPrimitives) {
  UseVertexColor();
  // The counters start again from zero, so the totals below belong to this test's draws alone.
  prism::test::ResetDrawCounters(m_device);
  // Fifty glyph-sized quads in one triangle list: one draw of 100 triangles.
  ColorVertex vertices[300];
  // The quads form a grid of ten columns and five rows with a pitch of 6. Each is 4 x 4 pixels, so
  // there is a gap of 2 between them, none overlap, and the last ends at (58, 28), inside the
  // target. That gives 50 * 16 white pixels.
  for (int i = 0; i < 50; ++i) {
    const float x = static_cast<float>(i % 10) * 6, y = static_cast<float>(i / 10) * 6;
    const ColorVertex quad[6] = {{x, y, 0.5f, 1, kWhite},     {x + 4, y, 0.5f, 1, kWhite},
                                 {x, y + 4, 0.5f, 1, kWhite}, {x + 4, y, 0.5f, 1, kWhite},
                                 {x + 4, y + 4, 0.5f, 1, kWhite}, {x, y + 4, 0.5f, 1, kWhite}};
    std::memcpy(&vertices[i * 6], quad, sizeof quad);
  }
  Begin();
  ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 100, vertices, sizeof(ColorVertex)), D3D_OK);
  const auto pixels = End();
  EXPECT_EQ(CountPixels(pixels, kWhite), 50 * 16);
  const prism::test::DrawCounters counters = prism::test::GetDrawCounters(m_device);
  EXPECT_EQ(counters.drawCalls, 1u);
  EXPECT_EQ(counters.lastPrimitiveCount, 100u);
  EXPECT_EQ(counters.lastPrimitiveType, D3DPT_TRIANGLELIST);

  // The outputs start with values that can't be the right answer, so a null stream and a zero
  // stride prove the call wrote them. The made-up pointer is only compared, never followed.
  IDirect3DVertexBuffer9* stream = reinterpret_cast<IDirect3DVertexBuffer9*>(1);
  UINT offset = 1, stride = 1;
  ASSERT_EQ(m_device->GetStreamSource(0, &stream, &offset, &stride), D3D_OK);
  EXPECT_EQ(stream, nullptr);
  EXPECT_EQ(stride, 0u);
  // Failed and empty draws are not counted.
  EXPECT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, nullptr, 20), D3DERR_INVALIDCALL);
  // A draw of zero primitives succeeds but has no effect on the counter, which must still hold the
  // one real draw.
  EXPECT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 0, vertices, sizeof(ColorVertex)), D3D_OK);
  EXPECT_EQ(prism::test::GetDrawCounters(m_device).drawCalls, 1u);
}

TEST_F(DrawCalls, PrimitiveTypes) {
  UseVertexColor();
  m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  // A strip takes its corners in zigzag order, top row and then bottom row, and each vertex after
  // the second adds a triangle. The two here fill columns and rows 0 to 7.
  const ColorVertex strip[4] = {{0, 0, 0.5f, 1, kWhite}, {8, 0, 0.5f, 1, kWhite}, {0, 8, 0.5f, 1, kWhite},
                                {8, 8, 0.5f, 1, kWhite}};
  // The line lies halfway between rows 20 and 21, so either row may be the one drawn. The check
  // ORs the two pixels: black with white gives white, so one lit row is enough.
  const ColorVertex line[2] = {{0, 20.5f, 0.5f, 1, kWhite}, {32, 20.5f, 0.5f, 1, kWhite}};
  // The points sit on pixel centres two columns apart. Column 41 between them must stay black,
  // which shows that a point covers just one pixel.
  const ColorVertex points[3] = {{40, 40, 0.5f, 1, kWhite}, {42, 40, 0.5f, 1, kWhite}, {44, 40, 0.5f, 1, kWhite}};
  Begin();
  ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, strip, sizeof(ColorVertex)), D3D_OK);
  ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_LINELIST, 1, line, sizeof(ColorVertex)), D3D_OK);
  ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_POINTLIST, 3, points, sizeof(ColorVertex)), D3D_OK);
  const auto pixels = End();
  EXPECT_EQ(At(pixels, 0, 0), kWhite);
  EXPECT_EQ(At(pixels, 7, 7), kWhite);
  EXPECT_EQ(At(pixels, 8, 8), kBlack);
  EXPECT_EQ(At(pixels, 16, 20) | At(pixels, 16, 21), kWhite);
  EXPECT_EQ(At(pixels, 40, 40), kWhite);
  EXPECT_EQ(At(pixels, 44, 40), kWhite);
  EXPECT_EQ(At(pixels, 41, 40), kBlack);
}

TEST_F(DrawCalls, UserClipPlanesClipTransformedGeometry) {
  m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
  m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  m_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  m_device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
  // Identity transforms: the quad covers clip space; keep x >= 0 (world space).
  const float plane[4] = {1.0f, 0.0f, 0.0f, 0.0f};
  // A point is kept when a*x + b*y + c*z + d >= 0. With (1, 0, 0, 0) that is x >= 0, the right
  // half of the target.
  ASSERT_EQ(m_device->SetClipPlane(0, plane), D3D_OK);
  // Setting a plane doesn't turn it on. This state is a bit mask, with D3DCLIPPLANE0 as the bit
  // for plane 0.
  m_device->SetRenderState(D3DRS_CLIPPLANEENABLE, D3DCLIPPLANE0);
  struct Vertex {
    float x, y, z;
    D3DCOLOR color;
  };
  const Vertex quad[4] = {{-1, 1, 0.5f, kGreen}, {1, 1, 0.5f, kGreen}, {1, -1, 0.5f, kGreen}, {-1, -1, 0.5f, kGreen}};
  Begin();
  ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(Vertex)), D3D_OK);
  const auto pixels = End();
  // Clip-space x = 0 is column 32 of 64, so columns 32 to 63 stay green over the full height and
  // the left half keeps the clear colour.
  EXPECT_EQ(CountPixels(pixels, kGreen), 32 * 64);
  EXPECT_EQ(At(pixels, 40, 10), kGreen);
  EXPECT_EQ(At(pixels, 20, 10), kBlack);
}

}  // namespace
}  // namespace d3d9_pipeline_tests
