// CGrowArray: growth from 16 by doubling, byte-exact copies, membership by
// value and by identity, RemoveAll keeping the block, failures leaving it intact.
#include <gtest/gtest.h>

#include <cstring>

#include "enumeration/grow_array.h"
#include "support/alloc_hook.h"

namespace {

// Two DWORDs leave no padding, so an Entry is 8 bytes that all carry data and a byte comparison
// depends on its fields alone.
struct Entry {
  DWORD a;
  DWORD b;
};

class GrowArrayTest : public ::testing::Test {
 protected:
  // Runs after a failed ASSERT too, so a failure armed in one test can't reach the next.
  void TearDown() override { alloc_hook::Reset(); }
};

TEST_F(GrowArrayTest, GrowsFrom16ByDoublingAndKeepsEntriesByteForByte) {
  CGrowArray array(GROW_BY_VALUE, sizeof(Entry));
  // Passing -1 arms no failure and restarts the block count, so the counts below cover just this
  // array's appends.
  alloc_hook::FailNthBlock(-1);
  for (DWORD i = 0; i < 16; ++i) {
    // The complement sets the high bytes of b, so a copy that stops short of the full 8 bytes
    // shows up below.
    Entry e = {i, ~i};
    ASSERT_EQ(S_OK, array.Append(&e));
  }
  EXPECT_EQ(1, alloc_hook::BlockCount()) << "16 entries fit in the first block";
  Entry e17 = {16, ~16u};
  ASSERT_EQ(S_OK, array.Append(&e17));
  EXPECT_EQ(2, alloc_hook::BlockCount()) << "the 17th entry grows the block";
  // Sixteen more entries take the size from 17 to 33. The 32nd still fits the second block; the
  // 33rd needs the third.
  for (DWORD i = 0; i < 33 - 17; ++i) array.Append(&e17);
  EXPECT_EQ(3, alloc_hook::BlockCount()) << "32 -> 64 on the 33rd entry";

  ASSERT_EQ(33u, array.Size());
  for (DWORD i = 0; i < 16; ++i) {
    const Entry* p = static_cast<const Entry*>(array.ItemAt(i));
    EXPECT_EQ(i, p->a);
    EXPECT_EQ(~i, p->b);
  }
  // Entries lie back to back: the block can be handed to a sort as is.
  EXPECT_EQ(static_cast<BYTE*>(array.ItemAt(0)) + 5 * sizeof(Entry), array.ItemAt(5));
}

TEST_F(GrowArrayTest, RemoveAllKeepsTheBlockForLaterAppends) {
  CGrowArray array(GROW_BY_VALUE, sizeof(DWORD));
  // Twenty entries push the capacity past 16 to 32, which is the block RemoveAll must keep.
  for (DWORD i = 0; i < 20; ++i) array.Append(&i);
  array.RemoveAll();
  EXPECT_EQ(0u, array.Size());
  DWORD seven = 7;
  // 7 was among the removed values and its bytes may still lie in the kept block, so the search
  // has to stop at the size, not at the capacity.
  EXPECT_FALSE(array.Holds(&seven));

  alloc_hook::FailNthBlock(-1);
  for (DWORD i = 0; i < 32; ++i) array.Append(&i);
  EXPECT_EQ(0, alloc_hook::BlockCount()) << "the old capacity of 32 is reused";
  DWORD v = 99;
  array.Append(&v);
  EXPECT_EQ(1, alloc_hook::BlockCount());
}

TEST_F(GrowArrayTest, HoldsComparesBytesByValueAndIdentityByPointer) {
  Entry one = {1, 2};
  Entry twin = {1, 2};
  Entry other = {1, 3};

  CGrowArray byValue(GROW_BY_VALUE, sizeof(Entry));
  EXPECT_FALSE(byValue.Holds(&one)) << "empty";
  byValue.Append(&one);
  EXPECT_TRUE(byValue.Holds(&twin));
  EXPECT_FALSE(byValue.Holds(&other));

  CGrowArray byPointer(GROW_BY_POINTER, sizeof(Entry));
  EXPECT_FALSE(byPointer.Holds(&one));
  byPointer.Append(&one);
  EXPECT_TRUE(byPointer.Holds(&one));
  EXPECT_FALSE(byPointer.Holds(&twin)) << "equal contents, another object";
}

TEST_F(GrowArrayTest, ByPointerStoresPointersWhateverEntrySizeIsPassed) {
  Entry objects[40] = {};
  // The 16 differs from the size of a pointer, so using it as the stride would misplace the
  // entries. Forty appends also carry the stored pointers through growth at the 17th and 33rd.
  CGrowArray array(GROW_BY_POINTER, 16);
  for (Entry& e : objects) ASSERT_EQ(S_OK, array.Append(&e));
  ASSERT_EQ(40u, array.Size());
  // In this mode ItemAt returns the stored pointer itself; by value it returns the address of the
  // copy inside the block.
  for (UINT i = 0; i < 40; ++i) EXPECT_EQ(&objects[i], array.ItemAt(i));
}

TEST_F(GrowArrayTest, DestroyingAByPointerArrayLeavesTheObjectsAlive) {
  Entry* pEntry = new Entry{5, 6};
  {
    CGrowArray array(GROW_BY_POINTER, 0);
    array.Append(pEntry);
  }
  EXPECT_EQ(5u, pEntry->a);
  delete pEntry;  // a second delete here would be caught by the sanitizer build
}

TEST_F(GrowArrayTest, FailuresLeaveTheArrayAsItWas) {
  CGrowArray zeroSized(GROW_BY_VALUE, 0);
  DWORD v = 1;
  EXPECT_EQ(E_FAIL, zeroSized.Append(&v));
  EXPECT_EQ(0u, zeroSized.Size());

  CGrowArray array(GROW_BY_VALUE, sizeof(DWORD));
  EXPECT_EQ(nullptr, array.ItemAt(0)) << "no block before the first append";
  // The index counts from this call, so 0 fails the very next block, here the first one the array
  // asks for.
  alloc_hook::FailNthBlock(0);
  EXPECT_EQ(E_OUTOFMEMORY, array.Append(&v));
  EXPECT_EQ(0u, array.Size());

  alloc_hook::FailNthBlock(-1);
  for (DWORD i = 0; i < 16; ++i) array.Append(&i);
  // The 16 entries fill the first block, so the next append must grow and meets the failure. The
  // old block may be given up only once the new one exists.
  alloc_hook::FailNthBlock(0);
  DWORD extra = 100;
  EXPECT_EQ(E_OUTOFMEMORY, array.Append(&extra));
  ASSERT_EQ(16u, array.Size());
  for (DWORD i = 0; i < 16; ++i) EXPECT_EQ(i, *static_cast<DWORD*>(array.ItemAt(i)));
  alloc_hook::FailNthBlock(-1);
  EXPECT_EQ(S_OK, array.Append(&extra)) << "still usable";
  EXPECT_EQ(100u, *static_cast<DWORD*>(array.ItemAt(16)));
}

}  // namespace
