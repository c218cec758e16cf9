// Effects on a headless device: rendering through an effect file (pixels read
// back), pass states and their restoration, errors, parameters and counts.
#include <d3d9.h>
#include <d3dx9.h>
#include <gtest/gtest.h>
#include <prism_testing/draw_counters.h>
#include <prism_testing/effect_hooks.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "effect_test_device.h"
#include "support/gl_call_log.h"

namespace {

using namespace effect_tests;

// Draws one scene with three packing variants and holds them all to the same probes. The third
// applies the row-major flag to the file that the first loads without it, so a layout mistake in
// either the source or the flag handling moves the quad.
TEST_F(EffectDevice, RendersTexturedQuadWithParametersAndSamplerState) {
  // Matrix packing changes the GL layout, never what mul(v, M) gives.
  const struct {
    const char* file;
    DWORD flags;
  } variants[] = {{"textured.fx", 0}, {"textured_rowmajor.fx", 0}, {"textured.fx", D3DXSHADER_PACKMATRIX_ROWMAJOR}};
  for (const auto& variant : variants) {
    SCOPED_TRACE(std::string(variant.file) + " flags " + std::to_string(variant.flags));
    ID3DXEffect* effect = Load(variant.file, variant.flags);
    ASSERT_NE(effect, nullptr);
    IDirect3DTexture9* texture = MakeTexture();
    D3DXMATRIX m = ScaleThenShift();
    // Only blue is halved, so the red and green texels keep their colours while blue becomes
    // 0x000080 and white 0xFFFF80.
    D3DXVECTOR4 tint(1.0f, 1.0f, 0.5f, 1.0f);

    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.0f, 0), D3D_OK);
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    EXPECT_EQ(effect->SetTechnique("TShader"), D3D_OK);
    UINT passes = 0;
    EXPECT_EQ(effect->Begin(&passes, 0), D3D_OK);
    EXPECT_EQ(passes, 1u);
    // Pass(0) is used without EndPass or CommitChanges: the values set below must reach the draw
    // on their own, and End closes the pass.
    EXPECT_EQ(effect->Pass(0), D3D_OK);
    // Parameters set after the pass began still reach the draw.
    EXPECT_EQ(effect->SetMatrix("mWVP", &m), D3D_OK);
    EXPECT_EQ(effect->SetVector("Tint", &tint), D3D_OK);
    EXPECT_EQ(effect->SetTexture("DecaleTex", texture), D3D_OK);
    DrawQuad();
    EXPECT_EQ(effect->End(), D3D_OK);
    m_device->EndScene();

    std::vector<DWORD> px = ReadBack();
    // Must be fatal, because the probes below index px without a bounds check.
    ASSERT_EQ(px.size(), kSize * kSize);
    // The quad covers NDC x 0..0.5, y -0.25..0.25: pixels 32..47 across, 24..39 down.
    struct Probe {
      // NDC 0..0.5 is 16 pixels of 64, so each texel of the 2 x 2 texture fills 8 x 8 pixels: x
      // 32..39 is the left column and 40..47 the right. The pairs 31/32 and 47/48 straddle the
      // side edges, so a shift of one pixel fails a probe.
      int x, y;
      DWORD want;
      const char* what;
    } probes[] = {
        {36, 28, 0xFF0000, "top-left texel (red)"},
        {44, 28, 0x00FF00, "top-right texel (green)"},
        {36, 36, 0x000080, "bottom-left texel (blue, tinted)"},
        {44, 36, 0xFFFF80, "bottom-right texel (white, tinted)"},
        {32, 24, 0xFF0000, "first covered pixel"},
        {47, 39, 0xFFFF80, "last covered pixel"},
        {31, 28, kClear & 0xFFFFFF, "left of the quad"},
        {48, 28, kClear & 0xFFFFFF, "right of the quad"},
        {36, 23, kClear & 0xFFFFFF, "above the quad"},
        {24, 32, kClear & 0xFFFFFF, "where a transposed matrix draws"},
    };
    for (const Probe& p : probes)
      EXPECT_TRUE(Near(px[p.y * kSize + p.x], p.want)) << p.what << " at (" << p.x << "," << p.y << "): got "
                                                       << std::hex << px[p.y * kSize + p.x] << " want " << p.want;

    texture->Release();
    EXPECT_EQ(effect->Release(), 0u);
  }
}

