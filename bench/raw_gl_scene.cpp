// RawScene: plain OpenGL set-up and per-frame drawing of the viewer's frame.
// Constants below are the viewer's (start angles, colours, camera, font layout).
#include "raw_gl_scene.h"

#include <algorithm>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "raw_gl_math.h"

namespace {

// D3D pixel centres lie on integer coordinates, GL's half a pixel further on.
constexpr float kPixelCentreOffset = 0.5f - 1.0f / 256.0f;
// On a little-endian machine an ARGB value lies in memory as B, G, R, A, which is why kFlatVS
// swizzles the colour with bgra. The zero alpha here has no effect, since the marker is drawn with
// blending off.
constexpr unsigned kMarkerColour = 0x00FFFFC0;  // D3DCOLOR, ARGB
constexpr unsigned kTextColour = 0xFFFFFF00;
// Angles given as bit patterns are exact floats, with no rounding from a decimal literal.
const float kObjectPitch = std::bit_cast<float>(0xBEE00086u);
const float kObjectYaw = 1.0f;
const float kLightPitch = std::bit_cast<float>(0x3EB08894u);
const float kLightYaw = std::bit_cast<float>(0xBF38F0FAu);

// Maps pixel coordinates straight to clip space and flips y, since pixels count downwards. In a
// frame 500 wide, x = 0 gives (0 + 0.496) * 0.004 - 1 = -0.998. w is fixed at 1, so z passes
// through as depth and the fourth position component goes unused.
const char* const kFlatVS = R"(#version 330
uniform vec4 viewport;  // 2/width, 2/height, pixel-centre offset, 0
layout(location = 0) in vec4 position;  // x, y in pixels, z 0..1, rhw
layout(location = 1) in vec4 colour;
layout(location = 2) in vec2 uv;
out vec4 vColour;
out vec2 vUV;
void main() {
  gl_Position = vec4((position.x + viewport.z) * viewport.x - 1.0, 1.0 - (position.y + viewport.z) * viewport.y,
                     position.z, 1.0);
  vColour = colour.bgra;
  vUV = uv;
})";

const char* const kFlatFS = R"(#version 330
in vec4 vColour;
in vec2 vUV;
layout(location = 0) out vec4 outColour;
void main() { outColour = vColour; })";

// Texture times diffuse, alpha test at 8/255 (the font's ALPHAREF 8, GREATEREQUAL).
const char* const kTexturedFS = R"(#version 330
uniform sampler2D atlas;
in vec4 vColour;
in vec2 vUV;
layout(location = 0) out vec4 outColour;
void main() {
  vec4 c = texture(atlas, vUV) * vColour;
  if (c.a < 8.0 / 255.0) discard;
  outColour = c;
})";

// Returns the shader even when it does not compile. Its log is printed here, and the failure then
// shows up in Link, which returns 0.
GLuint CompileStage(GLenum type, const char* source) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    fprintf(stderr, "raw_gl: shader: %s\n", log);
  }
  return s;
}

GLuint Link(const char* vs, const char* fs) {
  GLuint p = glCreateProgram();
  GLuint v = CompileStage(GL_VERTEX_SHADER, vs), f = CompileStage(GL_FRAGMENT_SHADER, fs);
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // A shader attached to a program is only marked for deletion and goes away with the program, so
  // nothing needs to keep v and f.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    fprintf(stderr, "raw_gl: link: %s\n", log);
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

// Returns 0 when the file cannot be read. The new texture stays bound to the active unit.
GLuint LoadTexture(const std::string& path) {
  int w = 0, h = 0, n = 0;
  // The 4 asks for RGBA whatever the file holds. That matches the upload format below and makes
  // each row a multiple of 4 bytes, as GL's default unpack alignment expects.
  unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 4);
  if (!pixels) {
    fprintf(stderr, "raw_gl: cannot read %s\n", path.c_str());
    return 0;
  }
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  glGenerateMipmap(GL_TEXTURE_2D);
  // The effect's sampler: trilinear, wrapping in u, clamped in v.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  stbi_image_free(pixels);
  return t;
}

}  // namespace

