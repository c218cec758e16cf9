// CTextureFont's device resources and drawing: the dynamic vertex buffer, the two
// state blocks of the text settings, and DrawString, which batches glyph quads.
#include "text/texture_font.h"

namespace {

// Vertices the buffer is sized for, and the batch limit checked after every quad.
constexpr DWORD kBufferVertices = 300;
// A GlyphVertex takes 28 bytes, so 300 of them fill 8400 of these 9600 bytes.
constexpr UINT kBufferBytes = kBufferVertices * 32;

// Takes the pointer by reference so the caller's member is cleared too; a second release then does
// nothing, and DrawString's null checks can see that the resource is gone.
template <class T>
void ReleaseAndNull(T*& p) {
  if (p) {
    p->Release();
    p = nullptr;
  }
}

}  // namespace

// With the pre-transformed format x and y are already screen pixels, so no matrix touches them;
// DrawString passes rhw as 1.
GlyphVertex MakeGlyphVertex(FLOAT x, FLOAT y, FLOAT z, FLOAT rhw, D3DCOLOR colour, FLOAT u, FLOAT v) {
  GlyphVertex vertex;
  vertex.x = x;
  vertex.y = y;
  vertex.z = z;
  vertex.rhw = rhw;
  vertex.colour = colour;
  vertex.u = u;
  vertex.v = v;
  return vertex;
}

// RestoreVolatileObjects calls this between BeginStateBlock and EndStateBlock, where the calls are
// recorded and not applied. A state that DrawString changes and wants restored through the blocks
// has to be listed here.
void CTextureFont::IssueTextSettings() {
  m_pDevice->SetTexture(0, m_pAtlas);
  m_pDevice->SetRenderState(D3DRS_ZENABLE, (m_dwStyle & TFS_DEPTHTEST) ? TRUE : FALSE);
  m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  m_pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  m_pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  m_pDevice->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  m_pDevice->SetRenderState(D3DRS_ALPHAREF, 0x08);
  // With opaque vertex colour, the lowest non-zero 4-bit atlas alpha expands to 17 of 255 and
  // passes the reference of 8, while alpha 0 is rejected, so empty texels write neither colour nor
  // depth.
  m_pDevice->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  m_pDevice->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
  m_pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  m_pDevice->SetRenderState(D3DRS_STENCILENABLE, FALSE);
  m_pDevice->SetRenderState(D3DRS_CLIPPING, TRUE);
  m_pDevice->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
  m_pDevice->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
  m_pDevice->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE);
  m_pDevice->SetRenderState(D3DRS_FOGENABLE, FALSE);
  m_pDevice->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN |
                                                        D3DCOLORWRITEENABLE_BLUE | D3DCOLORWRITEENABLE_ALPHA);
  // Covered atlas texels are white, so modulating leaves the vertex colour as the text colour and
  // multiplies its alpha by the glyph's coverage.
  m_pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  m_pDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  m_pDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  m_pDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  m_pDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  m_pDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  m_pDevice->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
  m_pDevice->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  m_pDevice->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  m_pDevice->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  m_pDevice->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  m_pDevice->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  m_pDevice->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
}

// The buffer lives in the default pool, which has to be empty before a device reset, hence the
// pairing with ReleaseVolatileObjects. The members are overwritten without a release, so they must
// be null on entry.
HRESULT CTextureFont::RestoreVolatileObjects() {
  if (!m_pDevice) return E_FAIL;
  HRESULT hr = m_pDevice->CreateVertexBuffer(kBufferBytes, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0,
                                             D3DPOOL_DEFAULT, &m_pQuadBuffer, nullptr);
  if (FAILED(hr)) return hr;

  // The same settings twice: one block saves the caller's values, one sets the text's.
  for (int which = 0; which < 2; ++which) {
    m_pDevice->BeginStateBlock();
    IssueTextSettings();
    m_pDevice->EndStateBlock(which == 0 ? &m_pPriorState : &m_pTextState);
  }
  return S_OK;
}

HRESULT CTextureFont::ReleaseVolatileObjects() {
  ReleaseAndNull(m_pQuadBuffer);
  ReleaseAndNull(m_pPriorState);
  ReleaseAndNull(m_pTextState);
  return S_OK;
}

// Run after ReleaseVolatileObjects, as the destructor does. The device is only forgotten, since
// the font holds no reference to it; from then on RestoreVolatileObjects and DrawString return
// E_FAIL.
HRESULT CTextureFont::DestroyDeviceObjects() {
  ReleaseAndNull(m_pAtlas);
  m_pDevice = nullptr;
  return S_OK;
}