// An effect's constants reach its shader through the device, which uploads a
// stage's constants when its bytes changed since the last draw (a value
// committed inside a pass, set between passes, another effect's drawn
// meanwhile) and not for a draw that changes nothing. Each stage holds only
// what it reads: the tint, read by the pixel stage alone, never touches the
// vertex stage's constants.
TEST_F(EffectDevice, DeviceUploadsAnEffectsConstantsWhenTheyChange) {
  ID3DXEffect* first = Load("textured.fx");
  ID3DXEffect* second = Load("textured.fx");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  IDirect3DTexture9* texture = MakeTexture();
  const D3DXMATRIX m = ScaleThenShift();
  const D3DXVECTOR4 pale(1.0f, 1.0f, 0.5f, 1.0f), violet(0.5f, 0.0f, 1.0f, 1.0f);
  for (ID3DXEffect* e : {first, second}) {
    EXPECT_EQ(e->SetMatrix("mWVP", &m), D3D_OK);
    EXPECT_EQ(e->SetTexture("DecaleTex", texture), D3D_OK);
    EXPECT_EQ(e->SetVector("Tint", &pale), D3D_OK);
  }
  EXPECT_EQ(second->SetVector("Tint", &violet), D3D_OK);

  unsigned uploads = prism::test::GetDrawCounters(m_device).constantUploads;
  // Draws the quad and reads its white texel, which shows the tint.
  auto expectDraw = [&](DWORD want, unsigned newUploads, const char* what) {
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.0f, 0);
    DrawQuad();
    const DWORD got = ReadBack()[36 * kSize + 44];
    const unsigned now = prism::test::GetDrawCounters(m_device).constantUploads;
    EXPECT_TRUE(Near(got, want)) << what << ": got " << std::hex << got << " want " << want;
    EXPECT_EQ(now - uploads, newUploads) << what;
    uploads = now;
  };
  ASSERT_EQ(m_device->BeginScene(), D3D_OK);
  ASSERT_EQ(first->Begin(nullptr, 0), D3D_OK);
  ASSERT_EQ(first->BeginPass(0), D3D_OK);
  expectDraw(0xFFFF80, 2, "first draw: both stages' constants");
  expectDraw(0xFFFF80, 0, "nothing changed");
  EXPECT_EQ(first->SetVector("Tint", &violet), D3D_OK);
  EXPECT_EQ(first->CommitChanges(), D3D_OK);
  expectDraw(0x8000FF, 1, "tint committed: the pixel stage's");
  EXPECT_EQ(first->SetVector("Tint", &violet), D3D_OK);
  EXPECT_EQ(first->CommitChanges(), D3D_OK);
  expectDraw(0x8000FF, 0, "the same tint again");
  EXPECT_EQ(first->EndPass(), D3D_OK);
  EXPECT_EQ(first->SetVector("Tint", &pale), D3D_OK);
  EXPECT_EQ(first->BeginPass(0), D3D_OK);
  expectDraw(0xFFFF80, 1, "tint set between passes");
  EXPECT_EQ(first->EndPass(), D3D_OK);
  EXPECT_EQ(first->End(), D3D_OK);

  ASSERT_EQ(second->Begin(nullptr, 0), D3D_OK);
  ASSERT_EQ(second->BeginPass(0), D3D_OK);
  expectDraw(0x8000FF, 1, "another effect, same matrix, its own tint");
  EXPECT_EQ(second->EndPass(), D3D_OK);
  EXPECT_EQ(second->End(), D3D_OK);
  ASSERT_EQ(first->Begin(nullptr, 0), D3D_OK);
  ASSERT_EQ(first->BeginPass(0), D3D_OK);
  expectDraw(0xFFFF80, 1, "back to the first effect");
  EXPECT_EQ(first->EndPass(), D3D_OK);
  EXPECT_EQ(first->End(), D3D_OK);
  m_device->EndScene();

  texture->Release();
  EXPECT_EQ(first->Release(), 0u);
  EXPECT_EQ(second->Release(), 0u);
}

