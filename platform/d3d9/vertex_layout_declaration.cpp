// Vertex declaration objects made by CreateVertexDeclaration.
#include "vertex_layout_declaration.h"

#include "pipeline.h"

#include <cstring>
#include <new>

namespace prism::d3d9 {

// Turns an element list into a reference-counted declaration that keeps both a copy of the
// elements and the layout derived from them. The list is parsed into a local layout before
// anything is allocated, so an invalid list leaves nothing to free. GetDeclaration later hands
// back the stored copy.
VertexDeclaration* VertexDeclaration::Create(IDirect3DDevice9* device, Pipeline* pipeline,
                                             const D3DVERTEXELEMENT9* elements, HRESULT* result) {
  VertexLayout layout;
  UINT count = 0;
  HRESULT hr = LayoutFromElements(elements, layout, &count);
  if (FAILED(hr)) {
    *result = hr;
    return nullptr;
  }
  auto* declaration = new (std::nothrow) VertexDeclaration(device, pipeline);
  if (!declaration) {
    *result = E_OUTOFMEMORY;
    return nullptr;
  }
  // m_elements holds MAXD3DDECLLENGTH + 1 entries, so the count from LayoutFromElements must not
  // exceed that.
  std::memcpy(declaration->m_elements, elements, count * sizeof(D3DVERTEXELEMENT9));
  declaration->m_elementCount = count;
  declaration->m_layout = layout;
  *result = D3D_OK;
  return declaration;
}

VertexDeclaration::VertexDeclaration(IDirect3DDevice9* device, Pipeline* pipeline)
    : DeviceChild(device), m_pipeline(pipeline) {}

VertexDeclaration::~VertexDeclaration() {
  // The pipeline is told before the memory goes, so it does not keep a pointer to a dead
  // declaration.
  if (m_pipeline) m_pipeline->ForgetObject(this);
}

HRESULT VertexDeclaration::GetDevice(IDirect3DDevice9** ppDevice) { return GetDeviceRef(ppDevice); }

HRESULT VertexDeclaration::GetDeclaration(D3DVERTEXELEMENT9* pElement, UINT* pNumElements) {
  if (!pNumElements) return D3DERR_INVALIDCALL;
  // With a null array only the count is returned, as the published call does.
  if (pElement) std::memcpy(pElement, m_elements, m_elementCount * sizeof(D3DVERTEXELEMENT9));
  *pNumElements = m_elementCount;
  return D3D_OK;
}

// The cast gives null for a null pointer and for an object of another class.
VertexDeclaration* AsVertexDeclaration(IDirect3DVertexDeclaration9* declaration) {
  return dynamic_cast<VertexDeclaration*>(declaration);
}

}  // namespace prism::d3d9