// Needs a current GL context. The dump's data is copied into GL objects and m_font, so the caller
// may drop the dump afterwards, as main in raw_gl does.
bool RawScene::Init(const SceneDump& dump, const std::string& mediaDir, int width, int height) {
  m_width = width;
  m_height = height;
  glGenFramebuffers(1, &m_fbo);
  glGenRenderbuffers(1, &m_colour);
  glGenRenderbuffers(1, &m_depth);
  glBindRenderbuffer(GL_RENDERBUFFER, m_colour);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colour);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depth);
  // A zero width or height ends here too, since an attachment without area leaves the framebuffer
  // incomplete.
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
  // Row 0 of the framebuffer is the top row and depth runs 0..1, as in Direct3D.
  glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
  // Set once for the life of the scene: drawing goes to m_fbo at this fixed size, and the blit in
  // ShowInWindow ignores the viewport.
  glViewport(0, 0, width, height);
  // The order matters: InitMesh looks up attribute locations in the program that InitEffect links.
  // The first failure stops the chain, and glGetError at the end catches errors that the calls
  // above did not test for.
  return InitEffect(dump) && InitMesh(dump, mediaDir) && InitOverlay(dump) && glGetError() == GL_NO_ERROR;
}

bool RawScene::InitEffect(const SceneDump& dump) {
  m_effect = Link(dump.vertexGlsl.c_str(), dump.pixelGlsl.c_str());
  if (!m_effect) return false;
  // Both stages declare the same std140 globals, so one buffer serves both blocks.
  glGenBuffers(1, &m_globals);
  // Draw fills this layout: the matrix in bytes 0 to 63, the light vector in 64 to 79 and the
  // shift at 80, rounded up to a multiple of 16 as std140 does.
  m_blockSize = 96;
  m_block.assign(static_cast<size_t>(m_blockSize), 0);
  glBindBuffer(GL_UNIFORM_BUFFER, m_globals);
  glBufferData(GL_UNIFORM_BUFFER, m_blockSize, nullptr, GL_DYNAMIC_DRAW);
  const char* blocks[2] = {"PrismVertexGlobals", "PrismPixelGlobals"};
  for (GLuint b = 0; b < 2; ++b) {
    GLuint index = glGetUniformBlockIndex(m_effect, blocks[b]);
    // A program without this block is accepted, since a stage that uses none of the globals may
    // not have one.
    if (index == GL_INVALID_INDEX) continue;
    glUniformBlockBinding(m_effect, index, b);
    glBindBufferBase(GL_UNIFORM_BUFFER, b, m_globals);
  }
  glUseProgram(m_effect);
  glUniform1i(glGetUniformLocation(m_effect, "DecaleSamp"), 0);
  // Half a pixel, less a small margin, in clip units: at 500 x 375 this is 2 * 0.496 / 500 =
  // 0.00198 in x and -0.00265 in y. It depends only on the frame size, so it is set once.
  glUniform4f(glGetUniformLocation(m_effect, "prism_PositionFixup"), 2.0f * kPixelCentreOffset / m_width,
              -2.0f * kPixelCentreOffset / m_height, 1.0f, 0.0f);
  return true;
}

bool RawScene::InitMesh(const SceneDump& dump, const std::string& mediaDir) {
  glGenVertexArrays(1, &m_meshVao);
  glBindVertexArray(m_meshVao);
  glGenBuffers(1, &m_meshVbo);
  glBindBuffer(GL_ARRAY_BUFFER, m_meshVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(dump.vertices.size()), dump.vertices.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &m_meshIbo);
  // The vertex array records this binding, so Draw gets the indices back by binding m_meshVao
  // alone.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_meshIbo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(dump.indices.size()), dump.indices.data(),
               GL_STATIC_DRAW);
  m_indexType = dump.index32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
  m_indexSize = dump.index32 ? 4 : 2;
  // Position, normal, one 2D texture coordinate (the mesh's FVF).
  if (dump.fvf != 0x112 || dump.stride != 32) {
    fprintf(stderr, "raw_gl: unexpected vertex format 0x%X\n", dump.fvf);
    return false;
  }
  const struct {
    const char* name;
    GLint size;
    size_t offset;
  } attributes[] = {{"Pos", 3, 0}, {"Normal", 3, 12}, {"Tex", 2, 24}};
  for (const auto& a : attributes) {
    GLint location = glGetAttribLocation(m_effect, a.name);
    // An attribute the linked program does not use has location -1 and is passed over.
    if (location < 0) continue;
    glEnableVertexAttribArray(static_cast<GLuint>(location));
    glVertexAttribPointer(static_cast<GLuint>(location), a.size, GL_FLOAT, GL_FALSE, 32,
                          reinterpret_cast<const void*>(a.offset));
  }
  for (const SceneSubset& s : dump.subsets) {
    GLuint texture = 0;
    if (!s.texture.empty()) {
      texture = LoadTexture(mediaDir + "/" + s.texture);
      if (!texture) return false;
    }
    // Faces become indices: faceStart 100 and faceCount 50 give first = 300 and count = 150.
    m_subsets.push_back({static_cast<GLsizei>(s.faceStart * 3), static_cast<GLsizei>(s.faceCount * 3), texture});
  }
  return true;
}

