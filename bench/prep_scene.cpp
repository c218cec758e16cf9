// prep_scene: loads the viewer's scene through the platform layer exactly as the
// viewer does (mesh optimised in place, effect compiled, font atlas built) and
// writes what the raw OpenGL program needs to draw the same frame.
// Usage: prep_scene MEDIA_DIR OUT_FILE   (MEDIA_DIR holds ewer.x and hlsl.fx)
#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "headless_device.h"
#include "scene_dump.h"
#include "text/texture_font.h"

namespace {

// The effect's GL program is the one whose vertex stage carries the layer's
// position fix-up; the fixed-function programs do not.
bool FindEffectGlsl(std::string& vs, std::string& ps) {
  // GL has no call that lists programs, so names 1 to 4095 are probed in the current context. A
  // program with a higher name would not be found.
  for (GLuint name = 1; name < 4096; ++name) {
    if (!glIsProgram(name)) continue;
    GLuint shaders[4] = {};
    GLsizei count = 0;
    glGetAttachedShaders(name, 4, &count, shaders);
    std::string v, p;
    for (GLsizei i = 0; i < count; ++i) {
      GLint type = 0, length = 0;
      glGetShaderiv(shaders[i], GL_SHADER_TYPE, &type);
      glGetShaderiv(shaders[i], GL_SHADER_SOURCE_LENGTH, &length);
      // The reported length counts the terminating zero. The buffer has at least one character,
      // and the resize below cuts it at the first zero so that no padding reaches the dump.
      std::string source(static_cast<size_t>(length > 0 ? length : 1), '\0');
      glGetShaderSource(shaders[i], length, nullptr, source.data());
      source.resize(std::strlen(source.c_str()));
      (type == GL_VERTEX_SHADER ? v : p) = source;
    }
    // The first match wins, and the output strings stay untouched until then.
    if (v.find("prism_PositionFixup") != std::string::npos && v.find("mWVP") != std::string::npos && !p.empty()) {
      vs = v;
      ps = p;
      return true;
    }
  }
  return false;
}

// Returns the exit code, so main can report and leave in one statement. Steps without an HRESULT
// of their own show E_FAIL.
int Fail(const char* what, HRESULT hr = E_FAIL) {
  fprintf(stderr, "prep_scene: %s failed (0x%08lX)\n", what, static_cast<unsigned long>(hr));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: prep_scene MEDIA_DIR OUT_FILE\n");
    return 2;
  }
  char outPath[4096];
  // The output path is made absolute before the chdir below, or a relative one would land in
  // MEDIA_DIR. The 2 in the length test covers the slash and the terminating zero.
  if (argv[2][0] == '/')
    snprintf(outPath, sizeof outPath, "%s", argv[2]);
  else if (!getcwd(outPath, sizeof outPath) ||
           strlen(outPath) + strlen(argv[2]) + 2 > sizeof outPath)
    return Fail("getcwd");
  else
    strcat(strcat(outPath, "/"), argv[2]);
  if (chdir(argv[1]) != 0) return Fail("chdir");

  BenchDevice bench;
  if (!CreateBenchDevice(bench)) return 1;
  IDirect3DDevice9* device = bench.device;
  HRESULT hr = S_OK;

  // The mesh, as CMeshObject loads and optimises it.
  ID3DXBuffer* adjacency = nullptr;
  ID3DXBuffer* materials = nullptr;
  DWORD materialCount = 0;
  ID3DXMesh* mesh = nullptr;
  hr = D3DXLoadMeshFromX("ewer.x", D3DXMESH_SYSTEMMEM, device, &adjacency, &materials, nullptr, &materialCount, &mesh);
  if (FAILED(hr)) return Fail("D3DXLoadMeshFromX", hr);
  // This reorders vertices and faces, so it must come before the buffers are copied. The attribute
  // sort also gathers each material's faces into ranges, which the attribute table read below
  // describes.
  hr = mesh->OptimizeInplace(D3DXMESHOPT_COMPACT | D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE,
                             static_cast<const DWORD*>(adjacency->GetBufferPointer()), nullptr, nullptr, nullptr);
  if (FAILED(hr)) return Fail("OptimizeInplace", hr);

