// Fixed-function key from device state, the GLSL generated for a key, and the
// cache of linked programs.
#include "fixed_function.h"

#include "program_override.h"

#include <epoxy/gl.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "gl_shader.h"
#include "layer_messages.h"

namespace prism::d3d9 {

// Turns fixed-function device state into GLSL programs. MakeFixedFunctionKey reduces state and
// vertex layout to a compact key, UseEffectVertexStage adjusts a finished key when an effect
// supplies the vertex stage, and FixedFunctionCache::Get maps the key to a linked program,
// generating both shader texts on a miss. The texts depend on the key alone, so whatever alters
// the generated code has to be recorded in the key, while plain values such as colours and
// matrices stay uniforms. Keys are compared byte by byte. Effect sources can replace either
// generated stage, and the prism_v_ names join the two sides.
int FixedFunctionLocation(BYTE usage, BYTE usageIndex) {
  switch (usage) {
    case D3DDECLUSAGE_POSITION:
    case D3DDECLUSAGE_POSITIONT: return usageIndex == 0 ? kAttribPosition : -1;
    case D3DDECLUSAGE_NORMAL: return usageIndex == 0 ? kAttribNormal : -1;
    case D3DDECLUSAGE_COLOR:
      return usageIndex == 0 ? kAttribDiffuse : usageIndex == 1 ? kAttribSpecular : -1;
    case D3DDECLUSAGE_TEXCOORD: return usageIndex < 8 ? kAttribTexCoord0 + usageIndex : -1;
    case D3DDECLUSAGE_BLENDWEIGHT: return usageIndex == 0 ? kAttribBlendWeight : -1;
    case D3DDECLUSAGE_PSIZE: return usageIndex == 0 ? kAttribPointSize : -1;
    default: return -1;
  }
}

namespace {

// Tells whether a stage refers to arg in an enabled colour or alpha operation. All three arguments
// count, even those the operation ignores: SELECTARG1 with TEXTURE in argument 2 still reports a
// texture. The texture-alpha blends read the texture without naming it as an argument, hence the
// extra test.
bool UsesArg(const FixedFunctionStage& s, int arg) {
  auto uses = [arg](uint8_t a) { return (a & D3DTA_SELECTMASK) == arg; };
  bool color = s.colorOp != D3DTOP_DISABLE &&
               (uses(s.colorArg1) || uses(s.colorArg2) || uses(s.colorArg0));
  bool alpha = s.alphaOp != D3DTOP_DISABLE &&
               (uses(s.alphaArg1) || uses(s.alphaArg2) || uses(s.alphaArg0));
  bool blendOp = s.colorOp == D3DTOP_BLENDTEXTUREALPHA || s.alphaOp == D3DTOP_BLENDTEXTUREALPHA ||
                 s.colorOp == D3DTOP_BLENDTEXTUREALPHAPM || s.alphaOp == D3DTOP_BLENDTEXTUREALPHAPM;
  return color || alpha || (arg == D3DTA_TEXTURE && blendOp);
}

// Number of components the vertex data really supplies, which decides where the generator pads a
// coordinate set. Types not listed, packed colours among them, count as four.
int ComponentCount(BYTE declType) {
  switch (declType) {
    case D3DDECLTYPE_FLOAT1: return 1;
    case D3DDECLTYPE_FLOAT2:
    case D3DDECLTYPE_SHORT2:
    case D3DDECLTYPE_SHORT2N:
    case D3DDECLTYPE_USHORT2N:
    case D3DDECLTYPE_FLOAT16_2: return 2;
    case D3DDECLTYPE_FLOAT3: return 3;
    default: return 4;
  }
}

}  // namespace

// Builds the key in dependency order: coordinate sizes and hasNormal are filled before the stage
// loop, which consults them. Settings that cannot affect the output are left at zero, so states
// differing only in those share one program.
void MakeFixedFunctionKey(const DeviceState& state, const VertexLayout& layout,
                          bool emulateClipSpace, FixedFunctionKey& key) {
  // Zeroing covers padding bytes as well as fields; the cache compares whole keys with memcmp, and
  // stray padding would make equal keys look different.
  std::memset(&key, 0, sizeof key);
  const DWORD* rs = state.renderStates;
  key.pretransformed = layout.pretransformed;
  key.hasNormal = layout.Find(D3DDECLUSAGE_NORMAL, 0) >= 0;
  key.hasDiffuse = layout.Find(D3DDECLUSAGE_COLOR, 0) >= 0;
  key.hasSpecular = layout.Find(D3DDECLUSAGE_COLOR, 1) >= 0;
  key.emulateClipSpace = emulateClipSpace;
  for (int i = 0; i < 8; ++i) {
    int at = layout.Find(D3DDECLUSAGE_TEXCOORD, static_cast<BYTE>(i));
    // Size 0 means the vertex lacks this set, and the generator then declares no attribute or
    // varying for it.
    key.texCoordSizes[i] = at >= 0 ? static_cast<uint8_t>(ComponentCount(layout.attributes[at].type)) : 0;
  }
  // Pretransformed vertices are never lit, so key.lighting implies an untransformed position. The
  // generator relies on this, because worldPosition exists only on that path.
  if (rs[D3DRS_LIGHTING] && !layout.pretransformed) {
    key.lighting = 1;
    key.colorVertex = rs[D3DRS_COLORVERTEX] != 0;
    key.diffuseSource = static_cast<uint8_t>(rs[D3DRS_DIFFUSEMATERIALSOURCE] & 3);
    key.ambientSource = static_cast<uint8_t>(rs[D3DRS_AMBIENTMATERIALSOURCE] & 3);
    key.emissiveSource = static_cast<uint8_t>(rs[D3DRS_EMISSIVEMATERIALSOURCE] & 3);
    key.specularSource = static_cast<uint8_t>(rs[D3DRS_SPECULARMATERIALSOURCE] & 3);
    key.normalizeNormals = rs[D3DRS_NORMALIZENORMALS] != 0;
    for (int i = 0; i < kLightCount; ++i) {
      const LightSlot& light = state.lights[i];
      // Active lights are packed without gaps: with lights 0 and 3 enabled, their types land in
      // entries 0 and 1 and lightCount is 2. The shader's light arrays are indexed by this packed
      // position, not by the device's light number, so uniform values must be laid out in the same
      // order.
      if (light.set && light.enabled) key.lightTypes[key.lightCount++] = static_cast<uint8_t>(light.light.Type);
    }
  }
  // Specular light comes from the lights, or from the vertices when unlit.
  key.specularEnable = rs[D3DRS_SPECULARENABLE] != 0 && (key.lighting || key.hasSpecular);
  key.flatShading = rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT;
  key.localViewer = !layout.pretransformed && rs[D3DRS_LOCALVIEWER] != 0;
  // A test that passes everything is treated as no test, which avoids a separate program and a
  // needless discard. Values outside NEVER to ALWAYS also leave the test off.
  if (rs[D3DRS_ALPHATESTENABLE] && rs[D3DRS_ALPHAFUNC] != D3DCMP_ALWAYS &&
      rs[D3DRS_ALPHAFUNC] >= D3DCMP_NEVER && rs[D3DRS_ALPHAFUNC] <= D3DCMP_ALWAYS) {
    key.alphaTest = 1;
    key.alphaFunc = static_cast<uint8_t>(rs[D3DRS_ALPHAFUNC]);
  }
  if (!layout.pretransformed) key.clipPlanes = static_cast<uint8_t>(rs[D3DRS_CLIPPLANEENABLE] & 0x3F);

  for (int i = 0; i < kMaxTextureStages; ++i) {
    const DWORD* ts = state.stageStates[i];
    // The first disabled or unsupported colour operation ends the whole chain, so the active
    // stages are contiguous from 0 and later ones stay zero in the key.
    if (ts[D3DTSS_COLOROP] == D3DTOP_DISABLE || ts[D3DTSS_COLOROP] > D3DTOP_LERP) break;
    FixedFunctionStage& s = key.stages[i];
    s.colorOp = static_cast<uint8_t>(ts[D3DTSS_COLOROP]);
    // The mask 0x3F keeps the argument selector in the low four bits plus the COMPLEMENT (0x10)
    // and ALPHAREPLICATE (0x20) modifiers that Arg reads.
    s.colorArg0 = static_cast<uint8_t>(ts[D3DTSS_COLORARG0] & 0x3F);
    s.colorArg1 = static_cast<uint8_t>(ts[D3DTSS_COLORARG1] & 0x3F);
    s.colorArg2 = static_cast<uint8_t>(ts[D3DTSS_COLORARG2] & 0x3F);
    // An unsupported alpha operation only becomes DISABLE, which passes the current alpha on;
    // unlike an unsupported colour operation it does not end the chain.
    s.alphaOp = static_cast<uint8_t>(ts[D3DTSS_ALPHAOP] > D3DTOP_LERP ? DWORD{D3DTOP_DISABLE} : ts[D3DTSS_ALPHAOP]);
    s.alphaArg0 = static_cast<uint8_t>(ts[D3DTSS_ALPHAARG0] & 0x3F);
    s.alphaArg1 = static_cast<uint8_t>(ts[D3DTSS_ALPHAARG1] & 0x3F);
    s.alphaArg2 = static_cast<uint8_t>(ts[D3DTSS_ALPHAARG2] & 0x3F);
    s.resultTemp = (ts[D3DTSS_RESULTARG] & D3DTA_SELECTMASK) == D3DTA_TEMP;
    // TEXCOORDINDEX holds two values: the coordinate set in the low 16 bits and the generation
    // mode in the high 16. For example, 0x00020001 names set 1 and mode 2, camera-space position.
    const DWORD coord = ts[D3DTSS_TEXCOORDINDEX] & 0xFFFF;
    // 0xFF marks a stage with no usable set, either because the index is above 7 or because the
    // vertex does not supply it.
    s.texCoord = coord < 8 && key.texCoordSizes[coord] ? static_cast<uint8_t>(coord) : 0xFF;
    // UsesArg reads the operations and arguments stored just above, so this has to follow them. A
    // bound texture that no argument refers to is not sampled.
    s.hasTexture = UsesArg(s, D3DTA_TEXTURE) && state.textures[i] != nullptr;
    const DWORD generate = ts[D3DTSS_TEXCOORDINDEX] >> 16;
    // Modes 1 (normal), 3 (reflection) and 4 (sphere map) need a vertex normal; mode 2 (position)
    // does not. The value later indexes kGenerated, so it has to stay within 0 to 4.
    if (s.hasTexture && !layout.pretransformed && generate >= 1 && generate <= 4 &&
        (generate == 2 || key.hasNormal))
      s.texGen = static_cast<uint8_t>(generate);
    const DWORD flags = ts[D3DTSS_TEXTURETRANSFORMFLAGS];
    const DWORD count = flags & 0xFF;
    // Packs the component count into the low bits and the projected flag into 0x80: COUNT3 with
    // PROJECTED becomes 0x83. Zero means no transform. Requiring a set or a generated coordinate
    // guarantees the vertex shader has an input to multiply.
    if (s.hasTexture && (s.texCoord != 0xFF || s.texGen) && count >= D3DTTFF_COUNT1 && count <= D3DTTFF_COUNT4 &&
        !layout.pretransformed)
      s.transform = static_cast<uint8_t>(count | ((flags & D3DTTFF_PROJECTED) ? 0x80 : 0));
    key.stageCount = static_cast<uint8_t>(i + 1);
  }
}

// Adapts a key already filled by MakeFixedFunctionKey, which clears the key and so has to run
// first. It drops what belongs to the generated vertex stage, leaving the texture operations for
// the fragment side.
void UseEffectVertexStage(const DeviceState& state, uint32_t vertexSourceId, FixedFunctionKey& key) {
  key.vertexSourceId = vertexSourceId;
  key.pretransformed = key.lighting = key.lightCount = key.clipPlanes = key.emulateClipSpace = 0;
  key.flatShading = 0;  // the vertex stage's outputs are smooth
  // The effect's vertex stage writes every register, as four components.
  for (uint8_t& size : key.texCoordSizes) size = 4;
  // Coordinate sets are read again from the device state because the first pass marked those
  // missing from the vertex layout as 0xFF. Here all eight exist, so a stage asking for set 3 gets
  // 3 even if the vertex has none. Transforms and generation are cleared because the vStageCoord
  // varyings they need are written only by the generated vertex shader.
  for (int i = 0; i < key.stageCount; ++i) {
    FixedFunctionStage& s = key.stages[i];
    const DWORD coord = state.stageStates[i][D3DTSS_TEXCOORDINDEX] & 0xFFFF;
    s.texCoord = coord < 8 ? static_cast<uint8_t>(coord) : 0xFF;
    s.transform = s.texGen = 0;
  }
}

namespace {

void Append(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Formats into a fixed buffer, so the output of one call is limited to 511 characters. vsnprintf
// returns the full length it wanted: a result of 600 appends the first 511 characters, and a
// negative result appends nothing.
void Append(std::string& out, const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n > 0) out.append(buffer, static_cast<size_t>(n) < sizeof buffer ? n : sizeof buffer - 1);
}

// GLSL expression of a texture-stage argument, with its modifiers.
std::string Arg(uint8_t arg, int stage) {
  std::string value;
  switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE: value = "vDiffuse"; break;
    case D3DTA_CURRENT: value = "current"; break;
    case D3DTA_TEXTURE: value = "tex" + std::to_string(stage); break;
    case D3DTA_TFACTOR: value = "uTextureFactor"; break;
    case D3DTA_SPECULAR: value = "vSpecular"; break;
    case D3DTA_TEMP: value = "temp"; break;
    case D3DTA_CONSTANT: value = "uStageConstant[" + std::to_string(stage) + "]"; break;
    default: value = "vec4(1.0)"; break;
  }
  // Order matters: the complement is taken first and its alpha replicated afterwards. TEXTURE with
  // both modifiers on stage 0 gives (vec4(1.0) - tex0).aaaa; the parentheses make the swizzle
  // apply to the whole difference.
  if (arg & D3DTA_COMPLEMENT) value = "(vec4(1.0) - " + value + ")";
  if (arg & D3DTA_ALPHAREPLICATE) value = value + ".aaaa";
  return value;
}

// Which stage inputs lie in [0, 1]: colours, factors and the UNORM textures
// always do; the current and temporary registers when the stages that wrote
// them kept to [0, 1]; an effect's vertex colours need not.
struct UnitRange {
  bool vertexColours, current, temp;