bool RawScene::InitOverlay(const SceneDump& dump) {
  m_flat = Link(kFlatVS, kFlatFS);
  m_textured = Link(kFlatVS, kTexturedFS);
  if (!m_flat || !m_textured) return false;
  // Uniform values belong to a program, so each of the two needs its own copy although they share
  // kFlatVS.
  for (GLuint p : {m_flat, m_textured}) {
    glUseProgram(p);
    glUniform4f(glGetUniformLocation(p, "viewport"), 2.0f / m_width, 2.0f / m_height, kPixelCentreOffset, 0.0f);
  }
  glUniform1i(glGetUniformLocation(m_textured, "atlas"), 1);

  // Both overlays use the text vertex layout; the marker leaves uv unused.
  auto makeVao = [](GLuint& vao, GLuint& vbo) {
    // TextVertex holds the position at byte 0, the packed colour at 12 and uv at 16. Each buffer
    // has room for 4096 vertices, and the vertex array remembers which buffer its attributes read.
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, 4096 * sizeof(TextVertex), nullptr, GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    // Three floats feed a vec4 input; GL fills in the fourth component as 1.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(TextVertex), nullptr);
    glVertexAttrib4f(0, 0, 0, 0, 1);
    glEnableVertexAttribArray(1);
    // Normalised bytes reach the shader as 0 to 1, so 0xFF becomes 1.0.
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(TextVertex), reinterpret_cast<const void*>(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(TextVertex), reinterpret_cast<const void*>(16));
  };
  makeVao(m_markerVao, m_markerVbo);
  makeVao(m_textVao, m_textVbo);

  // The atlas stays bound to unit 1, so Draw can change mesh textures on unit 0 without disturbing
  // it. The active unit must go back to 0 afterwards, because Draw binds without choosing one.
  glActiveTexture(GL_TEXTURE1);
  glGenTextures(1, &m_atlas);
  glBindTexture(GL_TEXTURE_2D, m_atlas);
  // Rows are packed at 2 bytes a texel. With the default alignment of 4, an odd width such as 129
  // would be read as 260 bytes a row instead of 258 and the image would shear.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
  // This format and type read each 16-bit texel with alpha in the top four bits, then red, green
  // and blue.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA4, static_cast<GLsizei>(dump.atlasWidth),
               static_cast<GLsizei>(dump.atlasHeight), 0, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, dump.atlas.data());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // The atlas has a single level, and GL's default minifying filter needs mipmaps, so the texture
  // would be incomplete without this.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glActiveTexture(GL_TEXTURE0);

  std::memcpy(m_font.glyphBox, dump.glyphBox, sizeof m_font.glyphBox);
  m_font.glyphPad = dump.glyphPad;
  m_font.atlasScale = dump.atlasScale;
  m_font.atlasWidth = dump.atlasWidth;
  m_font.atlasHeight = dump.atlasHeight;
  // The five lines have fewer than 200 characters, so at six vertices each they stay below 1,200.
  // Reserving here spares Draw any growth of the vector, and the text also fits the 4096-vertex
  // buffer.
  m_text.reserve(4096);
  return true;
}

