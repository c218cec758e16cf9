// The fixed-function pipeline drawn by a device: lighting, generated texture
// coordinates; an effect's program override takes over the draws. (Every
// shape of generated program is linked by the module's own tests.)
#include <prism_testing/device_hooks.h>

#include "draw_test_device.h"

#include <epoxy/gl.h>

#include <string>

namespace d3d9_pipeline_tests {
namespace {

using FixedFunction = DrawTest;

// Lighting on with one directional light straight at the quad and a white
// material: the quad is lit by the light's diffuse colour.
// The lighting model's parts, each on a quad facing the camera (identity
// view and projection, the quad at depth 0.5): a directional light's colour
// on the material, a spot light's cone, specular highlights under
// SPECULARENABLE, and normals made unit only by NORMALIZENORMALS.
TEST_F(FixedFunction, LightingModel) {
  struct Vertex {
    float x, y, z, nx, ny, nz;
  };
  // The caps promise what this table draws: eight lights of every type, colour sources, a local viewer.
  D3DCAPS9 caps = {};
  ASSERT_EQ(m_device->GetDeviceCaps(&caps), D3D_OK);
  EXPECT_EQ(caps.MaxActiveLights, 8u);
  const DWORD lighting = D3DVTXPCAPS_MATERIALSOURCE7 | D3DVTXPCAPS_DIRECTIONALLIGHTS | D3DVTXPCAPS_POSITIONALLIGHTS |
                         D3DVTXPCAPS_LOCALVIEWER;
  EXPECT_EQ(caps.VertexProcessingCaps & lighting, lighting);
  D3DLIGHT9 spot = {};
  spot.Type = D3DLIGHT_SPOT;
  spot.Diffuse = {1, 1, 1, 1};
  spot.Position = {0, 0, 0};
  spot.Direction = {0, 0, 1};
  spot.Range = 10;
  spot.Attenuation0 = 1;
  spot.Theta = 1.0f;  // radians: full light within 29 degrees of the axis
  spot.Phi = 2.0f;    // none beyond 57 degrees
  spot.Falloff = 1;
  D3DLIGHT9 tinted = {};
  tinted.Type = D3DLIGHT_DIRECTIONAL;
  tinted.Diffuse = {0.5f, 0.25f, 1.0f, 1.0f};
  tinted.Direction = {0.0f, 0.0f, 1.0f};
  D3DLIGHT9 directional = {};
  directional.Type = D3DLIGHT_DIRECTIONAL;
  directional.Diffuse = {1, 1, 1, 1};
  directional.Specular = {1, 1, 1, 1};
  directional.Direction = {0, 0, 1};
  const struct {
    const char* what;
    D3DLIGHT9 light;
    float size;  // half the quad's side; lighting is per vertex, at its corners
    float normalLength;
    bool specular, normalize, localViewer;
    D3DCOLORVALUE diffuse;  // of the material; its specular is white, power 10
    int x, y;
    uint32_t expected;  // 0xRRGGBB
  } cases[] = {
      {"directional light on the material", tinted, 1, 1, false, false, false, {1, 1, 1, 1}, 32, 32, 0x8040FF},
      // Corners 16 degrees off the axis: inside the inner cone (cos 16 = 0.96 of N.L).
      {"spot, inside its cone", spot, 0.1f, 1, false, false, false, {1, 1, 1, 1}, 32, 32, 0xF5F5F5},
      // Corners 70 degrees off the axis: outside the outer cone.
      {"spot, outside its cone", spot, 1, 1, false, false, false, {1, 1, 1, 1}, 32, 32, 0x000000},
      {"specular, infinite viewer", directional, 1, 1, true, false, false, {0, 0, 0, 1}, 32, 32, 0xFFFFFF},
      // LOCALVIEWER (the default): each corner's own view vector, 35 degrees
      // off the light's reflection: 0.816^10 of the light.
      {"specular, local viewer", directional, 1, 1, true, false, true, {0, 0, 0, 1}, 32, 32, 0x222222},
      {"no specular without SPECULARENABLE", directional, 1, 1, false, false, false, {0, 0, 0, 1}, 32, 32, 0x000000},
      {"short normals as they are", directional, 1, 0.5f, false, false, false, {1, 1, 1, 1}, 32, 32, 0x808080},
      {"short normals normalized", directional, 1, 0.5f, false, true, false, {1, 1, 1, 1}, 32, 32, 0xFFFFFF},
  };
  for (const auto& c : cases) {
    const float n = -c.normalLength;
    const float e = c.size;
    const Vertex quad[4] = {{-e, e, 0.5f, 0, 0, n}, {e, e, 0.5f, 0, 0, n}, {e, -e, 0.5f, 0, 0, n},
                            {-e, -e, 0.5f, 0, 0, n}};
    D3DMATERIAL9 material = {};
    material.Diffuse = c.diffuse;
    material.Specular = {1, 1, 1, 1};
    material.Power = 10;
    m_device->SetMaterial(&material);
    m_device->SetLight(0, &c.light);
    m_device->LightEnable(0, TRUE);
    m_device->SetRenderState(D3DRS_SPECULARENABLE, c.specular);
    m_device->SetRenderState(D3DRS_NORMALIZENORMALS, c.normalize);
    m_device->SetRenderState(D3DRS_LOCALVIEWER, c.localViewer);
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    m_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    m_device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
    Begin();
    ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(Vertex)), D3D_OK);
    const uint32_t pixel = At(End(), c.x, c.y);
    for (int shift : {16, 8, 0})
      EXPECT_NEAR(static_cast<int>((pixel >> shift) & 0xFF), static_cast<int>((c.expected >> shift) & 0xFF), 2)
          << c.what << std::hex << " " << pixel;
  }
}