  bool Holds(uint8_t arg) const {
    switch (arg & D3DTA_SELECTMASK) {
      case D3DTA_DIFFUSE:
      case D3DTA_SPECULAR: return vertexColours;
      case D3DTA_CURRENT: return current;
      case D3DTA_TEMP: return temp;
      default: return true;  // the complement and the alpha replica keep the range
    }
  }
  // Whether the operation's result stays in [0, 1], so the stage needs no
  // clamp (a product of two such floats cannot round past 1).
  bool Keeps(uint8_t op, uint8_t arg1, uint8_t arg2) const {
    switch (op) {
      case D3DTOP_SELECTARG1: return Holds(arg1);
      case D3DTOP_SELECTARG2: return Holds(arg2);
      case D3DTOP_MODULATE: return Holds(arg1) && Holds(arg2);
      default: return false;
    }
  }
};

// GLSL expression of a texture operation on vec4 arguments.
std::string Operation(uint8_t op, const std::string& a0, const std::string& a1,
                      const std::string& a2, int stage) {
  const std::string tex = "tex" + std::to_string(stage);
  // Results are not parenthesised, so a caller has to use them as a complete expression, as the
  // assignments to c and a do. The arguments come from Arg as single terms and can be multiplied
  // or swizzled directly.
  switch (op) {
    case D3DTOP_SELECTARG1: return a1;
    case D3DTOP_SELECTARG2: return a2;
    case D3DTOP_MODULATE: return a1 + " * " + a2;
    case D3DTOP_MODULATE2X: return "2.0 * " + a1 + " * " + a2;
    case D3DTOP_MODULATE4X: return "4.0 * " + a1 + " * " + a2;
    case D3DTOP_ADD: return a1 + " + " + a2;
    case D3DTOP_ADDSIGNED: return a1 + " + " + a2 + " - vec4(0.5)";
    case D3DTOP_ADDSIGNED2X: return "2.0 * (" + a1 + " + " + a2 + " - vec4(0.5))";
    case D3DTOP_SUBTRACT: return a1 + " - " + a2;
    // Adds without exceeding 1 for inputs in 0 to 1: 0.5 and 0.5 give 0.5 + 0.5 - 0.25 = 0.75.
    case D3DTOP_ADDSMOOTH: return a1 + " + " + a2 + " - " + a1 + " * " + a2;
    // In the blends built on mix, argument 1 is the result at alpha 1 and argument 2 at alpha 0,
    // which is why a2 comes first in the GLSL call.
    case D3DTOP_BLENDDIFFUSEALPHA: return "mix(" + a2 + ", " + a1 + ", vDiffuse.a)";
    case D3DTOP_BLENDTEXTUREALPHA: return "mix(" + a2 + ", " + a1 + ", " + tex + ".a)";
    case D3DTOP_BLENDFACTORALPHA: return "mix(" + a2 + ", " + a1 + ", uTextureFactor.a)";
    case D3DTOP_BLENDTEXTUREALPHAPM: return a1 + " + " + a2 + " * (1.0 - " + tex + ".a)";
    case D3DTOP_BLENDCURRENTALPHA: return "mix(" + a2 + ", " + a1 + ", current.a)";
    case D3DTOP_MODULATEALPHA_ADDCOLOR: return a1 + " + " + a1 + ".a * " + a2;
    case D3DTOP_MODULATECOLOR_ADDALPHA: return a1 + " * " + a2 + " + " + a1 + ".a";
    case D3DTOP_MODULATEINVALPHA_ADDCOLOR: return a1 + " + (1.0 - " + a1 + ".a) * " + a2;
    case D3DTOP_MODULATEINVCOLOR_ADDALPHA: return "(vec4(1.0) - " + a1 + ") * " + a2 + " + " + a1 + ".a";
    // Arguments are expanded from 0..1 to signed values; the two factors of 2 become the 4.0. Two
    // colours of (0.5, 0.5, 1.0) give 4 * 0.25 = 1. The scalar fills all four components, so it
    // serves as alpha too.
    case D3DTOP_DOTPRODUCT3:
      return "vec4(4.0 * dot(" + a1 + ".rgb - vec3(0.5), " + a2 + ".rgb - vec3(0.5)))";
    case D3DTOP_MULTIPLYADD: return a0 + " + " + a1 + " * " + a2;
    case D3DTOP_LERP: return "mix(" + a2 + ", " + a1 + ", " + a0 + ")";
    default: return a1;  // PREMODULATE and bump mapping are not emulated
  }
}

// The text refers to the locals a and ref, which the fragment shader declares just before the
// test; renaming either one means changing both places.
const char* CompareExpression(uint8_t func) {
  switch (func) {
    case D3DCMP_NEVER: return "false";
    case D3DCMP_LESS: return "a < ref";
    case D3DCMP_EQUAL: return "a == ref";
    case D3DCMP_LESSEQUAL: return "a <= ref";
    case D3DCMP_GREATER: return "a > ref";
    case D3DCMP_NOTEQUAL: return "a != ref";
    case D3DCMP_GREATEREQUAL: return "a >= ref";
    default: return "true";
  }
}

// Material colour source: the vertex colour it names when COLORVERTEX is on
// and the vertex has it, else the material's own colour.
std::string MaterialSource(const FixedFunctionKey& key, uint8_t source, const char* material) {
  // The hasDiffuse and hasSpecular checks also keep the shader valid, since aDiffuse and aSpecular
  // are declared only when the vertex has them.
  if (key.colorVertex && source == D3DMCS_COLOR1 && key.hasDiffuse) return "aDiffuse";
  if (key.colorVertex && source == D3DMCS_COLOR2 && key.hasSpecular) return "aSpecular";
  return material;
}

}  // namespace

