// Render states, viewport, textures and sampler states issued to GL at draw
// time; only what differs from what GL already holds is issued.
#include "pipeline_impl.h"
#include "resource_gl.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

namespace prism::d3d9 {

namespace {

// Turns the Direct3D 9 states held for the device into GL calls at draw time. Small switch
// functions translate Direct3D enums; ApplyRasterState, ApplyViewport and BindTextures compare the
// wanted values with shadow copies of what was last issued, then issue and record the differences.
// While glKnown is false, the shadows of render states, viewport and texture bindings are not
// believed and their values are issued anew; nothing here sets that flag. Sampler parameters have
// their own flag per sampler. Code that clears the target must call ForgetClearedState, or the
// next ApplyRasterState would trust shadows the clear has made stale.
GLenum BlendFactor(DWORD blend) {
  switch (blend) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    case D3DBLEND_BLENDFACTOR: return GL_CONSTANT_COLOR;
    case D3DBLEND_INVBLENDFACTOR: return GL_ONE_MINUS_CONSTANT_COLOR;
    case D3DBLEND_SRCCOLOR2: return GL_SRC1_COLOR;
    case D3DBLEND_INVSRCCOLOR2: return GL_ONE_MINUS_SRC1_COLOR;
    // Also the result for a state of 0 or an unlisted value. The two BOTH modes would land here
    // too, which is why BlendPair tests the source for them first.
    default: return GL_ONE;
  }
}

// BOTHSRCALPHA and BOTHINVSRCALPHA set the source and destination together.
void BlendPair(DWORD src, DWORD dst, GLenum& glSrc, GLenum& glDst) {
  // In both BOTH modes the destination state is ignored: BOTHSRCALPHA with a destination of
  // D3DBLEND_ZERO still blends with SRC_ALPHA and ONE_MINUS_SRC_ALPHA.
  if (src == D3DBLEND_BOTHSRCALPHA) {
    glSrc = GL_SRC_ALPHA;
    glDst = GL_ONE_MINUS_SRC_ALPHA;
  } else if (src == D3DBLEND_BOTHINVSRCALPHA) {
    glSrc = GL_ONE_MINUS_SRC_ALPHA;
    glDst = GL_SRC_ALPHA;
  } else {
    glSrc = BlendFactor(src);
    glDst = BlendFactor(dst);
  }
}

// SUBTRACT is source minus destination in both APIs and REVSUBTRACT the reverse, so the operands
// need no swapping. ADD and unlisted values share the default.
GLenum BlendEquation(DWORD op) {
  switch (op) {
    case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN: return GL_MIN;
    case D3DBLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
  }
}

// D3DCMP_ALWAYS has no case of its own: it shares the default with unlisted values, so an unset
// function lets every fragment pass.
GLenum CompareFunc(DWORD func) {
  switch (func) {
    case D3DCMP_NEVER: return GL_NEVER;
    case D3DCMP_LESS: return GL_LESS;
    case D3DCMP_EQUAL: return GL_EQUAL;
    case D3DCMP_LESSEQUAL: return GL_LEQUAL;
    case D3DCMP_GREATER: return GL_GREATER;
    case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
  }
}

// The names cross over: GL_INCR saturates, while Direct3D's plain INCR wraps. On an 8-bit stencil
// value of 255, INCRSAT stays at 255 and INCR goes to 0. KEEP falls to the default.
GLenum StencilOp(DWORD op) {
  switch (op) {
    case D3DSTENCILOP_ZERO: return GL_ZERO;
    case D3DSTENCILOP_REPLACE: return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT: return GL_INCR;
    case D3DSTENCILOP_DECRSAT: return GL_DECR;
    case D3DSTENCILOP_INVERT: return GL_INVERT;
    case D3DSTENCILOP_INCR: return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR: return GL_DECR_WRAP;
    default: return GL_KEEP;
  }
}

GLenum AddressMode(DWORD mode) {
  switch (mode) {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    case D3DTADDRESS_MIRRORONCE: return GL_MIRROR_CLAMP_TO_EDGE;
    default: return GL_REPEAT;
  }
}

// GL packs two Direct3D states into one enum: the first word is the filter within a level, the
// last the choice between levels. LINEAR with a POINT mip filter gives GL_LINEAR_MIPMAP_NEAREST.
// With no mip filter the result has no MIPMAP part, so only the base level is sampled. Anisotropic
// counts as linear here; its degree is set in BindTextures.
GLenum MinFilter(DWORD minFilter, DWORD mipFilter) {
  const bool linear = minFilter == D3DTEXF_LINEAR || minFilter == D3DTEXF_ANISOTROPIC;
  switch (mipFilter) {
    case D3DTEXF_POINT: return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    case D3DTEXF_LINEAR:
    case D3DTEXF_ANISOTROPIC: return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    default: return linear ? GL_LINEAR : GL_NEAREST;
  }
}

void Enable(GLenum cap, bool on) {
  if (on)
    glEnable(cap);
  else
    glDisable(cap);
}

}  // namespace