// t is in seconds and drives only the shift below; the angles are constants, so the geometry is
// the same in each frame.
void RawScene::Draw(float t) {
  // With row vectors the left factor acts first: the turn about y, then the tilt about x.
  const Mat4 light = Multiply(RotationY(kLightYaw), RotationX(kLightPitch));
  const Mat4 world = Multiply(RotationY(kObjectYaw), RotationX(kObjectPitch));
  const Mat4 view = ViewFromMinusFour();
  const Mat4 proj = PerspectiveFovLH(3.14159265f / 4, static_cast<float>(m_width) / m_height, 1.0f, 100.0f);
  const Mat4 viewProj = Multiply(view, proj);
  const Mat4 wvp = Multiply(world, viewProj);
  const float start[4] = {0.0f, 0.0f, -3.0f, 0.0f};
  float lightPos[4], objectLight[4];
  Transform(start, light, lightPos);
  // Takes the light into the mesh's own space, which is the form the globals block receives.
  Transform(lightPos, Transpose(world), objectLight);  // a rotation's inverse

  // The whole state is set again each frame: DrawOverlay leaves blending on and depth testing off,
  // and ShowInWindow leaves another draw framebuffer bound.
  glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
  glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
  glClearDepth(1.0);
  // glClear obeys the depth mask, so writing has to be on before the clear.
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);

  // The globals block: the matrix as HLSL's column-major constants, then the light and the shift.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) std::memcpy(&m_block[r * 16 + c * 4], &wvp.m[c][r], 4);
  std::memcpy(&m_block[64], objectLight, 16);
  // The shift runs from 0 to 1 every ten seconds: t = 25 gives 2.5, which fmod cuts to 0.5.
  // Wrapping keeps the value small, and so precise, in long runs.
  const float shift = static_cast<float>(std::fmod(static_cast<double>(t) * 0.1f, 1.0));
  std::memcpy(&m_block[80], &shift, 4);
  glBindBuffer(GL_UNIFORM_BUFFER, m_globals);
  glBufferSubData(GL_UNIFORM_BUFFER, 0, m_blockSize, m_block.data());

  glUseProgram(m_effect);
  glBindVertexArray(m_meshVao);
  for (const Subset& s : m_subsets) {
    // Unit 0 is active here. Texture 0 takes away the image of the subset before.
    glBindTexture(GL_TEXTURE_2D, s.texture);
    // The offset is in bytes: first = 300 with 16-bit indices starts at byte 600.
    glDrawElements(GL_TRIANGLES, s.count, m_indexType, reinterpret_cast<const void*>(s.first * m_indexSize));
  }

  // The light marker: a 6 x 6 square at the light's screen position and depth.
  const float point[4] = {lightPos[0], lightPos[1], lightPos[2], 1.0f};
  float v[4];
  // point has w = 1, unlike lightPos with its 0, so the view's translation takes effect.
  Transform(point, viewProj, v);
  // The divide by w gives -1 to 1, which is then scaled to pixels with y turned downwards. A light
  // on the view axis lands at 250, 187.5 in a 500 x 375 frame.
  const float sx = m_width * (0.5f * v[0] / v[3] + 0.5f), sy = m_height * (-0.5f * v[1] / v[3] + 0.5f);
  const float z = v[2] / v[3];
  const TextVertex marker[4] = {{sx - 3, sy - 3, z, kMarkerColour, 0, 0},
                                {sx + 3, sy - 3, z, kMarkerColour, 0, 0},
                                {sx + 3, sy + 3, z, kMarkerColour, 0, 0},
                                {sx - 3, sy + 3, z, kMarkerColour, 0, 0}};
  // The marker is drawn whichever way its corners wind. Depth testing is still on, so the mesh can
  // hide it.
  glDisable(GL_CULL_FACE);
  glUseProgram(m_flat);
  glBindVertexArray(m_markerVao);
  glBindBuffer(GL_ARRAY_BUFFER, m_markerVbo);
  glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof marker, marker);
  glDrawArrays(GL_TRIANGLE_FAN, 0, 4);

  // The text comes last because it blends over the finished picture.
  DrawOverlay();
}