TEST_F(EffectDevice, PassStateTakesEffectAndEndRestoresIt) {
  ID3DXEffect* effect = Load("textured.fx");
  ASSERT_NE(effect, nullptr);
  IDirect3DTexture9* texture = MakeTexture();
  D3DXMATRIX m = ScaleThenShift();
  effect->SetMatrix("mWVP", &m);
  effect->SetTexture("DecaleTex", texture);
  // CW is neither the pass's value (NONE) nor the Direct3D default (CCW), so reading it back after
  // End proves that the caller's own value was restored, not a default.
  m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  DWORD cull = 0;

  // With the effect's CullMode = None a counter-clockwise quad shows, though
  // the device culls it (CW culls clockwise; reverse the quad for CCW).
  m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.0f, 0);
  m_device->BeginScene();
  ASSERT_EQ(effect->SetTechnique("TNoCull"), D3D_OK);
  effect->Begin(nullptr, 0);
  effect->BeginPass(0);
  // Read between BeginPass and EndPass, while the pass's value is in force.
  m_device->GetRenderState(D3DRS_CULLMODE, &cull);
  EXPECT_EQ(cull, static_cast<DWORD>(D3DCULL_NONE));
  DrawQuad(false);  // clockwise: culled by D3DCULL_CW without the pass state
  effect->EndPass();
  effect->End();
  m_device->GetRenderState(D3DRS_CULLMODE, &cull);
  EXPECT_EQ(cull, static_cast<DWORD>(D3DCULL_CW)) << "End restores the state the pass changed";
  m_device->EndScene();
  EXPECT_TRUE(Near(ReadBack()[28 * kSize + 36], 0xFF0000)) << "the quad was culled despite CullMode = None";

  // The technique without the state leaves the device's culling in force.
  effect->SetTechnique("TShader");
  // This is the control for the draw above: the same pixel must now keep the clear colour, which
  // shows that the device's setting really does cull the quad.
  DrawQuadThrough(effect);
  EXPECT_TRUE(Near(ReadBack()[28 * kSize + 36], kClear & 0xFFFFFF)) << "the clockwise quad should be culled";

  // D3DXFX_DONOTSAVESTATE leaves the pass's state behind.
  effect->SetTechnique("TNoCull");
  // The earlier End put CW back, so a NONE read after this End can only have been left by this
  // pass.
  effect->Begin(nullptr, D3DXFX_DONOTSAVESTATE);
  effect->Pass(0);
  effect->End();
  m_device->GetRenderState(D3DRS_CULLMODE, &cull);
  EXPECT_EQ(cull, static_cast<DWORD>(D3DCULL_NONE));

  texture->Release();
  effect->Release();
}

TEST_F(EffectDevice, CompileErrorsPointAtTheUsersLine) {
  struct Case {
    const char* file;
    // The expected start of the message. In the second case the mistake sits in the included
    // header, so the message has to name broken.fxh and its line, not the file that holds the
    // #include.
    std::string where;  // "file(line,"
  } cases[] = {
      {"broken.fx", Data("broken.fx") + "(7,16): error: 'missingScale'"},
      {"broken_include.fx", Data("broken.fxh") + "(3,"},
  };
  for (const Case& c : cases) {
    // A fake non-null pointer, so that the null check after the call proves the function cleared
    // the output. The texture loaders differ: they leave the pointer alone on failure.
    ID3DXEffect* effect = reinterpret_cast<ID3DXEffect*>(1);
    ID3DXBuffer* errors = nullptr;
    EXPECT_EQ(D3DXCreateEffectFromFileA(m_device, Data(c.file).c_str(), nullptr, nullptr, 0, nullptr, &effect, &errors),
              D3DXERR_INVALIDDATA);
    EXPECT_EQ(effect, nullptr);
    ASSERT_NE(errors, nullptr) << c.file;
    std::string text(static_cast<const char*>(errors->GetBufferPointer()));
    // rfind with position 0 can match only at the start, so this is a prefix test: the location
    // must open the message.
    EXPECT_EQ(text.rfind(c.where, 0), 0u) << text;
    EXPECT_NE(text.find("): error: "), std::string::npos) << text;
    errors->Release();
  }
}

TEST_F(EffectDevice, MissingFileIsFileNotFoundWithoutErrorText) {
  ID3DXEffect* effect = nullptr;
  // Starts as a fake address: with no compiler text to report, the call must still overwrite the
  // pointer with null, or a caller would release garbage.
  ID3DXBuffer* errors = reinterpret_cast<ID3DXBuffer*>(1);
  HRESULT hr = D3DXCreateEffectFromFileA(m_device, Data("no_such_effect.fx").c_str(), nullptr, nullptr, 0, nullptr,
                                         &effect, &errors);
  // 0x80070002 is Win32 error 2, file not found, wrapped as an HRESULT. The cast is there because
  // HRESULT is signed.
  EXPECT_EQ(static_cast<DWORD>(hr), 0x80070002u);
  EXPECT_EQ(effect, nullptr);
  EXPECT_EQ(errors, nullptr);
  // The file exists, so the failure comes from the null device. The error buffer is optional, and
  // null is passed for it.
  EXPECT_EQ(
      D3DXCreateEffectFromFileA(nullptr, Data("textured.fx").c_str(), nullptr, nullptr, 0, nullptr, &effect, nullptr),
      D3DERR_INVALIDCALL);
}

