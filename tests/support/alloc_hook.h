// Makes chosen nothrow allocations fail, to drive out-of-memory paths. Only
// `new (std::nothrow)` is affected; the test's own allocations are not.
// Link alloc_hook.cpp into the test executable itself (it replaces the global
// nothrow operator new and new[]).
#pragma once

#include <cstddef>

namespace alloc_hook {

// Fail the n-th (0-based) nothrow allocation of the kind from now on; -1 fails none.
void FailNthObject(long n);  // operator new(size, nothrow): records and arrays
void FailNthBlock(long n);   // operator new[](size, nothrow): array storage
// Nothrow allocations of each kind since the last Fail call or Reset.
long ObjectCount();
long BlockCount();
void Reset();

}  // namespace alloc_hook