void PipelineImpl::ApplyRasterState() {
  const DWORD* rs = state.renderStates;
  DWORD* applied = appliedRenderStates;
  const bool all = !glKnown;
  const bool cleared = clearTouchedRaster;
  clearTouchedRaster = false;
  // Only the groups whose states were set since the last draw are compared.
  const unsigned groups = all ? kDirtyRaster : dirty & kDirtyRaster;
  // True when any of the states differs from what GL holds; takes them as held.
  // Clear's marks force the ones Clear set.
  auto changed = [&](std::initializer_list<D3DRENDERSTATETYPE> states, bool force = false) {
    bool differs = all || force;
    for (D3DRENDERSTATETYPE s : states)
      if (applied[s] != rs[s]) {
        differs = true;
        applied[s] = rs[s];
      }
    if (all)
      for (D3DRENDERSTATETYPE s : states) applied[s] = rs[s];
    return differs;
  };

  if ((groups & kDirtyDepth) && changed({D3DRS_ZENABLE, D3DRS_ZWRITEENABLE, D3DRS_ZFUNC}, cleared)) {
    Enable(GL_DEPTH_TEST, rs[D3DRS_ZENABLE] != D3DZB_FALSE);
    glDepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    glDepthFunc(CompareFunc(rs[D3DRS_ZFUNC]));
  }
  if ((groups & kDirtyBlend) && changed({D3DRS_ALPHABLENDENABLE, D3DRS_SRCBLEND, D3DRS_DESTBLEND, D3DRS_BLENDOP,
               D3DRS_SEPARATEALPHABLENDENABLE, D3DRS_SRCBLENDALPHA, D3DRS_DESTBLENDALPHA,
               D3DRS_BLENDOPALPHA, D3DRS_BLENDFACTOR})) {
    Enable(GL_BLEND, rs[D3DRS_ALPHABLENDENABLE] != 0);
    GLenum src, dst, srcAlpha, dstAlpha;
    BlendPair(rs[D3DRS_SRCBLEND], rs[D3DRS_DESTBLEND], src, dst);
    GLenum equation = BlendEquation(rs[D3DRS_BLENDOP]);
    GLenum equationAlpha = equation;
    if (rs[D3DRS_SEPARATEALPHABLENDENABLE]) {
      BlendPair(rs[D3DRS_SRCBLENDALPHA], rs[D3DRS_DESTBLENDALPHA], srcAlpha, dstAlpha);
      equationAlpha = BlendEquation(rs[D3DRS_BLENDOPALPHA]);
    } else {
      srcAlpha = src;
      dstAlpha = dst;
    }
    glBlendFuncSeparate(src, dst, srcAlpha, dstAlpha);
    glBlendEquationSeparate(equation, equationAlpha);
    float factor[4];
    ColorToFloats(rs[D3DRS_BLENDFACTOR], factor);
    glBlendColor(factor[0], factor[1], factor[2], factor[3]);
  }
  if ((groups & kDirtyCull) && changed({D3DRS_CULLMODE})) {
    // GL's front faces are the ones clockwise on screen (InitGL).
    Enable(GL_CULL_FACE, rs[D3DRS_CULLMODE] == D3DCULL_CW || rs[D3DRS_CULLMODE] == D3DCULL_CCW);
    glCullFace(rs[D3DRS_CULLMODE] == D3DCULL_CW ? GL_FRONT : GL_BACK);
  }
  if ((groups & kDirtyFill) && changed({D3DRS_FILLMODE})) {
    const DWORD fill = rs[D3DRS_FILLMODE];
    glPolygonMode(GL_FRONT_AND_BACK, fill == D3DFILL_POINT ? GL_POINT : fill == D3DFILL_WIREFRAME ? GL_LINE : GL_FILL);
  }
  if ((groups & kDirtyStencil) && changed({D3DRS_STENCILENABLE, D3DRS_STENCILFAIL, D3DRS_STENCILZFAIL, D3DRS_STENCILPASS,
               D3DRS_STENCILFUNC, D3DRS_STENCILREF, D3DRS_STENCILMASK, D3DRS_STENCILWRITEMASK,
               D3DRS_TWOSIDEDSTENCILMODE, D3DRS_CCW_STENCILFAIL, D3DRS_CCW_STENCILZFAIL,
               D3DRS_CCW_STENCILPASS, D3DRS_CCW_STENCILFUNC},
              cleared)) {
    Enable(GL_STENCIL_TEST, rs[D3DRS_STENCILENABLE] != 0);
    const GLint ref = static_cast<GLint>(rs[D3DRS_STENCILREF]);
    const GLuint mask = rs[D3DRS_STENCILMASK];
    glStencilFuncSeparate(GL_FRONT, CompareFunc(rs[D3DRS_STENCILFUNC]), ref, mask);
    glStencilOpSeparate(GL_FRONT, StencilOp(rs[D3DRS_STENCILFAIL]), StencilOp(rs[D3DRS_STENCILZFAIL]),
                        StencilOp(rs[D3DRS_STENCILPASS]));
    // Counter-clockwise faces use the CCW_ states only in two-sided mode.
    const bool twoSided = rs[D3DRS_TWOSIDEDSTENCILMODE] != 0;
    glStencilFuncSeparate(GL_BACK, CompareFunc(rs[twoSided ? D3DRS_CCW_STENCILFUNC : D3DRS_STENCILFUNC]), ref, mask);
    glStencilOpSeparate(GL_BACK, StencilOp(rs[twoSided ? D3DRS_CCW_STENCILFAIL : D3DRS_STENCILFAIL]),
                        StencilOp(rs[twoSided ? D3DRS_CCW_STENCILZFAIL : D3DRS_STENCILZFAIL]),
                        StencilOp(rs[twoSided ? D3DRS_CCW_STENCILPASS : D3DRS_STENCILPASS]));
    glStencilMask(rs[D3DRS_STENCILWRITEMASK]);
  }
  if ((groups & kDirtyColorWrite) &&
      changed({D3DRS_COLORWRITEENABLE, D3DRS_COLORWRITEENABLE1, D3DRS_COLORWRITEENABLE2, D3DRS_COLORWRITEENABLE3},
              cleared)) {
    // One mask per render target 0-3.
    const D3DRENDERSTATETYPE states[] = {D3DRS_COLORWRITEENABLE, D3DRS_COLORWRITEENABLE1, D3DRS_COLORWRITEENABLE2,
                                         D3DRS_COLORWRITEENABLE3};
    for (GLuint i = 0; i < 4; ++i) {
      const DWORD mask = rs[states[i]];
      glColorMaski(i, (mask & D3DCOLORWRITEENABLE_RED) != 0, (mask & D3DCOLORWRITEENABLE_GREEN) != 0,
                   (mask & D3DCOLORWRITEENABLE_BLUE) != 0, (mask & D3DCOLORWRITEENABLE_ALPHA) != 0);
    }
  }
  if ((groups & kDirtyDepthBias) && changed({D3DRS_DEPTHBIAS, D3DRS_SLOPESCALEDEPTHBIAS})) {
    const float bias = BitsFloat(rs[D3DRS_DEPTHBIAS]);
    const float slope = BitsFloat(rs[D3DRS_SLOPESCALEDEPTHBIAS]);
    const bool on = bias != 0.0f || slope != 0.0f;
    Enable(GL_POLYGON_OFFSET_FILL, on);
    Enable(GL_POLYGON_OFFSET_LINE, on);
    Enable(GL_POLYGON_OFFSET_POINT, on);
    // Direct3D's bias is in depth units; GL's in steps of a 24-bit buffer.
    glPolygonOffset(slope, bias * 16777215.0f);
  }
  if ((groups & kDirtyPointSize) && changed({D3DRS_POINTSIZE, D3DRS_POINTSIZE_MIN, D3DRS_POINTSIZE_MAX})) {
    float size = BitsFloat(rs[D3DRS_POINTSIZE]);
    const float low = BitsFloat(rs[D3DRS_POINTSIZE_MIN]);
    const float high = BitsFloat(rs[D3DRS_POINTSIZE_MAX]);
    if (!(size >= low)) size = low;
    if (!(size <= high)) size = high;
    glPointSize(std::isfinite(size) && size >= 1.0f ? size : 1.0f);
  }
  if ((groups & kDirtyMultisample) && changed({D3DRS_MULTISAMPLEANTIALIAS, D3DRS_MULTISAMPLEMASK})) {
    Enable(GL_MULTISAMPLE, rs[D3DRS_MULTISAMPLEANTIALIAS] != 0);
    Enable(GL_SAMPLE_MASK, rs[D3DRS_MULTISAMPLEMASK] != 0xFFFFFFFF);
    glSampleMaski(0, rs[D3DRS_MULTISAMPLEMASK]);
  }
  if ((groups & kDirtyDither) && changed({D3DRS_DITHERENABLE})) Enable(GL_DITHER, rs[D3DRS_DITHERENABLE] != 0);
  const bool scissorOn = rs[D3DRS_SCISSORTESTENABLE] != 0;
  if (!(groups & kDirtyScissor)) return;
  if (changed({D3DRS_SCISSORTESTENABLE}, cleared)) Enable(GL_SCISSOR_TEST, scissorOn);
  if (scissorOn && (all || cleared || std::memcmp(&appliedScissor, &state.scissor, sizeof state.scissor) != 0)) {
    appliedScissor = state.scissor;
    // Rows are top-first in the render target, so D3D y is GL y.
    glScissor(state.scissor.left, state.scissor.top, state.scissor.right - state.scissor.left,
              state.scissor.bottom - state.scissor.top);
  }
}