// Coordinates generated in camera space pick the texel: a 2 x 2 texture
// (red, green / blue, white) read at the camera-space normal, position,
// reflection or sphere-map point of a quad facing the camera.
TEST_F(FixedFunction, TextureCoordinatesGeneratedInCameraSpace) {
  struct Vertex {
    float x, y, z, nx, ny, nz;
  };
  // Normal (0.25, 0.25, -1): at (0.25, 0.25) of the texture, red; the
  // position (0.75, 0.75, 0.5) of the quad's centre is at the white texel.
  // Seen from the eye (LOCALVIEWER's default) that centre reflects the view
  // up and right, (0.69, 0.69, 0.24): white, and on the sphere map at
  // (0.78, 0.22), upper right, as texture rows run down: green.
  const Vertex quad[4] = {{0.5f, 1, 0.5f, 0.25f, 0.25f, -1}, {1, 1, 0.5f, 0.25f, 0.25f, -1},
                          {1, 0.5f, 0.5f, 0.25f, 0.25f, -1}, {0.5f, 0.5f, 0.5f, 0.25f, 0.25f, -1}};
  const DWORD texels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  IDirect3DTexture9* texture = MakeTexture(2, 2, D3DFMT_A8R8G8B8, texels);
  ASSERT_NE(texture, nullptr);
  const struct {
    const char* what;
    DWORD index;
    uint32_t expected;
  } cases[] = {
      {"camera-space normal", D3DTSS_TCI_CAMERASPACENORMAL, 0xFF0000},
      {"camera-space position", D3DTSS_TCI_CAMERASPACEPOSITION, 0xFFFFFF},
      {"camera-space reflection vector", D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR, 0xFFFFFF},
      {"sphere map", D3DTSS_TCI_SPHEREMAP, 0x00FF00},
  };
  for (const auto& c : cases) {
    m_device->SetTexture(0, texture);
    m_device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    m_device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    m_device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    m_device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    m_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    m_device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, c.index);
    m_device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
    Begin();
    ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(Vertex)), D3D_OK);
    const uint32_t pixel = At(End(), 56, 8) & 0xFFFFFF;
    EXPECT_EQ(pixel, c.expected) << c.what << std::hex << " " << pixel;
  }
  m_device->SetTexture(0, nullptr);
  texture->Release();
}