TEST_F(EffectDevice, ParametersByNameAndHandleAndUnknownNames) {
  ID3DXEffect* effect = Load("textured.fx");
  ASSERT_NE(effect, nullptr);
  D3DXMATRIX m = ScaleThenShift();
  D3DXVECTOR4 v(1, 2, 3, 4);
  // Setters accept either a handle or a name. A name that matches nothing, a null handle or a
  // parameter of the wrong type gives D3DERR_INVALIDCALL.
  EXPECT_EQ(effect->SetMatrix("NoSuchMatrix", &m), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect->SetVector("NoSuchVector", &v), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect->SetFloat("NoSuchFloat", 1.0f), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect->SetTexture("NoSuchTexture", nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect->SetTechnique("NoSuchTechnique"), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect->SetMatrix(nullptr, &m), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect->SetMatrix("Tint", &m), D3DERR_INVALIDCALL) << "a vector is not a matrix";
  EXPECT_EQ(effect->SetTexture("DecaleTex", nullptr), D3D_OK) << "a null texture is allowed";
  // Pass and End are valid only after Begin; called too early, they have to report an error and
  // not touch the device state.
  EXPECT_EQ(effect->Pass(0), D3DERR_INVALIDCALL) << "no Begin yet";
  EXPECT_EQ(effect->End(), D3DERR_INVALIDCALL);

  D3DXHANDLE tint = effect->GetParameterByName(nullptr, "Tint");
  ASSERT_NE(tint, nullptr);
  EXPECT_EQ(effect->GetParameterByName(nullptr, "Nope"), nullptr);
  float values[4] = {0.5f, 0.25f, 0.125f, 1.0f};
  // Writes through the handle and reads back through the name below, which shows that both reach
  // the same parameter. The values are exact in binary, so the float can be compared with
  // EXPECT_EQ.
  EXPECT_EQ(effect->SetValue(tint, values, sizeof values), D3D_OK);
  D3DXVECTOR4 back;
  EXPECT_EQ(effect->GetVector("Tint", &back), D3D_OK);
  EXPECT_EQ(back.y, 0.25f);
  // Asks for 20 bytes from a 16-byte array for a 16-byte parameter. The size must be rejected
  // before anything is copied, or the call would read past the array.
  EXPECT_EQ(effect->SetValue(tint, values, sizeof values + 4), D3DERR_INVALIDCALL) << "larger than the parameter";
  D3DXPARAMETER_DESC desc;
  ASSERT_EQ(effect->GetParameterDesc("mWVP", &desc), D3D_OK);
  EXPECT_EQ(desc.Class, D3DXPC_MATRIX_ROWS);
  EXPECT_EQ(desc.Rows, 4u);
  // 4 x 4 floats of 4 bytes each.
  EXPECT_EQ(desc.Bytes, 64u);
  D3DXEFFECT_DESC ed;
  ASSERT_EQ(effect->GetDesc(&ed), D3D_OK);
  // Both counts describe textured.fx, so adding a technique or a top-level parameter to that file
  // means changing them here.
  EXPECT_EQ(ed.Techniques, 2u);
  EXPECT_EQ(ed.Parameters, 4u);
  effect->Release();
}

TEST_F(EffectDevice, ReferenceCountsAreExact) {
  // COM has no call to read a reference count. AddRef followed by Release leaves it unchanged and
  // returns the current value.
  m_device->AddRef();
  ULONG before = m_device->Release();
  ID3DXEffect* effect = Load("textured.fx");
  ASSERT_NE(effect, nullptr);
  m_device->AddRef();
  EXPECT_EQ(m_device->Release(), before + 1) << "the effect holds one device reference";
  IDirect3DDevice9* got = nullptr;
  EXPECT_EQ(effect->GetDevice(&got), D3D_OK);
  EXPECT_EQ(got, m_device);
  // GetDevice adds a reference for the caller; without this Release, the final comparison with the
  // starting count would be off by one.
  got->Release();
  EXPECT_EQ(effect->AddRef(), 2u);
  EXPECT_EQ(effect->Release(), 1u);
  ID3DXBaseEffect* base = nullptr;
  EXPECT_EQ(effect->QueryInterface(IID_ID3DXBaseEffect, reinterpret_cast<void**>(&base)), S_OK);
  // The base interface shares the effect's counter: QueryInterface raised it to 2, and this
  // Release brings it back to 1.
  EXPECT_EQ(base->Release(), 1u);
  EXPECT_EQ(effect->Release(), 0u);
  // Once the effect is gone, the device's count must be back where it began, so the effect has
  // returned the reference it took.
  m_device->AddRef();
  EXPECT_EQ(m_device->Release(), before);
}

TEST_F(EffectDevice, ASamplerWithoutATextureReadsBlackAndTheNextTextureKeepsTheSamplerStates) {
  ID3DXEffect* effect = Load("textured.fx");
  ASSERT_NE(effect, nullptr);
  IDirect3DTexture9* texture = MakeTexture();
  const D3DXMATRIX m = ScaleThenShift();
  effect->SetMatrix("mWVP", &m);
  // Draws the quad once per texture given, in one pass of one scene.
  auto draw = [&](std::initializer_list<IDirect3DTexture9*> textures) {
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.0f, 0);
    m_device->BeginScene();
    effect->Begin(nullptr, 0);
    effect->Pass(0);
    for (IDirect3DTexture9* t : textures) {
      effect->SetTexture("DecaleTex", t);
      // The texture changes while the pass is open, so it has to be committed before the draw can
      // use it.
      effect->CommitChanges();
      DrawQuad();
    }
    effect->End();
    m_device->EndScene();
    return ReadBack();
  };
  // The reference image for the last comparison: one draw with a texture from the start.
  const std::vector<DWORD> textured = draw({texture});
  // The 2 x 2 texture magnified eight times, Point filtered: four flat
  // squares, which any other filter would blend where they meet.
  EXPECT_EQ(textured[28 * kSize + 36], 0xFF0000u);
  // Pixel (39, 31) is the last one of the red 8 x 8 square (x 32..39, y 24..31), right beside the
  // other three texels. Linear filtering would mix their colours in here first, so an exact match
  // shows that Point is in force.
  EXPECT_EQ(textured[31 * kSize + 39], 0xFF0000u) << "the red texel's square up to the quad's middle";
  // The quad covers x 32..47 and y 24..39 of the 64 x 64 target.
  const std::vector<DWORD> blank = draw({nullptr});
  // Checks the inside of the quad and leaves out a border one pixel wide.
  for (int y = 25; y < 39; ++y)
    for (int x = 33; x < 47; ++x) ASSERT_EQ(blank[y * kSize + x], 0u) << "(" << x << "," << y << ")";
  // Draws without a texture, then with one, in the same pass. The whole frame must equal the
  // reference, so if the empty draw had dropped the Point filter, the blended texel edges would
  // show up as a difference.
  EXPECT_EQ(draw({nullptr, texture}), textured) << "the sampler's states after a draw without a texture";
  // The effect lets go of the texture before the test gives up its own reference.
  effect->SetTexture("DecaleTex", nullptr);
  texture->Release();
  effect->Release();
}