void PipelineImpl::ApplyViewport(bool pretransformed) {
  const uint64_t revision = uniformRevision[kUniformsViewport];
  if (glKnown && appliedViewportRevision == revision && appliedPretransformed == pretransformed) return;
  appliedViewportRevision = revision;
  appliedPretransformed = pretransformed;
  const D3DVIEWPORT9& v = state.viewport;
  if (!glKnown || std::memcmp(&appliedViewport, &v, sizeof v) != 0) {
    appliedViewport = v;
    glViewport(static_cast<GLint>(v.X), static_cast<GLint>(v.Y), static_cast<GLsizei>(v.Width),
               static_cast<GLsizei>(v.Height));
  }
  // Pre-transformed depth is final; transformed depth maps into MinZ..MaxZ.
  const float nearZ = pretransformed ? 0.0f : v.MinZ;
  const float farZ = pretransformed ? 1.0f : v.MaxZ;
  if (!glKnown || appliedDepthRange[0] != nearZ || appliedDepthRange[1] != farZ) {
    appliedDepthRange[0] = nearZ;
    appliedDepthRange[1] = farZ;
    glDepthRange(nearZ, farZ);
  }
}

void PipelineImpl::ForgetClearedState() {
  clearTouchedRaster = true;
  dirty |= kDirtyDepth | kDirtyStencil | kDirtyColorWrite | kDirtyScissor;
}

