// IDirect3DVertexDeclaration9: an element list and the layout made from it.
#pragma once

#include "com_object.h"
#include "vertex_layout.h"

namespace prism::d3d9 {

class Pipeline;

class VertexDeclaration final : public DeviceChild<IDirect3DVertexDeclaration9> {
 public:
  // Null when the element list is invalid (*result says why).
  static VertexDeclaration* Create(IDirect3DDevice9* device, Pipeline* pipeline,
                                   const D3DVERTEXELEMENT9* elements, HRESULT* result);

  HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** ppDevice) override;
  HRESULT STDMETHODCALLTYPE GetDeclaration(D3DVERTEXELEMENT9* pElement, UINT* pNumElements) override;

  const VertexLayout& Layout() const { return m_layout; }

 private:
  VertexDeclaration(IDirect3DDevice9* device, Pipeline* pipeline);
  ~VertexDeclaration() override;

  Pipeline* m_pipeline;
  D3DVERTEXELEMENT9 m_elements[MAXD3DDECLLENGTH + 1];
  UINT m_elementCount = 0;
  VertexLayout m_layout;
};

// The declaration object behind an interface pointer of this layer, or null.
VertexDeclaration* AsVertexDeclaration(IDirect3DVertexDeclaration9* declaration);

}  // namespace prism::d3d9