TEST_F(EffectDevice, NewEffectsResetsAndNewDevicesDoNotCompileAgain) {
  // Draws the textured quad through the effect; the pixel of the red texel.
  auto draw = [this](ID3DXEffect* effect) {
    IDirect3DTexture9* texture = MakeTexture();
    D3DXMATRIX m = ScaleThenShift();
    effect->SetMatrix("mWVP", &m);
    effect->SetTexture("DecaleTex", texture);
    DrawQuadThrough(effect);
    // Clears the parameter so that the effect does not hold on to a texture that lives only for
    // this draw.
    effect->SetTexture("DecaleTex", nullptr);
    texture->Release();
    return ReadBack()[28 * kSize + 36];
  };
  ID3DXEffect* first = Load("textured.fx");
  ASSERT_NE(first, nullptr);
  // Taken after the first load, when the programs of textured.fx are already compiled. Later
  // checks compare with this number and not with a constant, because other tests in the same
  // process may have added entries.
  const size_t compiled = prism::test::CompiledShaderEntryCount();
  // D3DX expects OnLostDevice before Reset and OnResetDevice after it. Reset fails while
  // default-pool resources are alive, so the effect must have released any it owns by then.
  EXPECT_EQ(first->OnLostDevice(), D3D_OK);
  D3DPRESENT_PARAMETERS pp = Params();
  EXPECT_EQ(m_device->Reset(&pp), D3D_OK) << "a live effect holds nothing that blocks a reset";
  EXPECT_EQ(first->OnResetDevice(), D3D_OK);
  EXPECT_TRUE(Near(draw(first), 0xFF0000)) << "after a reset";
  ID3DXEffect* second = Load("textured.fx");
  ASSERT_NE(second, nullptr);
  // A second load of the same source must find the programs already there and add no entry.
  EXPECT_EQ(prism::test::CompiledShaderEntryCount(), compiled);
  // Each effect holds a device reference, so both have to go before the device is released below;
  // otherwise the old device would stay alive.
  first->Release();
  second->Release();

  // A device created after the first one is gone reuses the compiled
  // programs and still draws with them.
  m_device->Release();
  // Stored in the fixture's member because helpers such as MakeTexture and ReadBack take no device
  // argument.
  m_device = NewDevice();
  ASSERT_NE(m_device, nullptr);
  ID3DXEffect* third = Load("textured.fx");
  ASSERT_NE(third, nullptr);
  // The count is unchanged even though the first device is gone, so compiled programs must not be
  // tied to the lifetime of a device.
  EXPECT_EQ(prism::test::CompiledShaderEntryCount(), compiled);
  EXPECT_TRUE(Near(draw(third), 0xFF0000)) << "on a new device";
  third->Release();
}

