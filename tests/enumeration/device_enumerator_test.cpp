// CD3DEnumerator against the fake Direct3D object: mode filtering and order,
// format and combination lists, vertex processing, present intervals, dropped
// records, and out-of-memory propagation.
#include <gtest/gtest.h>

#include <vector>

#include "enumeration/enumeration.h"
#include "support/alloc_hook.h"
#include "support/fake_d3d.h"

namespace {

// Runs the enumerator's scan over a fake Direct3D object and checks the tree of adapters, devices
// and combos that it builds. Tests shape the fake through its adapter data or its check callbacks,
// set the enumerator's constraints, then scan and read the tree through small accessors. Both have
// to be set up before the scan, which reads them as it goes. The last tests make one chosen
// allocation fail at a time, using a probe scan to learn how many there are.
template <class T>
std::vector<T> Items(CGrowArray* array) {
  std::vector<T> out;
  // In a by-value array ItemAt gives the item's address, hence the dereference. T must be the
  // stored type.
  for (UINT i = 0; i < array->Size(); ++i) out.push_back(*static_cast<T*>(array->ItemAt(i)));
  return out;
}

// Adapters, Devices and Combos hold pointers, so ItemAt's result is the record itself and needs no
// dereference, unlike in Items.
AdapterInfo* AdapterAt(CD3DEnumerator& e, UINT i) { return static_cast<AdapterInfo*>(e.Adapters->ItemAt(i)); }
DeviceInfo* DeviceAt(AdapterInfo* a, UINT i) { return static_cast<DeviceInfo*>(a->Devices->ItemAt(i)); }
DeviceCombo* ComboAt(DeviceInfo* d, UINT i) { return static_cast<DeviceCombo*>(d->Combos->ItemAt(i)); }

// Returns the first match, or null when the scan built no such combo.
DeviceCombo* FindCombo(DeviceInfo* d, D3DFORMAT adapterFmt, D3DFORMAT backFmt, bool windowed) {
  for (UINT i = 0; i < d->Combos->Size(); ++i) {
    DeviceCombo* c = ComboAt(d, i);
    if (c->AdapterFormat == adapterFmt && c->BackBufferFormat == backFmt && c->IsWindowed == windowed) return c;
  }
  return nullptr;
}

bool SameMode(const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b) {
  return a.Width == b.Width && a.Height == b.Height && a.RefreshRate == b.RefreshRate && a.Format == b.Format;
}

class EnumeratorTest : public ::testing::Test {
 protected:
  EnumeratorTest() { d3d.adapters.push_back(fake::StandardAdapter()); }
  HRESULT Scan() {
    // Connected only here, so a test that doesn't call Scan works on an enumerator without a
    // Direct3D object.
    enumerator.SetDirect3D(&d3d);
    return enumerator.ScanAdapters();
  }
  // Declared before the enumerator and therefore destroyed after it, as the enumerator is given
  // its address.
  fake::Direct3D d3d;
  CD3DEnumerator enumerator;
};

TEST_F(EnumeratorTest, DefaultsOfTheConstraints) {
  EXPECT_EQ(nullptr, enumerator.Adapters);
  EXPECT_EQ(nullptr, enumerator.CandidateAdapterFormats);
  EXPECT_EQ(640u, enumerator.MinFullscreenWidth);
  EXPECT_EQ(480u, enumerator.MinFullscreenHeight);
  // Five bits is the most that still admits R5G6B5, whose red and blue channels have five.
  EXPECT_EQ(5u, enumerator.MinColorChannelBits);
  EXPECT_EQ(0u, enumerator.MinAlphaChannelBits);
  // Fifteen bits still admits D15S1, which the depth format test expects to find under the default
  // minimum.
  EXPECT_EQ(15u, enumerator.MinDepthBits);
  EXPECT_EQ(0u, enumerator.MinStencilBits);
  EXPECT_FALSE(enumerator.UsesDepthBuffer);
  EXPECT_FALSE(enumerator.UsesMixedVertexProcessing);
  EXPECT_FALSE(enumerator.RequiresWindowed);
  EXPECT_FALSE(enumerator.RequiresFullscreen);
}

TEST_F(EnumeratorTest, NoDirect3DObjectFailsWithoutBuildingAnything) {
  // Calls ScanAdapters directly, because Scan would supply the object whose absence is tested.
  EXPECT_EQ(E_FAIL, enumerator.ScanAdapters());
  EXPECT_EQ(nullptr, enumerator.Adapters);
}

TEST_F(EnumeratorTest, ModesAreFilteredAndSortedByWidthHeightFormatRate) {
  d3d.adapters[0].modes = {
      {1024, 768, 60, D3DFMT_X8R8G8B8}, {1024, 768, 75, D3DFMT_X8R8G8B8}, {1024, 768, 60, D3DFMT_X8R8G8B8},
      {640, 480, 85, D3DFMT_R5G6B5},    {640, 480, 60, D3DFMT_X8R8G8B8},  {640, 480, 72, D3DFMT_X8R8G8B8},
      {640, 480, 60, D3DFMT_X1R5G5B5},  {640, 480, 60, D3DFMT_A2R10G10B10},
      {320, 240, 60, D3DFMT_X8R8G8B8},  // too narrow
      {800, 400, 60, D3DFMT_X8R8G8B8},  // too low
  };
  ASSERT_EQ(S_OK, Scan());
  std::vector<D3DDISPLAYMODE> modes = Items<D3DDISPLAYMODE>(AdapterAt(enumerator, 0)->DisplayModes);
  // Eight of the ten modes stay. The repeated 1024 x 768 at 60 Hz is there twice, so duplicates
  // are kept. Format ranks before rate: at 640 x 480, R5G6B5 with 85 Hz precedes X1R5G5B5 with 60
  // Hz. Formats go by their numeric values, here 22, 23, 24 and 35.
  std::vector<D3DDISPLAYMODE> expected = {
      {640, 480, 60, D3DFMT_X8R8G8B8},  {640, 480, 72, D3DFMT_X8R8G8B8}, {640, 480, 85, D3DFMT_R5G6B5},
      {640, 480, 60, D3DFMT_X1R5G5B5},  {640, 480, 60, D3DFMT_A2R10G10B10},
      {1024, 768, 60, D3DFMT_X8R8G8B8}, {1024, 768, 60, D3DFMT_X8R8G8B8}, {1024, 768, 75, D3DFMT_X8R8G8B8},
  };
  // Stops the test on a wrong count, so the loop below can't index past the end of modes.
  ASSERT_EQ(expected.size(), modes.size());
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_TRUE(SameMode(expected[i], modes[i])) << "mode " << i << ": " << modes[i].Width << "x" << modes[i].Height
                                                 << " fmt " << modes[i].Format << " " << modes[i].RefreshRate << " Hz";
}

TEST_F(EnumeratorTest, CombosExistOnlyForAdapterFormatsWithUsableModesInCandidateOrder) {
  // X1R5G5B5 modes are all too small; R5G6B5 and X8R8G8B8 survive.
  d3d.adapters[0].modes = {{640, 480, 60, D3DFMT_R5G6B5}, {800, 600, 60, D3DFMT_X8R8G8B8},
                           {512, 384, 60, D3DFMT_X1R5G5B5}};
  ASSERT_EQ(S_OK, Scan());
  DeviceInfo* hal = DeviceAt(AdapterAt(enumerator, 0), 0);
  std::vector<std::pair<D3DFORMAT, D3DFORMAT>> seen;
  std::vector<bool> windowed;
  for (UINT i = 0; i < hal->Combos->Size(); ++i) {
    seen.push_back({ComboAt(hal, i)->AdapterFormat, ComboAt(hal, i)->BackBufferFormat});
    windowed.push_back(ComboAt(hal, i)->IsWindowed);
  }
  // X8R8G8B8 leads although the R5G6B5 mode is listed first and is smaller: the candidate order
  // decides, not the mode order. Each pair comes twice, once for each window mode.
  std::vector<std::pair<D3DFORMAT, D3DFORMAT>> expected = {
      {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8}, {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8}, {D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8},
      {D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8}, {D3DFMT_R5G6B5, D3DFMT_R5G6B5},     {D3DFMT_R5G6B5, D3DFMT_R5G6B5}};
  EXPECT_EQ(expected, seen);
  EXPECT_EQ((std::vector<bool>{false, true, false, true, false, true}), windowed) << "fullscreen before windowed";
  DeviceCombo* c = ComboAt(hal, 0);
  EXPECT_EQ(0u, c->AdapterOrdinal);
  EXPECT_EQ(D3DDEVTYPE_HAL, c->DeviceType);
}

TEST_F(EnumeratorTest, MinimumAlphaBitsAndWindowedOrFullscreenRequirements) {
  enumerator.MinAlphaChannelBits = 1;
  enumerator.RequiresWindowed = true;
  ASSERT_EQ(S_OK, Scan());
  DeviceInfo* hal = DeviceAt(AdapterAt(enumerator, 0), 0);
  for (UINT i = 0; i < hal->Combos->Size(); ++i) {
    EXPECT_EQ(D3DFMT_A8R8G8B8, ComboAt(hal, i)->BackBufferFormat);
    EXPECT_TRUE(ComboAt(hal, i)->IsWindowed);
  }
  // The loop above would also pass on an empty list. The count shows that one combo is left, the
  // windowed one with the only back buffer format that has alpha bits.
  EXPECT_EQ(1u, hal->Combos->Size());
}

TEST_F(EnumeratorTest, RequiringBothWindowedAndFullscreenLeavesNoAdapter) {
  enumerator.RequiresWindowed = true;
  enumerator.RequiresFullscreen = true;
  // Each flag rules out the other kind of combo, so devices and then adapters end up empty and are
  // dropped. That is a success with an empty list, not an error.
  ASSERT_EQ(S_OK, Scan());
  EXPECT_EQ(0u, enumerator.Adapters->Size());
}

TEST_F(EnumeratorTest, DepthStencilFormatsInCandidateOrderWithBitMinimaAndMatchTest) {
  enumerator.UsesDepthBuffer = true;
  // The expectations run inside the scan, so they check the questions the enumerator asks as well
  // as what it does with the answers.
  d3d.checkDeviceFormat = [](UINT, D3DDEVTYPE, D3DFORMAT, DWORD usage, D3DRESOURCETYPE rtype, D3DFORMAT f) {
    EXPECT_EQ(static_cast<DWORD>(D3DUSAGE_DEPTHSTENCIL), usage);
    EXPECT_EQ(D3DRTYPE_SURFACE, rtype);
    return (f == D3DFMT_D32 || f == D3DFMT_D24S8 || f == D3DFMT_D16 || f == D3DFMT_D15S1) ? D3D_OK
                                                                                          : D3DERR_NOTAVAILABLE;
  };
  // D15S1 does not match the 32-bit back buffers.
  d3d.checkDepthStencilMatch = [](UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT back, D3DFORMAT depth) {
    return (depth == D3DFMT_D15S1 && back != D3DFMT_R5G6B5) ? D3DERR_NOTAVAILABLE : D3D_OK;
  };
  ASSERT_EQ(S_OK, Scan());
  DeviceInfo* hal = DeviceAt(AdapterAt(enumerator, 0), 0);
  // The match test is applied per back buffer, so one device ends up with three formats here and
  // four for R5G6B5 below. The order is that of the candidates, not that of the fake's condition.
  EXPECT_EQ((std::vector<D3DFORMAT>{D3DFMT_D16, D3DFMT_D24S8, D3DFMT_D32}),
            Items<D3DFORMAT>(FindCombo(hal, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, true)->DepthStencilFormats));
  EXPECT_EQ((std::vector<D3DFORMAT>{D3DFMT_D16, D3DFMT_D15S1, D3DFMT_D24S8, D3DFMT_D32}),
            Items<D3DFORMAT>(FindCombo(hal, D3DFMT_R5G6B5, D3DFMT_R5G6B5, true)->DepthStencilFormats));
}

TEST_F(EnumeratorTest, DepthAndStencilMinimaDropCombosWithoutAFormat) {
  enumerator.UsesDepthBuffer = true;
  enumerator.MinStencilBits = 1;
  // D16 fails both minima, while D24X8 has the depth bits but no stencil bits.
  enumerator.MinDepthBits = 24;
  ASSERT_EQ(S_OK, Scan());  // the fake accepts D16, D24X8, D24S8: only D24S8 qualifies
  DeviceInfo* hal = DeviceAt(AdapterAt(enumerator, 0), 0);
  EXPECT_EQ((std::vector<D3DFORMAT>{D3DFMT_D24S8}), Items<D3DFORMAT>(ComboAt(hal, 0)->DepthStencilFormats));

  // A separate enumerator, so the first scan's tree and minima play no part. The deepest format,
  // D32, has 32 bits, so a minimum of 33 leaves none.
  CD3DEnumerator none;
  none.UsesDepthBuffer = true;
  none.MinDepthBits = 33;
  none.SetDirect3D(&d3d);
  ASSERT_EQ(S_OK, none.ScanAdapters());
  EXPECT_EQ(0u, none.Adapters->Size()) << "every combo needs a depth format";
}

TEST_F(EnumeratorTest, WithoutDepthBufferNoDepthListsAndNoConflicts) {
  // Refusing 4 samples for D24S8 would give a conflict if depth formats were looked at.
  // UsesDepthBuffer is still false, so none may be recorded.
  d3d.checkMultiSampleType = [](UINT, D3DDEVTYPE, D3DFORMAT f, BOOL, D3DMULTISAMPLE_TYPE t, DWORD* q) {
    if (q) *q = 1;
    return (t == D3DMULTISAMPLE_NONE || (t == D3DMULTISAMPLE_4_SAMPLES && f != D3DFMT_D24S8)) ? D3D_OK
                                                                                              : D3DERR_NOTAVAILABLE;
  };
  ASSERT_EQ(S_OK, Scan());
  DeviceCombo* c = ComboAt(DeviceAt(AdapterAt(enumerator, 0), 0), 0);
  EXPECT_EQ(0u, c->DepthStencilFormats->Size());
  EXPECT_EQ(0u, c->Conflicts->Size());
  // NONE and 4 samples both stay: a refusal for a depth format doesn't touch the back buffer's
  // list.
  EXPECT_EQ(2u, c->MultisampleTypes->Size());
}

TEST_F(EnumeratorTest, MultisampleTypesWithQualitiesAndDepthConflicts) {
  enumerator.UsesDepthBuffer = true;
  std::vector<D3DMULTISAMPLE_TYPE> asked;
  int nullQualityQueries = 0;
  d3d.checkMultiSampleType = [&](UINT, D3DDEVTYPE, D3DFORMAT f, BOOL, D3DMULTISAMPLE_TYPE t, DWORD* q) {
    // Back buffers and depth formats are asked about through the same call, so only the format
    // tells the two kinds of question apart.
    bool depth = (f == D3DFMT_D16 || f == D3DFMT_D24X8 || f == D3DFMT_D24S8);
    if (depth) {
      // The quality pointer is optional in this call, so the fake has to accept null. The count
      // proves that such questions do occur.
      if (q == nullptr) ++nullQualityQueries;
      return (f == D3DFMT_D16 && t == D3DMULTISAMPLE_4_SAMPLES) ? D3DERR_NOTAVAILABLE : D3D_OK;
    }
    // Records a single back buffer format, so that the questions for other formats don't mix into
    // the series.
    if (f == D3DFMT_X8R8G8B8) asked.push_back(t);
    if (t != D3DMULTISAMPLE_NONE && t != D3DMULTISAMPLE_NONMASKABLE && t != D3DMULTISAMPLE_4_SAMPLES)
      return D3DERR_NOTAVAILABLE;
    // Three different counts, so a quality list out of step with its types would show: NONE has 1,
    // NONMASKABLE 3 and 4 samples 2.
    if (q) *q = (t == D3DMULTISAMPLE_NONMASKABLE) ? 3 : (t == D3DMULTISAMPLE_4_SAMPLES ? 2 : 1);
    return D3D_OK;
  };
  ASSERT_EQ(S_OK, Scan());
  DeviceCombo* c = FindCombo(DeviceAt(AdapterAt(enumerator, 0), 0), D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, false);
  ASSERT_NE(nullptr, c);
  // Several combos share this format, so the list can hold more than one series. Only the first 17
  // entries, types 0 to 16, are compared.
  ASSERT_GE(asked.size(), 17u);
  for (UINT t = 0; t < 17; ++t) EXPECT_EQ(static_cast<D3DMULTISAMPLE_TYPE>(t), asked[t]) << "ascending order";
  EXPECT_EQ((std::vector<D3DMULTISAMPLE_TYPE>{D3DMULTISAMPLE_NONE, D3DMULTISAMPLE_NONMASKABLE,
                                              D3DMULTISAMPLE_4_SAMPLES}),
            Items<D3DMULTISAMPLE_TYPE>(c->MultisampleTypes));
  EXPECT_EQ((std::vector<DWORD>{1, 3, 2}), Items<DWORD>(c->MultisampleQualities));
  // Three types with three depth formats make nine pairs, and the fake refuses just D16 with 4
  // samples. The pair is recorded as a conflict, while the type stays in MultisampleTypes.
  std::vector<DSMSConflict> conflicts = Items<DSMSConflict>(c->Conflicts);
  ASSERT_EQ(1u, conflicts.size());
  EXPECT_EQ(D3DFMT_D16, conflicts[0].DepthStencilFormat);
  EXPECT_EQ(D3DMULTISAMPLE_4_SAMPLES, conflicts[0].MultisampleType);
  EXPECT_GT(nullQualityQueries, 0);
}

TEST_F(EnumeratorTest, ComboWithoutMultisampleTypeIsDropped) {
  // Refuses even NONE for A8R8G8B8, so its combos end with an empty type list and have to go.
  d3d.checkMultiSampleType = [](UINT, D3DDEVTYPE, D3DFORMAT f, BOOL, D3DMULTISAMPLE_TYPE, DWORD* q) {
    if (q) *q = 1;
    return f == D3DFMT_A8R8G8B8 ? D3DERR_NOTAVAILABLE : D3D_OK;
  };
  ASSERT_EQ(S_OK, Scan());
  DeviceInfo* hal = DeviceAt(AdapterAt(enumerator, 0), 0);
  for (UINT i = 0; i < hal->Combos->Size(); ++i) EXPECT_NE(D3DFMT_A8R8G8B8, ComboAt(hal, i)->BackBufferFormat);
}

// One row of the table: caps, the mixed setting and the callback's refusals go in, the kept types
// and the questions asked come out. The two expected lists differ only in the row where the
// callback refuses something.
struct VertexProcessingCase {
  const char* name;
  DWORD devCaps;
  bool usesMixed;
  std::vector<VertexProcessingType> refused;
  std::vector<VertexProcessingType> expectedList;
  std::vector<VertexProcessingType> expectedQuestions;
};

TEST_F(EnumeratorTest, VertexProcessingTypesMostHardwareFirst) {
  const DWORD hw = D3DDEVCAPS_HWTRANSFORMANDLIGHT, pure = D3DDEVCAPS_PUREDEVICE;
  // Pure and mixed processing both depend on the T&L cap: the fourth row has the pure cap and
  // usesMixed set, yet only software is asked about and kept.
  std::vector<VertexProcessingCase> cases = {
      {"pure hardware", hw | pure, false, {}, {PURE_HARDWARE_VP, HARDWARE_VP, SOFTWARE_VP},
       {PURE_HARDWARE_VP, HARDWARE_VP, SOFTWARE_VP}},
      {"with mixed", hw | pure, true, {}, {PURE_HARDWARE_VP, HARDWARE_VP, MIXED_VP, SOFTWARE_VP},
       {PURE_HARDWARE_VP, HARDWARE_VP, MIXED_VP, SOFTWARE_VP}},
      {"hardware, not pure", hw, false, {}, {HARDWARE_VP, SOFTWARE_VP}, {HARDWARE_VP, SOFTWARE_VP}},
      {"pure cap without T&L", pure, true, {}, {SOFTWARE_VP}, {SOFTWARE_VP}},
      {"callback refuses hardware", hw | pure, false, {PURE_HARDWARE_VP, HARDWARE_VP}, {SOFTWARE_VP},
       {PURE_HARDWARE_VP, HARDWARE_VP, SOFTWARE_VP}},
  };
  for (const VertexProcessingCase& vc : cases) {
    SCOPED_TRACE(vc.name);
    fake::Direct3D d3dCase;
    d3dCase.adapters.push_back(fake::StandardAdapter());
    // With REF gone the callback hears about HAL alone, which its check of the device type relies
    // on.
    d3dCase.adapters[0].caps.erase(D3DDEVTYPE_REF);
    d3dCase.adapters[0].caps[D3DDEVTYPE_HAL].DevCaps = vc.devCaps;
    d3dCase.adapters[0].modes = {{640, 480, 60, D3DFMT_R5G6B5}};  // one adapter format, one back buffer

    // The callback captures nothing and reaches the row's data through these statics. They outlive
    // a row while questions doesn't, so they have to be set again each time round.
    static std::vector<VertexProcessingType>* s_questions;
    static const std::vector<VertexProcessingType>* s_refused;
    std::vector<VertexProcessingType> questions;
    s_questions = &questions;
    s_refused = &vc.refused;
    CD3DEnumerator e;
    e.UsesMixedVertexProcessing = vc.usesMixed;
    // Drops the windowed combo. With two combos the same questions would be asked twice and the
    // recorded list would be double.
    e.RequiresFullscreen = true;
    e.ConfirmDeviceCallback = [](D3DCAPS9* caps, VertexProcessingType t, D3DFORMAT back) {
      EXPECT_EQ(D3DFMT_R5G6B5, back);
      EXPECT_EQ(D3DDEVTYPE_HAL, caps->DeviceType);
      // Recorded before the refusal is decided, so a refused type still counts as asked.
      s_questions->push_back(t);
      for (VertexProcessingType r : *s_refused)
        if (r == t) return false;
      return true;
    };
    e.SetDirect3D(&d3dCase);
    ASSERT_EQ(S_OK, e.ScanAdapters());
    ASSERT_EQ(1u, e.Adapters->Size());
    DeviceCombo* c = ComboAt(DeviceAt(AdapterAt(e, 0), 0), 0);
    EXPECT_EQ(vc.expectedList, Items<VertexProcessingType>(c->VertexProcessingTypes));
    EXPECT_EQ(vc.expectedQuestions, questions);
  }
}

TEST_F(EnumeratorTest, CallbackRefusingEverythingRemovesTheDeviceAndAdapter) {
  // Without a vertex processing type no combo is kept, which empties the device and then the
  // adapter. The scan itself still succeeds.
  enumerator.ConfirmDeviceCallback = [](D3DCAPS9*, VertexProcessingType, D3DFORMAT) { return false; };
  ASSERT_EQ(S_OK, Scan());
  EXPECT_EQ(0u, enumerator.Adapters->Size());
}

TEST_F(EnumeratorTest, PresentIntervalsForWindowedAndFullscreenCombos) {
  d3d.adapters[0].caps[D3DDEVTYPE_HAL].PresentationIntervals =
      D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_TWO | D3DPRESENT_INTERVAL_THREE |
      D3DPRESENT_INTERVAL_FOUR;
  // No interval bits at all for REF, to show what is listed without any support reported.
  d3d.adapters[0].caps[D3DDEVTYPE_REF].PresentationIntervals = 0;
  ASSERT_EQ(S_OK, Scan());
  AdapterInfo* a = AdapterAt(enumerator, 0);
  DeviceInfo* hal = DeviceAt(a, 0);
  DeviceInfo* ref = DeviceAt(a, 1);
  ASSERT_EQ(D3DDEVTYPE_REF, ref->DeviceType);
  const UINT IMM = D3DPRESENT_INTERVAL_IMMEDIATE, DEF = D3DPRESENT_INTERVAL_DEFAULT, ONE = D3DPRESENT_INTERVAL_ONE;
  // The device reports TWO, THREE and FOUR as well, but a windowed combo stops at ONE; the
  // fullscreen combo below gets them all. DEFAULT has the value 0 and thus no caps bit of its own,
  // which is why it is listed even for REF.
  EXPECT_EQ((std::vector<UINT>{IMM, DEF, ONE}),
            Items<UINT>(FindCombo(hal, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, true)->PresentIntervals));
  EXPECT_EQ((std::vector<UINT>{IMM, DEF, ONE, D3DPRESENT_INTERVAL_TWO, D3DPRESENT_INTERVAL_THREE,
                               D3DPRESENT_INTERVAL_FOUR}),
            Items<UINT>(FindCombo(hal, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, false)->PresentIntervals));
  EXPECT_EQ((std::vector<UINT>{DEF}),
            Items<UINT>(FindCombo(ref, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, false)->PresentIntervals));
}

TEST_F(EnumeratorTest, DeviceTypesInOrderHalSwRefWithFailedCapsSkipped) {
  // The caps map decides which device types exist: adding SW puts it between HAL and REF, and
  // erasing HAL further down leaves REF alone.
  d3d.adapters[0].caps[D3DDEVTYPE_SW] = fake::HardwareCaps(D3DDEVTYPE_SW);
  ASSERT_EQ(S_OK, Scan());
  AdapterInfo* a = AdapterAt(enumerator, 0);
  ASSERT_EQ(3u, a->Devices->Size());
  EXPECT_EQ(D3DDEVTYPE_HAL, DeviceAt(a, 0)->DeviceType);
  EXPECT_EQ(D3DDEVTYPE_SW, DeviceAt(a, 1)->DeviceType);
  EXPECT_EQ(D3DDEVTYPE_REF, DeviceAt(a, 2)->DeviceType);

  fake::Direct3D noHal;
  noHal.adapters.push_back(fake::StandardAdapter());
  noHal.adapters[0].caps.erase(D3DDEVTYPE_HAL);
  CD3DEnumerator e;
  e.SetDirect3D(&noHal);
  ASSERT_EQ(S_OK, e.ScanAdapters());
  ASSERT_EQ(1u, AdapterAt(e, 0)->Devices->Size());
  EXPECT_EQ(D3DDEVTYPE_REF, DeviceAt(AdapterAt(e, 0), 0)->DeviceType);
}

TEST_F(EnumeratorTest, AdapterWithoutUsableModesIsDroppedAndOrdinalsKeepTheirGaps) {
  fake::Adapter small = fake::StandardAdapter("small");
  small.modes = {{320, 240, 60, D3DFMT_X8R8G8B8}, {512, 384, 60, D3DFMT_R5G6B5}};
  // Put in front so that the adapter to be dropped takes ordinal 0 and pushes the standard one to
  // 1; the third gets 2.
  d3d.adapters.insert(d3d.adapters.begin(), small);
  d3d.adapters.push_back(fake::StandardAdapter("third"));
  ASSERT_EQ(S_OK, Scan());
  ASSERT_EQ(2u, enumerator.Adapters->Size());
  // List index and ordinal part here. Direct3D calls take the ordinal, so it must keep its value
  // when an earlier adapter is dropped.
  EXPECT_EQ(1u, AdapterAt(enumerator, 0)->AdapterOrdinal);
  EXPECT_EQ(2u, AdapterAt(enumerator, 1)->AdapterOrdinal);
  EXPECT_STREQ("third", AdapterAt(enumerator, 1)->Identifier.Description);
  EXPECT_EQ(2u, DeviceAt(AdapterAt(enumerator, 1), 0)->AdapterOrdinal);
}

class EnumeratorOutOfMemoryTest : public EnumeratorTest {
 protected:
  // Runs after a failed ASSERT too, so an armed failure can't reach the next test.
  void TearDown() override { alloc_hook::Reset(); }
};

// Every record or array object that cannot be allocated fails the whole scan
// with E_OUTOFMEMORY, whichever level it happens at; nothing leaks or crashes.
TEST_F(EnumeratorOutOfMemoryTest, EveryRecordAllocationFailurePropagates) {
  enumerator.UsesDepthBuffer = true;
  d3d.adapters.push_back(fake::StandardAdapter("second"));
  // No allocation has the number -1, so the probe scan runs through and only counts.
  alloc_hook::FailNthObject(-1);
  {
    CD3DEnumerator probe;
    probe.UsesDepthBuffer = true;
    probe.SetDirect3D(&d3d);
    ASSERT_EQ(S_OK, probe.ScanAdapters());
  }
  long total = alloc_hook::ObjectCount();
  // A total of 0 would let the loop pass without testing anything. The bound makes sure that the
  // probe got down to the deeper records.
  ASSERT_GT(total, 20);
  for (long n = 0; n < total; ++n) {
    CD3DEnumerator e;
    e.UsesDepthBuffer = true;
    e.SetDirect3D(&d3d);
    // Armed as the last step before the scan, so nothing done while setting up e can use up the
    // failure.
    alloc_hook::FailNthObject(n);
    EXPECT_EQ(E_OUTOFMEMORY, e.ScanAdapters()) << "allocation " << n << " of " << total;
  }
}

// Array blocks are different: only the candidate formats' appends are checked.
TEST_F(EnumeratorOutOfMemoryTest, ArrayBlockFailuresFailOnlyTheCandidateFormats) {
  alloc_hook::FailNthBlock(-1);
  {
    CD3DEnumerator probe;
    probe.SetDirect3D(&d3d);
    ASSERT_EQ(S_OK, probe.ScanAdapters());
  }
  long total = alloc_hook::BlockCount();
  // The local format list is constructed first but allocates nothing until used;
  // the first block is the candidate formats'.
  for (long n = 0; n < total; ++n) {
    CD3DEnumerator e;
    e.SetDirect3D(&d3d);
    alloc_hook::FailNthBlock(n);
    // Block 0 ends the scan with E_OUTOFMEMORY. From n = 1 on the result stays S_OK, so success
    // doesn't prove that each list could grow.
    EXPECT_EQ(n == 0 ? E_OUTOFMEMORY : S_OK, e.ScanAdapters()) << "block " << n;
  }
}

}  // namespace