void GenerateFixedFunctionSources(const FixedFunctionKey& key, std::string& vs, std::string& fs) {
  vs.clear();
  fs.clear();
  vs += "#version 330 core\n";
  vs += "layout(location = 0) in vec4 aPosition;\n";
  if (key.hasNormal) vs += "layout(location = 1) in vec3 aNormal;\n";
  if (key.hasDiffuse) vs += "layout(location = 2) in vec4 aDiffuse;\n";
  if (key.hasSpecular) vs += "layout(location = 3) in vec4 aSpecular;\n";
  for (int i = 0; i < 8; ++i)
    if (key.texCoordSizes[i]) Append(vs, "layout(location = %d) in vec4 aTexCoord%d;\n", kAttribTexCoord0 + i, i);
  vs += "uniform mat4 uWorldViewProj;\nuniform mat4 uWorld;\n";
  vs += "uniform vec4 uScreenToClip;\nuniform vec2 uPixelOffset;\n";
  if (key.clipPlanes) vs += "uniform vec4 uClipPlanes[6];\n";
  if (key.lighting) {
    vs += "uniform vec4 uMaterialDiffuse;\nuniform vec4 uMaterialAmbient;\n";
    vs += "uniform vec4 uMaterialEmissive;\nuniform vec4 uGlobalAmbient;\n";
    if (key.specularEnable) vs += "uniform vec4 uMaterialSpecular;\nuniform float uMaterialPower;\n";
    vs += "uniform vec3 uCameraPosition;\nuniform vec3 uTowardViewer;\n";
    if (key.lightCount) {
      Append(vs, "uniform vec4 uLightSpecular[%d];\nuniform vec4 uLightSpot[%d];\n", key.lightCount, key.lightCount);
      Append(vs, "uniform vec4 uLightDiffuse[%d];\nuniform vec4 uLightAmbient[%d];\n", key.lightCount, key.lightCount);
      Append(vs, "uniform vec3 uLightPosition[%d];\nuniform vec3 uLightDirection[%d];\n", key.lightCount, key.lightCount);
      Append(vs, "uniform vec4 uLightAttenuation[%d];\n", key.lightCount);
    }
  }
  // Flat shading takes the first vertex's colours (the provoking vertex, see draw.cpp).
  const char* interpolation = key.flatShading ? "flat " : "";
  Append(vs, "%sout vec4 vDiffuse;\n%sout vec4 vSpecular;\n", interpolation, interpolation);
  for (int i = 0; i < 8; ++i)
    if (key.texCoordSizes[i]) Append(vs, "out vec4 vTexCoord%d;\n", i);
  bool transforms = false, generated = false;
  for (int i = 0; i < key.stageCount; ++i) {
    if (key.stages[i].transform || key.stages[i].texGen) Append(vs, "out vec4 vStageCoord%d;\n", i);
    transforms = transforms || key.stages[i].transform;
    generated = generated || key.stages[i].texGen;
  }
  if (transforms) vs += "uniform mat4 uTextureMatrix[8];\n";
  if (generated) vs += "uniform mat4 uWorldView;\n";
  vs += "void main() {\n";
  if (key.pretransformed) {
    // Screen pixels (x, y), depth z and 1/w: back to clip space through the
    // viewport, keeping w for perspective-correct interpolation.
    vs += "  float w = aPosition.w > 0.0 ? 1.0 / aPosition.w : 1.0;\n";
    vs += "  vec2 ndc = aPosition.xy * uScreenToClip.xy + uScreenToClip.zw;\n";
    vs += "  gl_Position = vec4(ndc, aPosition.z, 1.0) * w;\n";
  } else {
    vs += "  vec4 position = vec4(aPosition.xyz, 1.0);\n";
    vs += "  gl_Position = uWorldViewProj * position;\n";
    vs += "  gl_Position.xy += uPixelOffset * gl_Position.w;\n";
    if (key.clipPlanes || key.lighting) vs += "  vec3 worldPosition = (uWorld * position).xyz;\n";
    for (int i = 0; i < 6; ++i)
      if (key.clipPlanes & (1 << i))
        Append(vs, "  gl_ClipDistance[%d] = dot(vec4(worldPosition, 1.0), uClipPlanes[%d]);\n", i, i);
  }
  if (key.lighting) {
    std::string diffuse = MaterialSource(key, key.diffuseSource, "uMaterialDiffuse");
    std::string ambient = MaterialSource(key, key.ambientSource, "uMaterialAmbient");
    std::string emissive = MaterialSource(key, key.emissiveSource, "uMaterialEmissive");
    Append(vs, "  vec4 matDiffuse = %s;\n  vec4 matAmbient = %s;\n", diffuse.c_str(), ambient.c_str());
    Append(vs, "  vec3 color = %s.rgb + uGlobalAmbient.rgb * matAmbient.rgb;\n", emissive.c_str());
    vs += "  vec3 specular = vec3(0.0);\n";
    if (key.specularEnable) {
      const std::string source = MaterialSource(key, key.specularSource, "uMaterialSpecular");
      Append(vs, "  vec4 matSpecular = %s;\n", source.c_str());
    }
    // The normal is unit length only under NORMALIZENORMALS, as on the device.
    if (!key.hasNormal)
      vs += "  vec3 normal = vec3(0.0);\n";
    else
      vs += key.normalizeNormals ? "  vec3 normal = normalize(mat3(uWorld) * aNormal);\n"
                                 : "  vec3 normal = mat3(uWorld) * aNormal;\n";
    // The view vector of specular highlights: toward the camera from each
    // vertex under LOCALVIEWER, else the one direction toward the viewer.
    vs += key.localViewer ? "  vec3 v = normalize(uCameraPosition - worldPosition);\n" : "  vec3 v = uTowardViewer;\n";
    for (int i = 0; i < key.lightCount; ++i) {
      if (key.lightTypes[i] == D3DLIGHT_DIRECTIONAL) {
        Append(vs, "  { vec3 l = -normalize(uLightDirection[%d]); float att = 1.0;\n", i);
      } else {
        Append(vs, "  { vec3 d = uLightPosition[%d] - worldPosition; float dist = length(d);\n", i);
        Append(vs, "    vec3 l = dist > 0.0 ? d / dist : vec3(0.0);\n");
        Append(vs, "    vec4 a = uLightAttenuation[%d];\n", i);
        Append(vs, "    float att = dist > a.w ? 0.0 : 1.0 / max(a.x + a.y * dist + a.z * dist * dist, 1e-6);\n");
        if (key.lightTypes[i] == D3DLIGHT_SPOT) {
          // Full inside the inner cone (cos theta/2), none outside the outer
          // (cos phi/2), and the falloff power between them.
          Append(vs, "    vec4 s = uLightSpot[%d];\n    float rho = dot(-l, normalize(uLightDirection[%d]));\n", i, i);
          vs += "    att *= rho > s.x ? 1.0 : rho <= s.y ? 0.0 : pow(max((rho - s.y) / max(s.x - s.y, 1e-6), 0.0), s.z);\n";
        }
      }
      Append(vs, "    float nl = dot(normal, l);\n");
      Append(vs, "    color += att * (uLightAmbient[%d].rgb * matAmbient.rgb + "
                 "max(nl, 0.0) * uLightDiffuse[%d].rgb * matDiffuse.rgb);\n", i, i);
      if (key.specularEnable)
        Append(vs, "    if (nl > 0.0) specular += att * pow(max(dot(normal, normalize(l + v)), 0.0), uMaterialPower) * "
                   "uLightSpecular[%d].rgb * matSpecular.rgb;\n", i);
      vs += "  }\n";
    }
    vs += "  vDiffuse = clamp(vec4(color, matDiffuse.a), 0.0, 1.0);\n";
    vs += "  vSpecular = clamp(vec4(specular, 0.0), 0.0, 1.0);\n";
  } else {
    // Vertex colours are saturated before they are interpolated.
    vs += key.hasDiffuse ? "  vDiffuse = clamp(aDiffuse, 0.0, 1.0);\n" : "  vDiffuse = vec4(1.0);\n";
    vs += key.hasSpecular ? "  vSpecular = clamp(aSpecular, 0.0, 1.0);\n" : "  vSpecular = vec4(0.0);\n";
  }
  for (int i = 0; i < 8; ++i)
    if (key.texCoordSizes[i]) Append(vs, "  vTexCoord%d = aTexCoord%d;\n", i, i);
  if (generated) {
    // Camera-space normal, position and the view vector reflected about the
    // normal (from the eye, or along the viewing axis without LOCALVIEWER).
    vs += "  vec3 cameraPosition = (uWorldView * vec4(aPosition.xyz, 1.0)).xyz;\n";
    vs += key.hasNormal ? "  vec3 cameraNormal = normalize(mat3(uWorldView) * aNormal);\n"
                        : "  vec3 cameraNormal = vec3(0.0);\n";
    vs += key.localViewer ? "  vec3 eye = normalize(cameraPosition);\n" : "  vec3 eye = vec3(0.0, 0.0, 1.0);\n";
    vs += "  vec3 cameraReflection = reflect(eye, cameraNormal);\n";
    // Sphere map: the reflection's point on a unit sphere seen from -z (the
    // viewer's side in camera space), v growing downward as texture rows do.
    // Without LOCALVIEWER this is (nx / 2 + 0.5, -ny / 2 + 0.5).
    vs += "  float sphereScale = 2.0 * length(cameraReflection - vec3(0.0, 0.0, 1.0));\n";
    vs += "  vec2 sphereMap = vec2(cameraReflection.x, -cameraReflection.y) / max(sphereScale, 1e-6) + 0.5;\n";
  }
  for (int i = 0; i < key.stageCount; ++i) {
    const FixedFunctionStage& s = key.stages[i];
    if (s.texGen) {
      // Padded as a vertex's own set would be: 1 in the first missing component.
      static const char* const kGenerated[5] = {"", "vec4(cameraNormal, 1.0)", "vec4(cameraPosition, 1.0)",
                                                "vec4(cameraReflection, 1.0)", "vec4(sphereMap, 1.0, 0.0)"};
      if (s.transform)
        Append(vs, "  vStageCoord%d = uTextureMatrix[%d] * %s;\n", i, i, kGenerated[s.texGen]);
      else
        Append(vs, "  vStageCoord%d = %s;\n", i, kGenerated[s.texGen]);
      continue;
    }
    if (!s.transform) continue;
    // The set is padded with 1 in its first missing component and 0 after
    // it, so a 2D set's translation sits in the matrix's third row.
    static const char* const kPadded[5] = {"", "vec4(%s.x, 1.0, 0.0, 0.0)", "vec4(%s.xy, 1.0, 0.0)",
                                           "vec4(%s.xyz, 1.0)", "%s"};
    char input[16];
    std::snprintf(input, sizeof input, "aTexCoord%d", s.texCoord);
    char padded[64];
    std::snprintf(padded, sizeof padded, kPadded[key.texCoordSizes[s.texCoord]], input);
    Append(vs, "  vStageCoord%d = uTextureMatrix[%d] * %s;\n", i, i, padded);
  }
  if (key.pixelSourceId) {
    // The registers an effect's pixel stage reads: the two colours and each
    // stage's coordinates (its set, transformed where the stage says so).
    std::string registers = "out vec4 prism_v_COLOR0;\nout vec4 prism_v_COLOR1;\n";
    // The colours are saturated already (above).
    vs += "  prism_v_COLOR0 = vDiffuse;\n  prism_v_COLOR1 = vSpecular;\n";
    for (int i = 0; i < 8; ++i) {
      Append(registers, "out vec4 prism_v_TEXCOORD%d;\n", i);
      if (i < key.stageCount && (key.stages[i].transform || key.stages[i].texGen))
        Append(vs, "  prism_v_TEXCOORD%d = vStageCoord%d;\n", i, i);
      else if (key.texCoordSizes[i])
        Append(vs, "  prism_v_TEXCOORD%d = aTexCoord%d;\n", i, i);
      else
        Append(vs, "  prism_v_TEXCOORD%d = vec4(0.0);\n", i);
    }
    vs.insert(vs.find("void main() {\n"), registers);
  }
  if (key.emulateClipSpace)
    vs += "  gl_Position.y = -gl_Position.y;\n  gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;\n";
  vs += "}\n";

  fs += "#version 330 core\n";
  Append(fs, "%sin vec4 vDiffuse;\n%sin vec4 vSpecular;\n", interpolation, interpolation);
  for (int i = 0; i < 8; ++i)
    if (key.texCoordSizes[i]) Append(fs, "in vec4 vTexCoord%d;\n", i);
  for (int i = 0; i < key.stageCount; ++i) {
    if (key.stages[i].transform || key.stages[i].texGen) Append(fs, "in vec4 vStageCoord%d;\n", i);
    if (key.stages[i].hasTexture) Append(fs, "uniform sampler2D uTexture%d;\n", i);
  }
  fs += "uniform vec4 uTextureFactor;\nuniform vec4 uStageConstant[8];\nuniform float uAlphaRef;\n";
  fs += "out vec4 fragColor;\n";
  fs += "void main() {\n  vec4 current = vDiffuse;\n  vec4 temp = vec4(0.0);\n";
  // The generated vertex stage saturates its colours; an effect's may not.
  UnitRange range{!key.vertexSourceId, !key.vertexSourceId, true};
  for (int i = 0; i < key.stageCount; ++i) {
    const FixedFunctionStage& s = key.stages[i];
    // A stage without a texture samples opaque white.
    if (s.transform & 0x80) {
      // Projected: divided by the last component the transform keeps.
      static const char* const kLast[5] = {"w", "x", "y", "z", "w"};
      Append(fs, "  vec4 tex%d = texture(uTexture%d, vStageCoord%d.xy / vStageCoord%d.%s);\n", i, i, i, i,
             kLast[s.transform & 7]);
    } else if (s.transform || s.texGen) {
      Append(fs, "  vec4 tex%d = texture(uTexture%d, vStageCoord%d.xy);\n", i, i, i);
    } else if (s.hasTexture && s.texCoord != 0xFF)
      Append(fs, "  vec4 tex%d = texture(uTexture%d, vTexCoord%d.xy);\n", i, i, s.texCoord);
    else if (s.hasTexture)
      Append(fs, "  vec4 tex%d = texture(uTexture%d, vec2(0.0));\n", i, i);
    else
      Append(fs, "  vec4 tex%d = vec4(1.0);\n", i);
    std::string color = Operation(s.colorOp, Arg(s.colorArg0, i), Arg(s.colorArg1, i), Arg(s.colorArg2, i), i);
    // ALPHAOP DISABLE under an enabled colour op keeps the incoming alpha.
    std::string alpha = s.alphaOp == D3DTOP_DISABLE
                            ? std::string("current")
                            : Operation(s.alphaOp, Arg(s.alphaArg0, i), Arg(s.alphaArg1, i), Arg(s.alphaArg2, i), i);
    const char* target = s.resultTemp ? "temp" : "current";
    Append(fs, "  {\n    vec4 c = %s;\n", color.c_str());
    Append(fs, "    vec4 a = %s;\n", alpha.c_str());
    // Results stay in [0, 1]; the clamp is left out where it cannot change them.
    const bool inRange = range.Keeps(s.colorOp, s.colorArg1, s.colorArg2) &&
                         (s.alphaOp == D3DTOP_DISABLE ? range.current
                                                       : range.Keeps(s.alphaOp, s.alphaArg1, s.alphaArg2));
    Append(fs, inRange ? "    %s = vec4(c.rgb, a.a);\n  }\n" : "    %s = clamp(vec4(c.rgb, a.a), 0.0, 1.0);\n  }\n",
           target);
    (s.resultTemp ? range.temp : range.current) = true;
  }
  if (key.specularEnable) fs += "  current.rgb = clamp(current.rgb + vSpecular.rgb, 0.0, 1.0);\n";
  if (key.alphaTest) {
    Append(fs, "  float a = floor(current.a * 255.0 + 0.5);\n  float ref = uAlphaRef;\n");
    Append(fs, "  if (!(%s)) discard;\n", CompareExpression(key.alphaFunc));
  }
  fs += "  fragColor = current;\n}\n";
}