TEST_F(EffectDevice, PassesThatCannotBeBuiltAreRejectedAtTheirLine) {
  const std::string shaders =
      "float4 VS(float4 p : POSITION) : POSITION { return p; }\n"
      "float4 PS() : COLOR { return 1; }\n";
  struct Case {
    std::string source;
    int line;
    const char* fragment;
  } cases[] = {
      {shaders +
           "technique T { pass P {\n VertexShader = compile vs_2_0 Nope(); PixelShader = compile ps_2_0 PS(); } }",
       4, "'Nope'"},
      {shaders + "technique T { pass P {\n VertexShader = compile ps_2_0 VS(); PixelShader = compile ps_2_0 PS(); } }",
       4, "invalid target"},
      // The stage of a pass that sets only one is compiled, and its errors count.
      {shaders + "technique T {\n pass P { VertexShader = compile vs_2_0 VS(); }\n pass Q { PixelShader = compile ps_2_0 Nope(); } }", 5, "'Nope'"},
      {shaders + "technique T { pass P {\n CullMode = <Missing>; } }", 4, "undeclared parameter 'Missing'"},
      {shaders + "float4 NotATexture;\nsampler S = sampler_state { Texture = <NotATexture>; };", 4, "not a texture"},
      {shaders + "technique T { pass P {\n VertexShader = compile vs_2_0 VS(1); PixelShader = compile ps_2_0 PS(); } }",
       4, "uniform arguments"},
      // Found by fuzzing: the HLSL compiler crashed on an entry point input without a name.
      {shaders + "float4 PS2(float : COLOR0) : COLOR { return 1; }\n"
                 "technique T { pass P { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS2(); } }",
       3, "has no name"},
  };
  for (const Case& c : cases) {
    ID3DXEffect* effect = nullptr;
    ID3DXBuffer* errors = nullptr;
    EXPECT_EQ(D3DXCreateEffect(m_device, c.source.data(), static_cast<UINT>(c.source.size()), nullptr, nullptr, 0,
                               nullptr, &effect, &errors),
              D3DXERR_INVALIDDATA)
        << c.source;
    EXPECT_EQ(effect, nullptr);
    ASSERT_NE(errors, nullptr) << c.source;
    std::string text(static_cast<const char*>(errors->GetBufferPointer()));
    // Source passed from memory has no path, so its messages begin with "memory". Only the line is
    // compared; the column is left open.
    EXPECT_EQ(text.rfind("memory(" + std::to_string(c.line) + ",", 0), 0u) << text;
    EXPECT_NE(text.find(c.fragment), std::string::npos) << text;
    errors->Release();
  }
}

// Serves #include files from memory, counting opens and closes.
struct MemoryInclude : ID3DXInclude {
  std::string contents = "#define SHADE(c) ((c) * Tint)\n";
  int opened = 0, closed = 0;
  // Hands out a pointer into contents without copying, so this object must outlive the compilation
  // and contents must not change before Close.
  STDMETHODIMP Open(D3DXINCLUDE_TYPE, LPCSTR name, LPCVOID, LPCVOID* data, UINT* bytes) override {
    // Any other name fails and is not counted, so opened counts only the requests that were
    // served.
    if (std::string(name) != "common.fxh") return E_FAIL;
    ++opened;
    *data = contents.data();
    *bytes = static_cast<UINT>(contents.size());
    return S_OK;
  }
  STDMETHODIMP Close(LPCVOID) override {
    // There is nothing to free, as the text belongs to this object; the call is only counted.
    ++closed;
    return S_OK;
  }
};

TEST_F(EffectDevice, IncludesGoThroughTheCallersHandlerAndMacrosApply) {
  MemoryInclude include;
  // The array has no length argument: the entry with null pointers ends the list and must stay
  // last.
  D3DXMACRO macros[] = {{"EXTRA", "1"}, {nullptr, nullptr}};
  ID3DXEffect* effect = nullptr;
  ID3DXBuffer* errors = nullptr;
  EXPECT_EQ(
      D3DXCreateEffectFromFileA(m_device, Data("textured.fx").c_str(), macros, &include, 0, nullptr, &effect, &errors),
      D3D_OK)
      << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
  // One open shows that the include was served by this handler, and one close shows that the file
  // was given back after use.
  EXPECT_EQ(include.opened, 1);
  EXPECT_EQ(include.closed, 1);
  if (effect) effect->Release();
  if (errors) errors->Release();
}