  SceneDump dump;
  dump.fvf = mesh->GetFVF();
  dump.stride = mesh->GetNumBytesPerVertex();
  dump.vertexCount = mesh->GetNumVertices();
  void* data = nullptr;
  if (FAILED(mesh->LockVertexBuffer(D3DLOCK_READONLY, &data))) return Fail("LockVertexBuffer");
  // The bytes are copied out because the locked pointer is valid only until the unlock.
  dump.vertices.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + dump.stride * dump.vertexCount);
  mesh->UnlockVertexBuffer();
  dump.index32 = (mesh->GetOptions() & D3DXMESH_32BIT) != 0;
  // Three indices per face: 1,000 faces take 6,000 bytes with 16-bit indices and 12,000 with
  // 32-bit ones.
  const size_t indexBytes = static_cast<size_t>(mesh->GetNumFaces()) * 3 * (dump.index32 ? 4 : 2);
  if (FAILED(mesh->LockIndexBuffer(D3DLOCK_READONLY, &data))) return Fail("LockIndexBuffer");
  dump.indices.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + indexBytes);
  mesh->UnlockIndexBuffer();

  DWORD ranges = 0;
  // The first call only asks for the number of ranges; the second fills a table of that size.
  mesh->GetAttributeTable(nullptr, &ranges);
  std::vector<D3DXATTRIBUTERANGE> table(ranges);
  if (ranges) mesh->GetAttributeTable(table.data(), &ranges);
  const D3DXMATERIAL* xMaterials = static_cast<const D3DXMATERIAL*>(materials->GetBufferPointer());
  // The viewer draws subsets 0 .. materialCount-1 in order; ranges of other ids are never drawn.
  for (DWORD id = 0; id < materialCount; ++id) {
    // The whole table is searched for each id, so subsets come out in id order whatever the
    // table's order. An id without faces adds nothing.
    for (const D3DXATTRIBUTERANGE& r : table) {
      if (r.AttribId != id || !r.FaceCount) continue;
      SceneSubset s;
      s.faceStart = r.FaceStart;
      s.faceCount = r.FaceCount;
      // Without a texture the name stays empty, and RawScene::InitMesh then gives the subset
      // texture 0.
      if (xMaterials[id].pTextureFilename) s.texture = xMaterials[id].pTextureFilename;
      dump.subsets.push_back(s);
    }
  }

  // The effect's program exists once a pass has been applied and drawn.
  ID3DXEffect* effect = nullptr;
  ID3DXBuffer* errors = nullptr;
  hr = D3DXCreateEffectFromFileA(device, "hlsl.fx", nullptr, nullptr, D3DXSHADER_DEBUG, nullptr, &effect, &errors);
  if (FAILED(hr)) {
    if (errors) fprintf(stderr, "%s\n", static_cast<const char*>(errors->GetBufferPointer()));
    return Fail("D3DXCreateEffectFromFileA", hr);
  }
  // One draw with pass 0 active is enough. Nothing is presented; only the GL program it brings
  // into being is wanted, so FindEffectGlsl must run after this block.
  device->BeginScene();
  effect->SetTechnique("TShader");
  UINT passes = 0;
  effect->Begin(&passes, 0);
  effect->BeginPass(0);
  mesh->DrawSubset(0);
  effect->EndPass();
  effect->End();
  device->EndScene();
  if (!FindEffectGlsl(dump.vertexGlsl, dump.pixelGlsl)) return Fail("finding the effect's GLSL");

  // The overlay font, as the viewer makes it.
  CTextureFont font("Arial", 12, TFS_BOLD);
  hr = font.InitDeviceObjects(device);
  if (FAILED(hr)) return Fail("CTextureFont::InitDeviceObjects", hr);
  dump.atlasWidth = font.m_dwAtlasWidth;
  dump.atlasHeight = font.m_dwAtlasHeight;
  // The length comes from the destination, so both glyphBox arrays must have the same layout.
  std::memcpy(dump.glyphBox, font.m_GlyphBox, sizeof dump.glyphBox);
  dump.glyphPad = font.m_dwGlyphPad;
  dump.atlasScale = font.m_fAtlasScale;
  D3DLOCKED_RECT locked = {};
  if (FAILED(font.m_pAtlas->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) return Fail("atlas LockRect");
  // Texels are 16 bits wide. Rows are copied one at a time because Pitch can exceed atlasWidth * 2
  // bytes, while the dump holds them without gaps.
  dump.atlas.resize(static_cast<size_t>(dump.atlasWidth) * dump.atlasHeight);
  for (uint32_t y = 0; y < dump.atlasHeight; ++y)
    std::memcpy(&dump.atlas[y * dump.atlasWidth], static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch,
                dump.atlasWidth * 2);
  font.m_pAtlas->UnlockRect(0);
  font.DestroyDeviceObjects();

  if (!WriteSceneDump(outPath, dump)) return Fail("writing the dump");
  printf("prep_scene: %u vertices (%u bytes each), %zu faces, %zu subsets, atlas %ux%u -> %s\n", dump.vertexCount,
         dump.stride, dump.indices.size() / (dump.index32 ? 12 : 6), dump.subsets.size(), dump.atlasWidth,
         dump.atlasHeight, outPath);

  // The objects made from the device go first, then the device, its interface and the window.
  effect->Release();
  mesh->Release();
  adjacency->Release();
  materials->Release();
  ReleaseBenchDevice(bench);
  return 0;
}