HRESULT CTextureFont::DrawString(FLOAT x, FLOAT y, D3DCOLOR dwColor, const char* pszText, DWORD dwFlags) {
  if (!m_pDevice || !m_pQuadBuffer || !m_pPriorState || !m_pTextState) return E_FAIL;
  if (!pszText) return E_INVALIDARG;

  // Capture refreshes the recorded states with the device's current values, so it has to come
  // before the text settings overwrite them.
  m_pPriorState->Capture();
  m_pTextState->Apply();
  m_pDevice->SetFVF(D3DFVF_GLYPHVERTEX);
  m_pDevice->SetPixelShader(nullptr);
  m_pDevice->SetStreamSource(0, m_pQuadBuffer, 0, sizeof(GlyphVertex));
  // Both filters are among the recorded states, so this override ends with the final Apply and the
  // next call starts from point sampling again.
  if (dwFlags & TFD_BILINEAR) {
    m_pDevice->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    m_pDevice->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  }

  const FLOAT fWidth = static_cast<FLOAT>(m_dwAtlasWidth);
  const FLOAT fHeight = static_cast<FLOAT>(m_dwAtlasHeight);
  const FLOAT fPad = static_cast<FLOAT>(2 * m_dwGlyphPad);
  const FLOAT fLineHeight = (m_GlyphBox[0][3] - m_GlyphBox[0][1]) * fHeight;
  const unsigned char* text = reinterpret_cast<const unsigned char*>(pszText);

  // Centring measures the first line only.
  if (dwFlags & TFD_CENTER_X) {
    D3DVIEWPORT9 vp = {};
    m_pDevice->GetViewport(&vp);
    FLOAT fLineWidth = 0.0f;
    for (const unsigned char* p = text; *p && *p != '\n'; ++p) {
      if (*p < 32 || *p > 126) continue;
      const FLOAT* box = m_GlyphBox[*p - 32];
      // A box spans the cell plus a margin on each side, so the margins come off again. At scale
      // 1, a 10-pixel cell with a margin of 7 has a 24-texel box and advances 24 - 14 = 10.
      fLineWidth += (box[2] - box[0]) * fWidth / m_fAtlasScale - fPad;
    }
    x = (static_cast<FLOAT>(vp.Width) - fLineWidth) / 2.0f;
  }
  if (dwFlags & TFD_CENTER_Y) {
    D3DVIEWPORT9 vp = {};
    m_pDevice->GetViewport(&vp);
    y = (static_cast<FLOAT>(vp.Height) - fLineHeight) / 2.0f;
  }

  // Quads start a margin left of the cell, which the atlas boxes include.
  x -= static_cast<FLOAT>(m_dwGlyphPad);
  // Taken after centring and the margin shift, so each later line starts at the same left edge as
  // the first.
  const FLOAT fLineStart = x;

  // A failed lock leaves pVertices null: that batch writes and draws nothing.
  GlyphVertex* pVertices = nullptr;
  // Discarding lets the driver hand out fresh memory while the GPU may still be reading the
  // previous batch.
  if (FAILED(m_pQuadBuffer->Lock(0, 0, reinterpret_cast<void**>(&pVertices), D3DLOCK_DISCARD))) pVertices = nullptr;
  DWORD dwTriangles = 0;
  for (const unsigned char* p = text; *p; ++p) {
    const unsigned char c = *p;
    if (c == '\n') {
      x = fLineStart;
      y += fLineHeight;
    }
    // A newline ends here as well, after moving the pen. The test keeps the table index within 0
    // to 94; other characters are skipped without any advance.
    if (c < 32 || c > 126) continue;

    const FLOAT* box = m_GlyphBox[c - 32];
    const FLOAT tx1 = box[0], ty1 = box[1], tx2 = box[2], ty2 = box[3];
    const FLOAT w = (tx2 - tx1) * fWidth / m_fAtlasScale;
    const FLOAT h = (ty2 - ty1) * fHeight / m_fAtlasScale;
    // Spaces and batches without a lock add no vertices but still move the pen below. The
    // half-pixel shift lines texels up with Direct3D 9 pixel centres, and both triangles run
    // clockwise on screen, so culling keeps them.
    if (c != ' ' && pVertices) {
      *pVertices++ = MakeGlyphVertex(x - 0.5f, y + h - 0.5f, 0.9f, 1.0f, dwColor, tx1, ty2);
      *pVertices++ = MakeGlyphVertex(x - 0.5f, y - 0.5f, 0.9f, 1.0f, dwColor, tx1, ty1);
      *pVertices++ = MakeGlyphVertex(x + w - 0.5f, y + h - 0.5f, 0.9f, 1.0f, dwColor, tx2, ty2);
      *pVertices++ = MakeGlyphVertex(x + w - 0.5f, y - 0.5f, 0.9f, 1.0f, dwColor, tx2, ty1);
      *pVertices++ = MakeGlyphVertex(x + w - 0.5f, y + h - 0.5f, 0.9f, 1.0f, dwColor, tx2, ty2);
      *pVertices++ = MakeGlyphVertex(x - 0.5f, y - 0.5f, 0.9f, 1.0f, dwColor, tx1, ty1);
      dwTriangles += 2;
      // Checked after each quad: 49 glyphs make 294 vertices and leave room for one more, the 50th
      // makes 300 and triggers the draw.
      if (dwTriangles * 3 > kBufferVertices - 6) {
        // The batch is full (100 triangles): draw it and start a fresh buffer.
        m_pQuadBuffer->Unlock();
        m_pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, dwTriangles);
        pVertices = nullptr;
        if (FAILED(m_pQuadBuffer->Lock(0, 0, reinterpret_cast<void**>(&pVertices), D3DLOCK_DISCARD)))
          pVertices = nullptr;
        dwTriangles = 0;
      }
    }
    x += w - fPad;
  }
  m_pQuadBuffer->Unlock();
  // Zero when the text is empty or the last glyph has just filled a batch.
  if (dwTriangles > 0) m_pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, dwTriangles);

  m_pPriorState->Apply();
  return S_OK;
}