namespace {

// Returns 0 on failure after reporting the log together with the full source, as generated text
// exists nowhere else to look up.
unsigned Compile(GLenum type, const std::string& source) {
  std::string log;
  const GLuint shader = CompileGLShader(type, source, log);
  if (!shader)
    diag::Report(diag::Message::FixedFunctionCompileFailed, {type == GL_VERTEX_SHADER ? "vertex" : "fragment", log, source});
  return shader;
}

// Generates both stages first and then swaps in whichever effect sources the key asks for, so a
// generated stage can be paired with an effect's. Returns 0 if compiling or linking fails.
unsigned Link(const FixedFunctionKey& key, const ProgramOverride* pixel) {
  std::string vsSource, fsSource;
  GenerateFixedFunctionSources(key, vsSource, fsSource);
  const bool external = key.pixelSourceId && pixel && pixel->pixelSource;
  if (external) fsSource = pixel->pixelSource;
  if (key.vertexSourceId && pixel && pixel->vertexSource) {
    // The texture stages read the effect vertex stage's registers.
    vsSource = pixel->vertexSource;
    // GL matches varyings by name, so the fragment text is renamed to the effect's outputs before
    // it is compiled. No vStageCoord needs renaming once UseEffectVertexStage has cleared
    // transforms and generation.
    ReplaceGlslWord(fsSource, "vDiffuse", "prism_v_COLOR0");
    ReplaceGlslWord(fsSource, "vSpecular", "prism_v_COLOR1");
    for (int i = 0; i < 8; ++i)
      ReplaceGlslWord(fsSource, "vTexCoord" + std::to_string(i), "prism_v_TEXCOORD" + std::to_string(i));
  }
  GLuint vs = Compile(GL_VERTEX_SHADER, vsSource);
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fsSource);
  // Both stages are compiled before checking, so errors in both get reported; the one that
  // succeeded is deleted here.
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return 0;
  }
  std::string log;
  // An external pixel stage need not have an output called fragColor, so no output name is passed
  // for it.
  const GLuint program = LinkGLProgram(vs, fs, external ? nullptr : "fragColor", log);
  if (!program) diag::Report(diag::Message::FixedFunctionLinkFailed, {log});
  return program;
}

}  // namespace