// Appends six vertices for each visible character to m_text, and the string's first vertex to
// m_textStarts. x and y are the top left corner in pixels, with y growing downwards.
void RawScene::AddString(float x, float y, const char* text) {
  const float w = static_cast<float>(m_font.atlasWidth), h = static_cast<float>(m_font.atlasHeight);
  const float pad = static_cast<float>(2 * m_font.glyphPad);
  m_textStarts.push_back(static_cast<GLint>(m_text.size()));
  // Glyph boxes carry glyphPad pixels on either side, so the pen starts that far to the left and
  // the visible part begins at the x asked for.
  x -= static_cast<float>(m_font.glyphPad);
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    // The table starts at the space character, so valid indices run from 0 to 94. Other bytes are
    // dropped without moving the pen.
    if (*p < 32 || *p > 126) continue;
    const float* box = m_font.glyphBox[*p - 32];
    // The box is in texture coordinates; times the atlas size it is in texels, and over atlasScale
    // in pixels. A box 0.125 wide in a 256-texel atlas at scale 1 is 32 pixels.
    const float gw = (box[2] - box[0]) * w / m_font.atlasScale, gh = (box[3] - box[1]) * h / m_font.atlasScale;
    // A space only moves the pen.
    if (*p != ' ') {
      // The half pixel is Direct3D's offset for lining texels up with pixels; kFlatVS adds nearly
      // all of it back.
      const float l = x - 0.5f, r = x + gw - 0.5f, t = y - 0.5f, b = y + gh - 0.5f;
      const TextVertex q[6] = {{l, b, 0.9f, kTextColour, box[0], box[3]}, {l, t, 0.9f, kTextColour, box[0], box[1]},
                               {r, b, 0.9f, kTextColour, box[2], box[3]}, {r, t, 0.9f, kTextColour, box[2], box[1]},
                               {r, b, 0.9f, kTextColour, box[2], box[3]}, {l, t, 0.9f, kTextColour, box[0], box[1]}};
      m_text.insert(m_text.end(), q, q + 6);
    }
    // Takes off the padding of both sides: a 32-pixel box with glyphPad 3 advances by 26.
    x += gw - pad;
  }
}

void RawScene::DrawOverlay() {
  const float H = static_cast<float>(m_height);
  // clear keeps the capacity, so later frames reuse the same memory.
  m_text.clear();
  m_textStarts.clear();
  // The viewer's five lines (the first two with the length they have on this machine).
  AddString(2.0f, 20.0f, "HAL (pure hw vp): llvmpipe (LLVM 15.0.6, 256 bits)");
  AddString(2.0f, 0.0f, "253.63 fps (500x375), X8R8G8B8 (D16)");
  AddString(2.0f, H - 20.0f, "Arrow keys: Up=0 Down=0 Left=0 Right=0");
  AddString(2.0f, H - 40.0f, "Use arrow keys to rotate object");
  AddString(2.0f, H - 60.0f, "Press 'F2' to configure display");
  // An end mark, so that the last string's length is also a difference of two neighbours: five
  // strings make six entries.
  m_textStarts.push_back(static_cast<GLint>(m_text.size()));

  // The text lies over the picture whatever depth is stored there.
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(m_textured);
  glBindVertexArray(m_textVao);
  glBindBuffer(GL_ARRAY_BUFFER, m_textVbo);
  // Passing null asks for fresh storage, so the driver need not wait for a previous frame's draw
  // that still reads the old contents.
  glBufferData(GL_ARRAY_BUFFER, 4096 * sizeof(TextVertex), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(m_text.size() * sizeof(TextVertex)), m_text.data());
  // One draw per string, as the font does.
  for (size_t i = 0; i + 1 < m_textStarts.size(); ++i)
    glDrawArrays(GL_TRIANGLES, m_textStarts[i], m_textStarts[i + 1] - m_textStarts[i]);
}

// Copies the last drawn frame to the window surface; the caller swaps afterwards. Sizes are in
// device pixels, so main multiplies by the window's scale factor first.
void RawScene::ShowInWindow(int windowWidth, int windowHeight) {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m_fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  int left = 0, top = 0, width = m_width, height = m_height;
  if (windowWidth != m_width || windowHeight != m_height) {
    // The smaller ratio keeps the whole frame visible. In a 1920 x 1080 window a 500 x 375 frame
    // gets min(3.84, 2.88) = 2.88, so it becomes 1440 x 1080 with left = 240 and top = 0, and the
    // clear blackens the bars at the sides.
    const double scale = std::min(static_cast<double>(windowWidth) / m_width, static_cast<double>(windowHeight) / m_height);
    width = static_cast<int>(m_width * scale + 0.5);
    height = static_cast<int>(m_height * scale + 0.5);
    left = (windowWidth - width) / 2;
    top = (windowHeight - height) / 2;
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  // The framebuffer's row 0 is the top row; the window's GL rows go up.
  glBlitFramebuffer(0, 0, m_width, m_height, left, windowHeight - top, left + width, windowHeight - top - height,
                    GL_COLOR_BUFFER_BIT, width == m_width && height == m_height ? GL_NEAREST : GL_LINEAR);
}

// pixels must hold width * height * 4 bytes, 750,000 at 500 x 375. The top row comes first, so
// callers need no flip.
void RawScene::ReadFrame(void* pixels) {
  // Binding m_fbo here makes the read independent of whatever was bound before.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m_fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, m_width, m_height, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
}
