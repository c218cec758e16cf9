// IDirect3DQuery9 on GL query objects and fences: EVENT (a fence), OCCLUSION
// (samples passed, as GL counts them), TIMESTAMP (a GL timestamp),
// TIMESTAMPDISJOINT and TIMESTAMPFREQ (answered at once: GL timestamps are
// nanoseconds and this layer sees no disjoint). Queries are default-pool
// objects: Reset waits until they are released.
#pragma once

#include <epoxy/gl.h>

#include "d3d9/com_object.h"

namespace prism::d3d9 {

class Device;

class Query final : public DeviceChild<IDirect3DQuery9> {
 public:
  using Device = ::prism::d3d9::Device;  // the device class, not the inherited accessor
  // True for the types this layer serves (CreateQuery(type, NULL) asks).
  static bool Serves(D3DQUERYTYPE type);
  static HRESULT Create(Device* device, D3DQUERYTYPE type, Query** out);

  STDMETHOD(GetDevice)(IDirect3DDevice9** ppDevice) override { return GetDeviceRef(ppDevice); }
  STDMETHOD_(D3DQUERYTYPE, GetType)() override { return m_type; }
  STDMETHOD_(DWORD, GetDataSize)() override;
  STDMETHOD(Issue)(DWORD dwIssueFlags) override;
  STDMETHOD(GetData)(void* pData, DWORD dwSize, DWORD dwGetDataFlags) override;

  // An occlusion query being built ends here: GL counts one at a time, so
  // beginning another ends this one (the device asks).
  void EndOcclusion();

 private:
  enum class State { Signaled, Building, Issued };
  Query(Device* device, D3DQUERYTYPE type);
  ~Query() override;
  // True when the result is in (for occlusion, m_samples holds it).
  bool Ready(bool flush);

  D3DQUERYTYPE m_type;
  State m_state = State::Signaled;
  GLuint m_query = 0;    // occlusion and timestamp queries
  GLsync m_fence = nullptr;  // events
  GLuint64 m_result = 0;
};

}  // namespace prism::d3d9
