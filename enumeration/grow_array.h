// CGrowArray: the contiguous, doubling array behind every list of the device
// enumeration; entries are copied in by value or stored as pointers.
#pragma once

#include <windows.h>

enum GrowArrayKind : DWORD {
  GROW_BY_VALUE = 0,    // each entry is m_cbEntry bytes copied from the caller
  GROW_BY_POINTER = 1,  // each entry is one pointer, stored unchanged
};

class CGrowArray {
 public:
  // A by-pointer array always stores pointer-sized entries, whatever size is passed.
  CGrowArray(GrowArrayKind kind, UINT cbEntry);
  ~CGrowArray();
  CGrowArray(const CGrowArray&) = delete;
  CGrowArray& operator=(const CGrowArray&) = delete;

  // By value: copies m_cbEntry bytes from pEntry. By pointer: stores pEntry itself.
  // S_OK, E_FAIL (entry size 0) or E_OUTOFMEMORY (the array is then unchanged).
  HRESULT Append(void* pEntry);
  // By value: the entry's address in the block; by pointer: the stored pointer.
  // The index is not checked; the address is valid until the next growing Append.
  void* ItemAt(UINT index) const;
  UINT Size() const { return m_nCount; }
  // By value: byte-for-byte equality; by pointer: identity.
  bool Holds(const void* pEntry) const;
  // Forgets the entries but keeps the block for later appends.
  void RemoveAll() { m_nCount = 0; }

 private:
  bool ByPointer() const { return m_Kind != GROW_BY_VALUE; }

  GrowArrayKind m_Kind;
  BYTE* m_pStorage;
  UINT m_cbEntry;
  UINT m_nCount;
  UINT m_nCapacity;
};
