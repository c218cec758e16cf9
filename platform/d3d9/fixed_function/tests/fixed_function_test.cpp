// Generated fixed-function programs compile and link for every operation,
// argument and lighting shape, in a GL context of the tests' own.
#include "fixed_function.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "gl_test_context.h"

namespace prism::d3d9 {
namespace {

// Builds device states, turns them into keys with MakeFixedFunctionKey and asks a
// FixedFunctionCache for the programs, where a null pointer means the driver refused the generated
// source. Nothing is drawn; linking without GL errors is the whole check. The fixture makes the
// shared context current before a test and looks for leftover GL errors after it. Each test calls
// ReleaseGL in its own body, so errors raised by the release are still seen by TearDown.
class FixedFunctionPrograms : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fixed_function_tests::MakeTestContextCurrent()) << "no GL 3.3 core context on this machine";
    // Each glGetError call clears one error flag, so the loop runs until none is left; otherwise
    // TearDown would blame this test for older errors.
    while (glGetError() != GL_NO_ERROR) {
    }
  }
  void TearDown() override { EXPECT_EQ(glGetError(), GLenum{GL_NO_ERROR}) << "GL errors during the test"; }
};

TEST_F(FixedFunctionPrograms, EveryStageOperationAndArgumentLinks) {
  FixedFunctionCache cache;
  VertexLayout layout;
  ASSERT_TRUE(LayoutFromFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2, layout));
  const DWORD args[] = {D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTA_SPECULAR, D3DTA_TEMP,
                        D3DTA_CONSTANT, D3DTA_TEXTURE | D3DTA_COMPLEMENT | D3DTA_ALPHAREPLICATE};
  auto* texture = reinterpret_cast<IDirect3DBaseTexture9*>(0x10);  // only its presence counts
  for (DWORD op = D3DTOP_SELECTARG1; op <= D3DTOP_LERP; ++op) {
    for (DWORD arg : args) {
      DeviceState state;
      SetDefaultState(state, 64, 64, true);
      state.textures[0] = state.textures[1] = texture;
      for (int stage = 0; stage < 2; ++stage) {
        DWORD* ts = state.stageStates[stage];
        ts[D3DTSS_COLOROP] = ts[D3DTSS_ALPHAOP] = op;
        // The argument under test goes to different slots for colour and alpha; COLORARG2 and
        // ALPHAARG1 keep what SetDefaultState gave them.
        ts[D3DTSS_COLORARG1] = ts[D3DTSS_ALPHAARG2] = arg;
        ts[D3DTSS_COLORARG0] = ts[D3DTSS_ALPHAARG0] = arg;
        // Stage 0 writes TEMP and stage 1 CURRENT, so both destinations are generated, and a TEMP
        // argument in stage 1 reads what stage 0 wrote.
        ts[D3DTSS_RESULTARG] = stage == 0 ? D3DTA_TEMP : D3DTA_CURRENT;
        ts[D3DTSS_TEXCOORDINDEX] = 1;
        // Cycles the component count through 1 to 4: SELECTARG1 is 2 and gives 3, the next
        // operation gives 4, the one after gives 1. Projection is added only for the plain texture
        // argument.
        ts[D3DTSS_TEXTURETRANSFORMFLAGS] = (op % 4 + 1) | (arg == D3DTA_TEXTURE ? D3DTTFF_PROJECTED : 0);
      }
      FixedFunctionKey key;
      MakeFixedFunctionKey(state, layout, false, key);
      EXPECT_NE(cache.Get(key), nullptr) << "op " << op << " arg " << arg;
    }
  }
  cache.ReleaseGL();
}

TEST_F(FixedFunctionPrograms, LightingAlphaTestAndClipPlaneShapesLink) {
  FixedFunctionCache cache;
  for (DWORD fvf : {DWORD{D3DFVF_XYZ}, DWORD{D3DFVF_XYZ | D3DFVF_NORMAL}, DWORD{D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE},
                    DWORD{D3DFVF_XYZRHW | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE4(0)}}) {
    VertexLayout layout;
    ASSERT_TRUE(LayoutFromFVF(fvf, layout));
    for (DWORD func = D3DCMP_NEVER; func <= D3DCMP_ALWAYS; ++func) {
      DeviceState state;
      SetDefaultState(state, 64, 64, true);
      state.renderStates[D3DRS_ALPHATESTENABLE] = TRUE;
      state.renderStates[D3DRS_ALPHAFUNC] = func;
      // The comparison function doubles as a clip plane mask: it runs from 1 to 8, so 3 enables
      // planes 0 and 1, and 8 enables plane 3 alone.
      state.renderStates[D3DRS_CLIPPLANEENABLE] = func & 0x3F;
      state.renderStates[D3DRS_AMBIENTMATERIALSOURCE] = D3DMCS_COLOR1;
      for (int i = 0; i < 3; ++i) {
        state.lights[i].set = true;
        state.lights[i].enabled = TRUE;
        // The light types are consecutive, so lights 0, 1 and 2 become point, spot and
        // directional.
        state.lights[i].light.Type = static_cast<D3DLIGHTTYPE>(D3DLIGHT_POINT + i);
      }
      for (bool emulate : {false, true}) {
        FixedFunctionKey key;
        MakeFixedFunctionKey(state, layout, emulate, key);
        EXPECT_NE(cache.Get(key), nullptr) << "fvf 0x" << std::hex << fvf << " func " << func;
      }
    }
  }
  cache.ReleaseGL();
}

}  // namespace
}  // namespace prism::d3d9
