// CGrowArray: append with doubling growth, indexed reads and membership tests.
#include "enumeration/grow_array.h"

#include <cstring>
#include <new>

CGrowArray::CGrowArray(GrowArrayKind kind, UINT cbEntry)
    : m_Kind(kind),
      m_pStorage(nullptr),
      m_cbEntry(kind == GROW_BY_POINTER ? static_cast<UINT>(sizeof(void*)) : cbEntry),
      m_nCount(0),
      m_nCapacity(0) {}

CGrowArray::~CGrowArray() { delete[] m_pStorage; }

HRESULT CGrowArray::Append(void* pEntry) {
  // Reached only for a by-value array built with cbEntry 0; the constructor gives by-pointer
  // arrays the size of a pointer.
  if (m_cbEntry == 0) return E_FAIL;

  if (m_pStorage == nullptr || m_nCount + 1 > m_nCapacity) {
    // Doubling a larger capacity would wrap the 32-bit UINT. Capacities run 16, 32, 64, so the
    // 17th append copies 16 entries into a block of 32.
    if (m_nCapacity > 0x7FFFFFFFu) return E_OUTOFMEMORY;
    UINT nNewCapacity = (m_nCapacity == 0) ? 16 : m_nCapacity * 2;
    BYTE* pNew = new (std::nothrow) BYTE[static_cast<size_t>(nNewCapacity) * m_cbEntry];
    if (pNew == nullptr) return E_OUTOFMEMORY;
    if (m_pStorage != nullptr) {
      std::memcpy(pNew, m_pStorage, static_cast<size_t>(m_nCount) * m_cbEntry);
      delete[] m_pStorage;
    }
    m_pStorage = pNew;
    m_nCapacity = nNewCapacity;
  }

  BYTE* pSlot = m_pStorage + static_cast<size_t>(m_nCount) * m_cbEntry;
  // By pointer, the bytes of the pointer variable itself are stored, hence &pEntry; by value, the
  // bytes it points to.
  if (ByPointer())
    std::memcpy(pSlot, &pEntry, sizeof(void*));
  else
    std::memcpy(pSlot, pEntry, m_cbEntry);
  ++m_nCount;
  return S_OK;
}

void* CGrowArray::ItemAt(UINT index) const {
  if (m_pStorage == nullptr) return nullptr;
  BYTE* pSlot = m_pStorage + static_cast<size_t>(index) * m_cbEntry;
  if (!ByPointer()) return pSlot;
  void* pStored;
  std::memcpy(&pStored, pSlot, sizeof(void*));
  return pStored;
}

// Linear search over the live entries. By value, memcmp also compares padding bytes, so structs
// with padding match only if their padding does too.
bool CGrowArray::Holds(const void* pEntry) const {
  for (UINT i = 0; i < m_nCount; ++i) {
    if (ByPointer()) {
      if (ItemAt(i) == pEntry) return true;
    } else if (std::memcmp(ItemAt(i), pEntry, m_cbEntry) == 0) {
      return true;
    }
  }
  return false;
}