TEST_F(EffectDevice, ReadsAnEffectInTheStyleOfTheEra) {
  ID3DXEffect* effect = Load("sdk_style.fx");
  ASSERT_NE(effect, nullptr);
  D3DXEFFECT_DESC desc;
  ASSERT_EQ(effect->GetDesc(&desc), D3D_OK);
  EXPECT_EQ(desc.Techniques, 2u);
  // Looks the parameter up by a lower-case semantic and compares handles: both routes must lead to
  // the same parameter.
  EXPECT_EQ(effect->GetParameterBySemantic(nullptr, "worldviewprojection"),
            effect->GetParameterByName(nullptr, "matWorldViewProj"));
  D3DXHANDLE gloss = effect->GetParameterByName(nullptr, "Gloss");
  ASSERT_NE(gloss, nullptr);
  float f = 0;
  EXPECT_EQ(effect->GetFloat(gloss, &f), D3D_OK);
  EXPECT_EQ(f, 0.5f);
  D3DXHANDLE widget = effect->GetAnnotationByName(gloss, "UIWidget");
  LPCSTR text = nullptr;
  // The returned text belongs to the effect and is not freed by the caller, so it has to be
  // compared before the effect is released at the end.
  ASSERT_EQ(effect->GetString(widget, &text), D3D_OK);
  EXPECT_STREQ(text, "slider");
  ASSERT_EQ(effect->GetString("Description", &text), D3D_OK);
  EXPECT_STREQ(text, "SDK style");
  float dirs[6] = {};
  EXPECT_EQ(effect->GetFloatArray("LightDir", dirs, 6), D3D_OK);
  EXPECT_EQ(dirs[4], -1.0f);
  BOOL b = FALSE;
  EXPECT_EQ(effect->GetBool("bUseTexture", &b), D3D_OK);
  EXPECT_TRUE(b);
  D3DXHANDLE technique = effect->GetTechniqueByName("Programmable");
  D3DXHANDLE pass = effect->GetPass(technique, 0);
  D3DXPASS_DESC pd;
  ASSERT_EQ(effect->GetPassDesc(pass, &pd), D3D_OK);
  EXPECT_STREQ(pd.Name, "p0");
  EXPECT_EQ(pd.Annotations, 1u);
  // Use is judged per technique: a parameter the technique needs counts, while a descriptive
  // string does not, although both exist in the effect.
  EXPECT_TRUE(effect->IsParameterUsed("Diffuse", technique));
  EXPECT_FALSE(effect->IsParameterUsed("Description", technique));

  // The fixed-function technique sets its texture-stage states and restores them.
  IDirect3DTexture9* texture = MakeTexture();
  effect->SetTexture("Diffuse", texture);
  ASSERT_EQ(effect->SetTechnique("FixedFunction"), D3D_OK);
  DWORD op = 0;
  // Stage 0 starts out as MODULATE in Direct3D 9, the same value the pass sets. Choosing
  // SELECTARG1 first makes both the change and the restoration visible.
  m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  effect->Begin(nullptr, 0);
  effect->BeginPass(0);
  m_device->GetTextureStageState(0, D3DTSS_COLOROP, &op);
  EXPECT_EQ(op, static_cast<DWORD>(D3DTOP_MODULATE));
  IDirect3DBaseTexture9* bound = nullptr;
  m_device->GetTexture(0, &bound);
  EXPECT_EQ(bound, texture);
  // GetTexture adds a reference for the caller, which has to be given back here.
  if (bound) bound->Release();
  effect->EndPass();
  effect->End();
  // No texture was bound before Begin, so restoring the stage means unbinding the effect's
  // texture.
  m_device->GetTexture(0, &bound);
  EXPECT_EQ(bound, nullptr);
  m_device->GetTextureStageState(0, D3DTSS_COLOROP, &op);
  EXPECT_EQ(op, static_cast<DWORD>(D3DTOP_SELECTARG1)) << "End restores the stage state";
  texture->Release();
  effect->Release();
}

// Two DX9 varying rules: a pixel input no vertex output writes reads zero,
// and vertex colour outputs are saturated (2.0 arrives as 1.0, halved to 0x80).
TEST_F(EffectDevice, VaryingsFollowDx9Rules) {
  // The pixel shader adds two inputs, TEXCOORD3 and TEXCOORD5, that the vertex shader does not
  // write. Anything other than zero in them would tint the result, so one pixel can check both
  // rules.
  const std::string source =
      "float4x4 mWVP;\n"
      "struct O { float4 p : POSITION; float4 c : COLOR0; };\n"
      "O VS(float3 p : POSITION) { O o; o.p = mul(float4(p, 1), mWVP); o.c = float4(2, 0, 0, 1); return o; }\n"
      "float4 PS(float4 c : COLOR0, float4 extra : TEXCOORD3, float2 more : TEXCOORD5) : COLOR\n"
      "{ return c * 0.5 + extra + float4(more, 0, 0); }\n"
      "technique T { pass P { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(); } }\n";
  ID3DXEffect* effect = nullptr;
  ID3DXBuffer* errors = nullptr;
  ASSERT_EQ(D3DXCreateEffect(m_device, source.data(), static_cast<UINT>(source.size()), nullptr, nullptr, 0, nullptr,
                             &effect, &errors),
            D3D_OK)
      << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
  D3DXMATRIX m = ScaleThenShift();
  effect->SetMatrix("mWVP", &m);
  DrawQuadThrough(effect);
  // Red leaves the vertex shader as 2, is clamped to 1 and halved to 0x80. Without the clamp, 2 *
  // 0.5 would give full red, 0xFF0000.
  EXPECT_TRUE(Near(ReadBack()[28 * kSize + 36], 0x800000)) << std::hex << ReadBack()[28 * kSize + 36];
  effect->Release();
}

}  // namespace