void PipelineImpl::BindTextures(int stageCount) {
  // Only units whose texture or sampler states changed since they were bound;
  // whatever else in the layer binds a texture forgets the GL state after it.
  const unsigned used = (1u << std::min(stageCount, kPixelSamplerCount)) - 1;
  const unsigned todo = dirtyUnits & used;
  if (!todo) return;
  dirtyUnits &= ~todo;
  for (int i = 0; i < kPixelSamplerCount; ++i) {
    if (!(todo & (1u << i))) continue;
    const GLuint texture = GLTextureOf(state.textures[i]);
    if (boundTextures[i] != texture) {
      if (activeTextureUnit != i) glActiveTexture(GL_TEXTURE0 + i);
      activeTextureUnit = i;
      glBindTexture(GL_TEXTURE_2D, texture);
      boundTextures[i] = texture;
    }
    // A unit without a texture reads GL's stand-in, (0, 0, 0, 1), as a stage
    // without one does; without the stage's sampler the driver reads it
    // unfiltered instead of running the stage's filter over a blank texture.
    const GLuint bound = texture ? samplers[i] : 0;
    if (boundSamplers[i] != bound) {
      glBindSampler(i, bound);
      boundSamplers[i] = bound;
    }

    const DWORD* s = state.samplerStates[i];
    DWORD* applied = appliedSamplerStates[i];
    const GLuint sampler = samplers[i];
    const bool all = !samplerKnown[i];
    samplerKnown[i] = true;
    auto differs = [&](std::initializer_list<D3DSAMPLERSTATETYPE> types) {
      bool result = all;
      for (D3DSAMPLERSTATETYPE t : types)
        if (applied[t] != s[t]) {
          result = true;
          applied[t] = s[t];
        }
      if (all)
        for (D3DSAMPLERSTATETYPE t : types) applied[t] = s[t];
      return result;
    };
    if (differs({D3DSAMP_ADDRESSU})) glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, AddressMode(s[D3DSAMP_ADDRESSU]));
    if (differs({D3DSAMP_ADDRESSV})) glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, AddressMode(s[D3DSAMP_ADDRESSV]));
    if (differs({D3DSAMP_ADDRESSW})) glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, AddressMode(s[D3DSAMP_ADDRESSW]));
    if (differs({D3DSAMP_BORDERCOLOR})) {
      float color[4];
      ColorToFloats(s[D3DSAMP_BORDERCOLOR], color);
      glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, color);
    }
    if (differs({D3DSAMP_MINFILTER, D3DSAMP_MIPFILTER, D3DSAMP_MAGFILTER, D3DSAMP_MAXANISOTROPY})) {
      glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, MinFilter(s[D3DSAMP_MINFILTER], s[D3DSAMP_MIPFILTER]));
      const DWORD mag = s[D3DSAMP_MAGFILTER];
      glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER,
                          mag == D3DTEXF_LINEAR || mag == D3DTEXF_ANISOTROPIC ? GL_LINEAR : GL_NEAREST);
      if (anisotropy) {
        const bool on = s[D3DSAMP_MINFILTER] == D3DTEXF_ANISOTROPIC || mag == D3DTEXF_ANISOTROPIC;
        float level = on ? static_cast<float>(s[D3DSAMP_MAXANISOTROPY]) : 1.0f;
        if (level < 1.0f) level = 1.0f;
        if (level > maxAnisotropy) level = maxAnisotropy;
        glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, level);
      }
    }
    if (differs({D3DSAMP_MIPMAPLODBIAS}))
      glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, BitsFloat(s[D3DSAMP_MIPMAPLODBIAS]));
    if (differs({D3DSAMP_MAXMIPLEVEL}))
      glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, static_cast<float>(s[D3DSAMP_MAXMIPLEVEL]));
  }
}

}  // namespace prism::d3d9
