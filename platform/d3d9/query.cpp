// Queries (see query.h). A query is signaled when made; Issue(BEGIN) starts
// building (occlusion, disjoint), Issue(END) issues it, and GetData answers
// S_FALSE until the GPU has the result, then S_OK with it.
#include "d3d9/query.h"

#include <cstring>

#include "d3d9/device.h"

namespace prism::d3d9 {

bool Query::Serves(D3DQUERYTYPE type) {
  switch (type) {
    case D3DQUERYTYPE_EVENT:
    case D3DQUERYTYPE_OCCLUSION:
    case D3DQUERYTYPE_TIMESTAMP:
    case D3DQUERYTYPE_TIMESTAMPDISJOINT:
    case D3DQUERYTYPE_TIMESTAMPFREQ:
      return true;
    default:
      return false;
  }
}

Query::Query(Device* device, D3DQUERYTYPE type) : DeviceChild(device), m_type(type) {
  device->AddDefaultPoolResource();
}

HRESULT Query::Create(Device* device, D3DQUERYTYPE type, Query** out) {
  *out = nullptr;
  if (!Serves(type)) return D3DERR_NOTAVAILABLE;
  auto* query = new Query(device, type);
  if (type == D3DQUERYTYPE_OCCLUSION || type == D3DQUERYTYPE_TIMESTAMP) glGenQueries(1, &query->m_query);
  CheckGL("CreateQuery");
  *out = query;
  return D3D_OK;
}

Query::~Query() {
  Device* device = DeviceOf(ParentDevice());
  device->ForgetQuery(this);
  if (device->MakeCurrent()) {
    if (m_query) glDeleteQueries(1, &m_query);
    if (m_fence) glDeleteSync(m_fence);
    CheckGL("Release (query)");
  }
  device->RemoveDefaultPoolResource();
}

STDMETHODIMP_(DWORD) Query::GetDataSize() {
  switch (m_type) {
    case D3DQUERYTYPE_EVENT:
    case D3DQUERYTYPE_TIMESTAMPDISJOINT:
      return sizeof(BOOL);
    case D3DQUERYTYPE_OCCLUSION:
      return sizeof(DWORD);
    default:
      return sizeof(UINT64);
  }
}

void Query::EndOcclusion() {
  if (m_state != State::Building || m_type != D3DQUERYTYPE_OCCLUSION) return;
  glEndQuery(GL_SAMPLES_PASSED);
  m_state = State::Issued;
}

STDMETHODIMP Query::Issue(DWORD dwIssueFlags) {
  Device* device = DeviceOf(ParentDevice());
  const bool hasBegin = m_type == D3DQUERYTYPE_OCCLUSION || m_type == D3DQUERYTYPE_TIMESTAMPDISJOINT;
  if (dwIssueFlags != D3DISSUE_BEGIN && dwIssueFlags != D3DISSUE_END) return D3DERR_INVALIDCALL;
  if (dwIssueFlags == D3DISSUE_BEGIN && !hasBegin) return D3DERR_INVALIDCALL;
  if (!device->MakeCurrent()) return D3DERR_DRIVERINTERNALERROR;
  switch (m_type) {
    case D3DQUERYTYPE_OCCLUSION:
      if (dwIssueFlags == D3DISSUE_BEGIN) {
        // BEGIN while building starts the count again.
        EndOcclusion();
        device->BeginOcclusion(this);
        glBeginQuery(GL_SAMPLES_PASSED, m_query);
        m_state = State::Building;
      } else {
        // END without BEGIN counts nothing.
        if (m_state != State::Building) {
          device->BeginOcclusion(this);
          glBeginQuery(GL_SAMPLES_PASSED, m_query);
          m_state = State::Building;
        }
        EndOcclusion();
        device->EndOcclusion(this);
      }
      break;
    case D3DQUERYTYPE_EVENT:
      if (m_fence) glDeleteSync(m_fence);
      m_fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
      m_state = State::Issued;
      break;
    case D3DQUERYTYPE_TIMESTAMP:
      glQueryCounter(m_query, GL_TIMESTAMP);
      m_state = State::Issued;
      break;
    default:  // disjoint, frequency
      m_state = dwIssueFlags == D3DISSUE_BEGIN ? State::Building : State::Issued;
      break;
  }
  CheckGL("Issue");
  return D3D_OK;
}

bool Query::Ready(bool flush) {
  switch (m_type) {
    case D3DQUERYTYPE_EVENT: {
      const GLenum status = glClientWaitSync(m_fence, flush ? GL_SYNC_FLUSH_COMMANDS_BIT : 0, 0);
      return status == GL_ALREADY_SIGNALED || status == GL_CONDITION_SATISFIED;
    }
    case D3DQUERYTYPE_OCCLUSION:
    case D3DQUERYTYPE_TIMESTAMP: {
      GLuint available = GL_FALSE;
      glGetQueryObjectuiv(m_query, GL_QUERY_RESULT_AVAILABLE, &available);
      if (!available && flush) {
        glFlush();
        glGetQueryObjectuiv(m_query, GL_QUERY_RESULT_AVAILABLE, &available);
      }
      if (available) glGetQueryObjectui64v(m_query, GL_QUERY_RESULT, &m_result);
      return available == GL_TRUE;
    }
    default:
      return true;
  }
}

STDMETHODIMP Query::GetData(void* pData, DWORD dwSize, DWORD dwGetDataFlags) {
  if ((dwSize != 0 && dwSize != GetDataSize()) || (dwSize != 0 && !pData) || (dwGetDataFlags & ~D3DGETDATA_FLUSH))
    return D3DERR_INVALIDCALL;
  Device* device = DeviceOf(ParentDevice());
  if (device->TestCooperativeLevel() == D3DERR_DEVICELOST) return D3DERR_DEVICELOST;
  if (m_state == State::Building) return D3DERR_INVALIDCALL;
  if (m_state == State::Issued) {
    if (!device->MakeCurrent()) return D3DERR_DRIVERINTERNALERROR;
    if (!Ready((dwGetDataFlags & D3DGETDATA_FLUSH) != 0)) return S_FALSE;
    m_state = State::Signaled;
  }
  // A signaled query answers its last result (a fresh one: nothing counted yet).
  if (dwSize == 0) return S_OK;
  switch (m_type) {
    case D3DQUERYTYPE_EVENT: {
      const BOOL done = TRUE;
      std::memcpy(pData, &done, sizeof done);
      break;
    }
    case D3DQUERYTYPE_OCCLUSION: {
      const DWORD samples = static_cast<DWORD>(m_result);
      std::memcpy(pData, &samples, sizeof samples);
      break;
    }
    case D3DQUERYTYPE_TIMESTAMP: {
      const UINT64 stamp = m_result;
      std::memcpy(pData, &stamp, sizeof stamp);
      break;
    }
    case D3DQUERYTYPE_TIMESTAMPDISJOINT: {
      const BOOL disjoint = FALSE;
      std::memcpy(pData, &disjoint, sizeof disjoint);
      break;
    }
    default: {
      const UINT64 frequency = 1000000000ull;  // GL timestamps count nanoseconds
      std::memcpy(pData, &frequency, sizeof frequency);
      break;
    }
  }
  CheckGL("GetData");
  return S_OK;
}

}  // namespace prism::d3d9