FixedFunctionProgram* FixedFunctionCache::Get(const FixedFunctionKey& key, const ProgramOverride* pixel) {
  if (m_last && std::memcmp(&m_last->key, &key, sizeof key) == 0) return m_last;
  for (FixedFunctionProgram& entry : m_programs)
    if (std::memcmp(&entry.key, &key, sizeof key) == 0) return m_last = &entry;
  for (const FixedFunctionKey& failed : m_failed)
    if (std::memcmp(&failed, &key, sizeof key) == 0) return nullptr;

  if (key.pixelSourceId && (!pixel || !pixel->pixelSource)) return nullptr;
  if (key.vertexSourceId && (!pixel || !pixel->vertexSource)) return nullptr;
  GLuint program = Link(key, pixel);
  if (!program) {
    m_failed.push_back(key);
    return nullptr;
  }
  FixedFunctionProgram entry;
  entry.key = key;
  entry.program = program;
  auto location = [program](const char* name) { return glGetUniformLocation(program, name); };
  entry.worldViewProj = location("uWorldViewProj");
  entry.world = location("uWorld");
  entry.screenToClip = location("uScreenToClip");
  entry.pixelOffset = location("uPixelOffset");
  entry.textureFactor = location("uTextureFactor");
  entry.alphaRef = location("uAlphaRef");
  entry.stageConstants = location("uStageConstant");
  entry.clipPlanes = location("uClipPlanes");
  entry.textureMatrices = location("uTextureMatrix");
  entry.materialDiffuse = location("uMaterialDiffuse");
  entry.materialAmbient = location("uMaterialAmbient");
  entry.materialEmissive = location("uMaterialEmissive");
  entry.globalAmbient = location("uGlobalAmbient");
  entry.lightDiffuse = location("uLightDiffuse");
  entry.lightAmbient = location("uLightAmbient");
  entry.lightPosition = location("uLightPosition");
  entry.lightDirection = location("uLightDirection");
  entry.lightAttenuation = location("uLightAttenuation");
  entry.lightSpecular = location("uLightSpecular");
  entry.lightSpot = location("uLightSpot");
  entry.materialSpecular = location("uMaterialSpecular");
  entry.materialPower = location("uMaterialPower");
  entry.cameraPosition = location("uCameraPosition");
  entry.towardViewer = location("uTowardViewer");
  entry.worldView = location("uWorldView");
  // Stage i samples texture unit i; set once, as the program's own state.
  // The device caches which program is current: leave it as it was.
  GLint current = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &current);
  glUseProgram(program);
  for (int i = 0; i < kMaxTextureStages; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "uTexture%d", i);
    GLint at = glGetUniformLocation(program, name);
    if (at >= 0) glUniform1i(at, i);
  }
  glUseProgram(static_cast<GLuint>(current));
  // The effect stages' own bindings: their uniform blocks, the pixel stage's samplers.
  if (key.pixelSourceId)
    BindProgramInterface(program, pixel->pixelBlockName, pixel->pixelBlockBinding, pixel->samplerNames,
                         pixel->samplerCount);
  if (key.vertexSourceId) {
    BindProgramInterface(program, pixel->vertexBlockName, pixel->vertexBlockBinding, nullptr, 0);
    if (pixel->positionFixupName) entry.positionFixup = location(pixel->positionFixupName);
  }
  m_programs.push_back(entry);
  return m_last = &m_programs.back();
}

// Needs the GL context that owns the programs to be current. m_last is reset because it points
// into the emptied list, and clearing the failures gives those keys a fresh attempt.
void FixedFunctionCache::ReleaseGL() {
  for (FixedFunctionProgram& entry : m_programs) glDeleteProgram(entry.program);
  m_programs.clear();
  m_failed.clear();
  m_last = nullptr;
}

}  // namespace prism::d3d9