// The sphere map without LOCALVIEWER: the reflection of the viewing axis
// about the normal n lands at (nx / 2 + 0.5, -ny / 2 + 0.5), so a 4 x 4
// texture whose texels name their column and row shows where each normal
// reads (a sphere measured from +z instead of -z, or v not flipped, reads
// another texel).
TEST_F(FixedFunction, SphereMapReadsTheNormalsPointOnTheSphere) {
  struct Vertex {
    float x, y, z, nx, ny, nz;
  };
  D3DCAPS9 caps = {};
  ASSERT_EQ(m_device->GetDeviceCaps(&caps), D3D_OK);
  EXPECT_EQ(caps.VertexProcessingCaps & (D3DVTXPCAPS_TEXGEN | D3DVTXPCAPS_TEXGEN_SPHEREMAP),
            DWORD{D3DVTXPCAPS_TEXGEN | D3DVTXPCAPS_TEXGEN_SPHEREMAP});
  DWORD texels[16];
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column)
      texels[row * 4 + column] = 0xFF000000 | (0x20 + 0x40 * column) << 16 | (0x20 + 0x40 * row) << 8;
  IDirect3DTexture9* texture = MakeTexture(4, 4, D3DFMT_A8R8G8B8, texels);
  ASSERT_NE(texture, nullptr);
  const struct {
    float nx, ny, nz;
    int column, row;  // of the texel read
  } cases[] = {
      {0.25f, 0.25f, -1, 2, 1},  // (0.62, 0.38)
      {-0.8f, -0.3f, -1, 0, 2},  // (0.20, 0.61)
      {0.9f, -0.9f, -1, 3, 3},   // (0.78, 0.78)
      {-0.6f, 0.6f, -1, 1, 1},   // (0.27, 0.27)
      {0.3f, 0.9f, -0.3f, 2, 0},  // (0.65, 0.05): a normal tilted far up
  };
  for (const auto& c : cases) {
    const Vertex quad[4] = {{-1, 1, 0.5f, c.nx, c.ny, c.nz}, {1, 1, 0.5f, c.nx, c.ny, c.nz},
                            {1, -1, 0.5f, c.nx, c.ny, c.nz}, {-1, -1, 0.5f, c.nx, c.ny, c.nz}};
    m_device->SetTexture(0, texture);
    m_device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    m_device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_device->SetRenderState(D3DRS_LOCALVIEWER, FALSE);
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    m_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    m_device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_SPHEREMAP);
    m_device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
    Begin();
    ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(Vertex)), D3D_OK);
    const uint32_t pixel = At(End(), 32, 32);
    const int column = static_cast<int>(((pixel >> 16) & 0xFF) / 0x40), row = static_cast<int>(((pixel >> 8) & 0xFF) / 0x40);
    EXPECT_EQ(column, c.column) << "normal " << c.nx << "," << c.ny << "," << c.nz << std::hex << " " << pixel;
    EXPECT_EQ(row, c.row) << "normal " << c.nx << "," << c.ny << "," << c.nz << std::hex << " " << pixel;
  }
  m_device->SetTexture(0, nullptr);
  texture->Release();
}

GLuint Compile(GLenum type, const char* source) {
  GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  EXPECT_TRUE(ok);
  return shader;
}

// An effect's program draws instead of the fixed-function one, its inputs
// bound by semantic at the locations it declares; clearing the override
// brings the fixed-function program back.
TEST_F(FixedFunction, ProgramOverrideDrawsWithInputsBoundBySemantic) {
  ASSERT_TRUE(prism::test::MakeDeviceCurrent(m_device));
  const char* vs =
      "#version 330 core\n"
      "layout(location = 5) in vec4 position;\n"
      "layout(location = 3) in vec4 color;\n"
      "out vec4 vColor;\n"
      "void main() { gl_Position = vec4(position.xyz, 1.0); vColor = color; }\n";
  const char* fs =
      "#version 330 core\n"
      "in vec4 vColor;\nout vec4 fragColor;\n"
      "void main() { fragColor = vColor; }\n";
  GLuint program = glCreateProgram();
  GLuint v = Compile(GL_VERTEX_SHADER, vs), f = Compile(GL_FRAGMENT_SHADER, fs);
  glAttachShader(program, v);
  glAttachShader(program, f);
  glLinkProgram(program);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint linked = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  ASSERT_TRUE(linked);

  const prism::test::ProgramInput inputs[] = {{D3DDECLUSAGE_POSITION, 0, 5}, {D3DDECLUSAGE_COLOR, 0, 3}};

  struct Vertex {
    float x, y, z;
    D3DCOLOR color;
  };
  // The right half of clip space, in red.
  const Vertex quad[4] = {{0, 1, 0.5f, 0xFFFF0000}, {1, 1, 0.5f, 0xFFFF0000}, {1, -1, 0.5f, 0xFFFF0000},
                          {0, -1, 0.5f, 0xFFFF0000}};
  m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
  m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  m_device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF00FF00);
  m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  m_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
  m_device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);

  ASSERT_TRUE(prism::test::DrawWithGLProgram(m_device, program, inputs, 2));
  Begin();
  ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(Vertex)), D3D_OK);
  auto pixels = End();
  // Red only if the colour came in at location 3 with its BGRA bytes in order.
  EXPECT_EQ(At(pixels, 48, 32), 0xFFFF0000u);
  EXPECT_EQ(At(pixels, 16, 32), 0xFF000000u);

  ASSERT_TRUE(prism::test::DrawWithGLProgram(m_device, 0, nullptr, 0));
  Begin();
  ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(Vertex)), D3D_OK);
  pixels = End();
  EXPECT_EQ(At(pixels, 48, 32), 0xFF00FF00u);
  ASSERT_TRUE(prism::test::MakeDeviceCurrent(m_device));
  glDeleteProgram(program);
}

}  // namespace
}  // namespace d3d9_pipeline_tests