// What an effect's draw costs in GL calls: a second identical draw is the
// draw alone, and a SetMatrix of a matrix only the vertex stage reads uploads
// its 64 bytes into the vertex stage's constants, once, and nothing of the
// pixel stage's.
TEST_F(EffectDevice, ADrawAfterSetMatrixUploadsTheMatrixAlone) {
  ID3DXEffect* effect = Load("textured.fx");
  ASSERT_NE(effect, nullptr);
  IDirect3DTexture9* texture = MakeTexture();
  const Vertex quad[4] = {{-0.5f, 0.5f, 0.5f, 0xFFFFFFFF, 0, 0},
                          {0.5f, 0.5f, 0.5f, 0xFFFFFFFF, 1, 0},
                          {0.5f, -0.5f, 0.5f, 0xFFFFFFFF, 1, 1},
                          {-0.5f, -0.5f, 0.5f, 0xFFFFFFFF, 0, 1}};
  IDirect3DVertexBuffer9* vertices = nullptr;
  void* bytes = nullptr;
  ASSERT_EQ(m_device->CreateVertexBuffer(sizeof quad, 0, kFVF, D3DPOOL_MANAGED, &vertices, nullptr), D3D_OK);
  ASSERT_EQ(vertices->Lock(0, 0, &bytes, 0), D3D_OK);
  std::memcpy(bytes, quad, sizeof quad);
  vertices->Unlock();
  m_device->SetStreamSource(0, vertices, 0, sizeof(Vertex));
  m_device->SetFVF(kFVF);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  const D3DXMATRIX shifted = ScaleThenShift();
  const D3DXVECTOR4 tint(1.0f, 1.0f, 1.0f, 1.0f), pale(1.0f, 1.0f, 0.5f, 1.0f);
  EXPECT_EQ(effect->SetMatrix("mWVP", &identity), D3D_OK);
  EXPECT_EQ(effect->SetTexture("DecaleTex", texture), D3D_OK);
  EXPECT_EQ(effect->SetVector("Tint", &tint), D3D_OK);

  m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.0f, 0);
  ASSERT_EQ(m_device->BeginScene(), D3D_OK);
  ASSERT_EQ(effect->Begin(nullptr, 0), D3D_OK);
  ASSERT_EQ(effect->BeginPass(0), D3D_OK);
  auto draw = [&] { EXPECT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2), D3D_OK); };
  draw();
  {
    prism_test::GLCallLog log;
    draw();
    ASSERT_EQ(log.Calls().size(), 1u) << "a second identical draw: " << log.Names();
    EXPECT_STREQ(log.Calls()[0].name, "glDrawArrays");
  }
  {
    prism_test::GLCallLog log;
    EXPECT_EQ(effect->SetMatrix("mWVP", &shifted), D3D_OK);
    EXPECT_EQ(effect->CommitChanges(), D3D_OK);
    draw();
    const auto& calls = log.Calls();
    ASSERT_EQ(calls.size(), 2u) << "SetMatrix, CommitChanges and a draw: " << log.Names();
    EXPECT_STREQ(calls[0].name, "glBufferSubData");
    EXPECT_EQ(calls[0].bytes, 64) << log.Names();
    EXPECT_STREQ(calls[1].name, "glDrawArrays");
  }
  {
    // The pixel stage's tint: its own 16 bytes (after binding its buffer for the upload).
    prism_test::GLCallLog log;
    EXPECT_EQ(effect->SetVector("Tint", &pale), D3D_OK);
    EXPECT_EQ(effect->CommitChanges(), D3D_OK);
    draw();
    long long uploaded = 0;
    for (const prism_test::GLCall& call : log.Calls()) {
      const std::string name = call.name;
      EXPECT_TRUE(name == "glBindBuffer" || name == "glBufferSubData" || name == "glDrawArrays") << log.Names();
      if (name == "glBufferSubData") uploaded += call.bytes;
    }
    EXPECT_EQ(uploaded, 16) << log.Names();
  }
  EXPECT_EQ(effect->EndPass(), D3D_OK);
  EXPECT_EQ(effect->End(), D3D_OK);
  m_device->EndScene();
  // The last draws went through the shifted matrix (its top-left texel, red,
  // lies where the first matrix put green) with the pale tint (white reads 0xFFFF80).
  const std::vector<DWORD> px = ReadBack();
  EXPECT_TRUE(Near(px[28 * kSize + 36], 0xFF0000)) << std::hex << px[28 * kSize + 36];
  EXPECT_TRUE(Near(px[36 * kSize + 44], 0xFFFF80)) << std::hex << px[36 * kSize + 44];
  vertices->Release();
  texture->Release();
  EXPECT_EQ(effect->Release(), 0u);
}
