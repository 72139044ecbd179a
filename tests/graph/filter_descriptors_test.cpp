/*
 * Tests the filter descriptors a graph builder chooses from: registry descriptors built from a
 * class id or a moniker, internal descriptors built by a function, the list that ranks candidates,
 * and the string and path helpers. Registration data is made two ways, by SerializeFilterData from
 * a RegisteredFilter and word by word with FilterDataBytes, so ReadFilterData is fed well-formed,
 * cut and out-of-range input. Scoped helpers put test classes into the shared class and filter
 * registries for the length of a test, and FakeMoniker plays a moniker whose property bag the test
 * fills. The merit checks show the 32-bit registered merit landing in bits 16 to 47 of the 64-bit
 * merit.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <stdexcept>

#include "graph/filter_descriptors.h"
#include "platform/com/class_registry.h"
#include "platform/dshow/base/base_filter.h"
#include "platform/dshow/runtime/filter_mapper.h"
#include "platform/dshow/runtime/filter_registry.h"
#include "platform/dshow/base/media_guids.h"

namespace {

// Made-up class ids and media types, used only as keys within these tests.
constexpr CLSID kProbeClass = MakeGuid("{D35C0001-7A1E-4F00-9C2B-00000000F11D}");
constexpr CLSID kFailingClass = MakeGuid("{D35C0002-7A1E-4F00-9C2B-00000000F11D}");
constexpr CLSID kUnknownClass = MakeGuid("{D35C0003-7A1E-4F00-9C2B-00000000F11D}");
constexpr CLSID kRegisteredOnlyClass = MakeGuid("{D35C0004-7A1E-4F00-9C2B-00000000F11D}");
constexpr GUID kMajorA = MakeGuid("{D35C0101-7A1E-4F00-9C2B-00000000F11D}");
constexpr GUID kMinorA = MakeGuid("{D35C0102-7A1E-4F00-9C2B-00000000F11D}");
constexpr GUID kMinorB = MakeGuid("{D35C0103-7A1E-4F00-9C2B-00000000F11D}");

// A filter with no pins: enough to be created, counted and asked its class.
class ProbeFilter final : public CBaseFilter {
 public:
  // Reports success through hr, as a class constructor must; FailingFilter below differs only in
  // reporting E_OUTOFMEMORY through it.
  ProbeFilter(IUnknown* outer, HRESULT* hr) : CBaseFilter(kProbeClass, outer) { *hr = S_OK; }
  int GetPinCount() override { return 0; }
  CBasePin* GetPin(int) override { return nullptr; }
};

class FailingFilter final : public CBaseFilter {
 public:
  FailingFilter(IUnknown* outer, HRESULT* hr) : CBaseFilter(kFailingClass, outer) { *hr = E_OUTOFMEMORY; }
  int GetPinCount() override { return 0; }
  CBasePin* GetPin(int) override { return nullptr; }
};

// Registered-filter data under a made-up class id. The shared registry
// cannot forget an entry, so on leaving the entry is made inert: no pins and
// the do-not-use merit, which no search picks up.
class ScopedRegisteredFilter {
 public:
  explicit ScopedRegisteredFilter(RegisteredFilter filter) : clsid_(filter.clsid) {
    FilterRegistry::Instance().RegisterFilter(std::move(filter));
  }
  ~ScopedRegisteredFilter() { FilterRegistry::Instance().RegisterFilter({clsid_, L"", MERIT_DO_NOT_USE, {}}); }

 private:
  CLSID clsid_;
};

// Makes a class creatable by id for one scope; unlike the filter registry, the class registry can
// drop the entry on leaving.
class ScopedClass {
 public:
  ScopedClass(const CLSID& clsid, ClassConstructor make) : clsid_(clsid) {
    ClassRegistry::Instance().Register(clsid, std::move(make));
  }
  ~ScopedClass() { ClassRegistry::Instance().Unregister(clsid_); }

 private:
  CLSID clsid_;
};

// A moniker whose property bag, display name and identity the test sets.
class FakeMoniker final : public CUnknown, public IMoniker, public IPropertyBag {
 public:
  // bindClass is what BindToObject creates through CoCreateInstance, so a moniker can bind to a
  // class other than the one its bag names.
  FakeMoniker(std::wstring displayName, std::wstring identity, CLSID bindClass = GUID_NULL)
      : displayName_(std::move(displayName)), identity_(std::move(identity)), bindClass_(bindClass) {}
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == IMoniker::kIid) return GetInterface(static_cast<IMoniker*>(this), ppv);
    if (riid == IPropertyBag::kIid) return GetInterface(static_cast<IPropertyBag*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
  }

  // A repeated name replaces the earlier value; Read hands out a copy of the stored VARIANT.
  void Set(const std::wstring& name, VARIANT value) { bag_[name] = std::move(value); }
  void SetText(const std::wstring& name, const std::wstring& text) {
    VARIANT v;
    v.vt = VT_BSTR;
    v.bstrVal = text;
    Set(name, v);
  }
  void SetBytes(const std::wstring& name, std::vector<BYTE> bytes) {
    VARIANT v;
    v.vt = VT_UI1_ARRAY;
    v.bytes = std::move(bytes);
    Set(name, v);
  }

  HRESULT BindToObject(IBindCtx*, IMoniker*, REFIID riid, void** ppv) override {
    return CoCreateInstance(bindClass_, nullptr, CLSCTX_ALL, riid, ppv);
  }
  // Returns the moniker itself, so a caller asking BindToStorage for IPropertyBag reads bag_.
  HRESULT BindToStorage(IBindCtx*, IMoniker*, REFIID riid, void** ppv) override {
    return NonDelegatingQueryInterface(riid, ppv);
  }
  // Equal by identity, whatever the display names say.
  HRESULT IsEqual(IMoniker* other) override {
    auto* fake = dynamic_cast<FakeMoniker*>(other);
    return fake && fake->identity_ == identity_ ? S_OK : S_FALSE;
  }
  // The copy comes from CoTaskMemAlloc, so by the COM rule for display names the caller owns it
  // and frees it with CoTaskMemFree.
  HRESULT GetDisplayName(IBindCtx*, IMoniker*, LPOLESTR* name) override {
    auto* copy = static_cast<wchar_t*>(CoTaskMemAlloc((displayName_.size() + 1) * sizeof(wchar_t)));
    std::wcscpy(copy, displayName_.c_str());
    *name = copy;
    return S_OK;
  }

  HRESULT Read(LPCOLESTR name, VARIANT* value, IErrorLog*) override {
    auto it = bag_.find(name);
    // A missing name gives E_INVALIDARG, and a descriptor then keeps its default for that
    // property.
    if (it == bag_.end()) return E_INVALIDARG;
    *value = it->second;
    return S_OK;
  }
  HRESULT Write(LPCOLESTR, VARIANT*) override { return E_NOTIMPL; }

 private:
  std::wstring displayName_, identity_;
  CLSID bindClass_;
  std::map<std::wstring, VARIANT> bag_;
};

// Attach takes over the single reference from NonDelegatingAddRef without adding another, so the
// RefCount readings in the tests start from a known base.
ComPtr<FakeMoniker> MakeMoniker(std::wstring displayName, std::wstring identity, CLSID bindClass = GUID_NULL) {
  auto* m = new FakeMoniker(std::move(displayName), std::move(identity), bindClass);
  m->NonDelegatingAddRef();
  ComPtr<FakeMoniker> result;
  result.Attach(m);
  return result;
}

// Serialised registration data laid out by hand, little-endian.
class FilterDataBytes {
 public:
  // Writes v least significant byte first: 0x00600000 becomes 00 00 60 00.
  FilterDataBytes& U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<BYTE>(v >> (8 * i)));
    return *this;
  }
  // Header of 16 bytes: version 2, merit, pin count, then a zero word.
  FilterDataBytes& Header(std::uint32_t merit, std::uint32_t pins) { return U32(2).U32(merit).U32(pins).U32(0); }
  // A pin record is 24 bytes: tag, flags, a 1, the number of type records, and two zero words; its
  // type records follow it.
  FilterDataBytes& Pin(std::uint32_t flags, std::uint32_t types) {
    return U32(MakeFourcc('0', 'p', 'i', '3')).U32(flags).U32(1).U32(types).U32(0).U32(0);
  }
  // A type record is 16 bytes: tag, a zero word, then the byte offsets from the start of the data
  // to the major and the minor GUID.
  FilterDataBytes& Type(std::uint32_t majorAt, std::uint32_t minorAt) {
    return U32(MakeFourcc('0', 't', 'y', '3')).U32(0).U32(majorAt).U32(minorAt);
  }
  // Data1, Data2 and Data3 are written little-endian and Data4 as its eight bytes in order, 16
  // bytes in all.
  FilterDataBytes& Guid(const GUID& g) {
    U32(g.Data1);
    for (std::uint16_t half : {g.Data2, g.Data3}) {
      bytes_.push_back(static_cast<BYTE>(half));
      bytes_.push_back(static_cast<BYTE>(half >> 8));
    }
    bytes_.insert(bytes_.end(), g.Data4, g.Data4 + 8);
    return *this;
  }
  std::uint32_t Size() const { return static_cast<std::uint32_t>(bytes_.size()); }
  const std::vector<BYTE>& Bytes() const { return bytes_; }

 private:
  std::vector<BYTE> bytes_;
};

// A descriptor of no particular kind, for lists and type matching.
class PlainFilter final : public CFGFilter {
 public:
  // Class id GUID_NULL and merit MeritDoUse unless given; CreateFilter only returns E_NOTIMPL.
  explicit PlainFilter(std::uint64_t merit = MeritDoUse, std::wstring name = L"")
      : CFGFilter(GUID_NULL, std::move(name), merit) {}
  HRESULT CreateFilter(IBaseFilter**, std::vector<ComPtr<IUnknown>>&) override { return E_NOTIMPL; }
  // Appends a single GUID past AddMediaType, so the list can end in a major with no minor after
  // it.
  void AppendRawType(const GUID& g) { types_.push_back(g); }
};

using Pairs = std::vector<std::pair<GUID, GUID>>;
// Reads the flat type list two at a time as (major, minor), leaving out a trailing odd GUID: five
// GUIDs give two pairs.
Pairs PairsOf(const CFGFilter& f) {
  Pairs pairs;
  for (std::size_t i = 0; i + 1 < f.GetTypes().size(); i += 2) pairs.emplace_back(f.GetTypes()[i], f.GetTypes()[i + 1]);
  return pairs;
}

// --- Registration data -----------------------------------------------------

TEST(ReadFilterDataTest, SetsOnlyTheMiddleMeritBitsAndTheInputPinsTypes) {
  // Starts with merit 0xFFFF00000000FFFF and one type pair, so the result shows which merit bits
  // and which types ReadFilterData replaces.
  CFGFilterRegistry filter(GUID_NULL, 0xFFFF00000000FFFFull);
  filter.AddMediaType(kMajorA, kMinorB);  // replaced by what the data holds
  RegisteredFilter entry{kProbeClass, L"probe", 0x00680001,
                         {{0, {{kMajorA, kMinorA}, {MEDIATYPE_Video, GUID_NULL}}},
                          {REG_PINFLAG_B_OUTPUT, {{MEDIATYPE_Video, MEDIASUBTYPE_I420}}},
                          {REG_PINFLAG_B_RENDERER, {{MEDIATYPE_Audio, MEDIASUBTYPE_PCM}}}}};
  auto data = SerializeFilterData(entry);
  filter.ReadFilterData(data.data(), data.size());

  // 0x00680001 is shifted into bits 16 to 47 while the top and bottom 16 bits stay:
  // 0xFFFF00000000FFFF becomes 0xFFFF00680001FFFF.
  EXPECT_EQ(filter.GetMerit(), 0xFFFF00680001FFFFull);
  // The earlier pair is gone; the output pin's I420 type is skipped, and the types of the plain
  // and the renderer-flagged pin are kept in order.
  EXPECT_EQ(PairsOf(filter),
            (Pairs{{kMajorA, kMinorA}, {MEDIATYPE_Video, GUID_NULL}, {MEDIATYPE_Audio, MEDIASUBTYPE_PCM}}));
}

TEST(ReadFilterDataTest, TakesNothingFromDataOfAnotherVersionOrTooShort) {
  struct Case {
    const char* what;
    std::vector<BYTE> data;
  };
  // None of these gives a version-2 merit: too few bytes for version and merit, or a version other
  // than 2, so the old merit and types stay.
  const std::vector<Case> cases = {
      {"empty", {}},
      {"three bytes", {2, 0, 0}},
      {"version only", FilterDataBytes().U32(2).Bytes()},
      {"version 1", FilterDataBytes().U32(1).U32(0x00800000).U32(0).U32(0).Bytes()},
  };
  for (const Case& c : cases) {
    CFGFilterRegistry filter(GUID_NULL, MeritDoUse);
    filter.AddMediaType(kMajorA, kMinorA);
    filter.ReadFilterData(c.data.data(), c.data.size());
    EXPECT_EQ(filter.GetMerit(), MeritDoUse) << c.what;
    EXPECT_EQ(PairsOf(filter), (Pairs{{kMajorA, kMinorA}})) << c.what;
  }
}

TEST(ReadFilterDataTest, DataShorterThanAHeaderGivesTheMeritButNoTypes) {
  CFGFilterRegistry filter(GUID_NULL, MeritDoUse);
  filter.AddMediaType(kMajorA, kMinorA);
  // Version, merit and pin count but no fourth header word: the merit is taken, 0x00600000 shifted
  // 16 bits to 0x0000006000000000, yet the old types are cleared and none read.
  auto data = FilterDataBytes().U32(2).U32(0x00600000).U32(1).Bytes();  // 12 bytes
  filter.ReadFilterData(data.data(), data.size());
  EXPECT_EQ(filter.GetMerit(), 0x0000006000000000ull);
  EXPECT_TRUE(filter.GetTypes().empty());
}

TEST(ReadFilterDataTest, SkipsTypeRecordsWithOffsetsOutOfRangeAndReadsOn) {
  // One input pin with five type records, the GUIDs after them.
  const std::uint32_t records = 16 + 24 + 5 * 16;  // 120
  // Header 16 plus pin 24 plus five records of 16 makes 120, so the major GUID sits at 120, the
  // minor at 136, and the data ends at 152.
  const std::uint32_t major = records, minor = records + 16, length = records + 32;
  FilterDataBytes data;
  data.Header(0x00600000, 1).Pin(0, 5);
  // Offset 40 is where this record itself starts.
  data.Type(major, 16 + 24);       // minor inside its own record
  data.Type(length, minor);        // major at the very end
  // 144 plus the 16 bytes of a GUID reaches 160, past the 152-byte end.
  data.Type(major, length - 8);    // minor would run past the end
  data.Type(major, minor);         // the good one
  // Swapped, both offsets are still in range, so this record reads as (kMinorA, kMajorA).
  data.Type(minor, major);         // good too, read after the bad ones
  data.Guid(kMajorA).Guid(kMinorA);
  // Confirms the hand-computed offsets match the bytes actually written.
  ASSERT_EQ(data.Size(), length);

  CFGFilterRegistry filter(GUID_NULL, MeritDoUse);
  filter.ReadFilterData(data.Bytes().data(), data.Size());
  // Only the two in-range records give pairs, in record order; the three bad ones are skipped
  // without stopping the read.
  EXPECT_EQ(PairsOf(filter), (Pairs{{kMajorA, kMinorA}, {kMinorA, kMajorA}}));
}

TEST(ReadFilterDataTest, DataCutAnywhereYieldsTheLeadingPairsOnly) {
  // Records first, then the GUIDs: a cut anywhere must neither read past
  // the end nor invent pairs; whatever is read is a prefix of the whole.
  RegisteredFilter entry{kProbeClass, L"probe", 0x00600000,
                         {{0, {{kMajorA, kMinorA}, {kMajorA, kMinorB}}}, {0, {{MEDIATYPE_Video, MEDIASUBTYPE_H264}}}}};
  // Two input pins holding three pairs in all.
  const auto full = SerializeFilterData(entry);
  CFGFilterRegistry whole(GUID_NULL, MeritDoUse);
  whole.ReadFilterData(full.data(), full.size());
  const Pairs all = PairsOf(whole);
  ASSERT_EQ(all.size(), 3u);

  // From 8 bytes on, version and merit are always whole, so every cut keeps the merit and only the
  // type pairs vary.
  for (std::size_t cut = 8; cut < full.size(); ++cut) {
    std::vector<BYTE> part(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut));
    CFGFilterRegistry filter(GUID_NULL, MeritDoUse);
    filter.ReadFilterData(part.data(), part.size());
    EXPECT_EQ(filter.GetMerit(), 0x0000006000000000ull) << "cut at " << cut;
    Pairs got = PairsOf(filter);
    ASSERT_LE(got.size(), all.size()) << "cut at " << cut;
    // got must be a prefix of all: a pair is read whole or not at all, and none is made up.
    EXPECT_TRUE(std::equal(got.begin(), got.end(), all.begin())) << "cut at " << cut;
  }
}

// --- Registry descriptors by class id ---------------------------------------

class RegistryDescriptorTest : public ::testing::Test {
 protected:
  // Members are built in order and destroyed in reverse, so the classes are unregistered before
  // the registrations are made inert. Only the probe's registration has pins, one input and one
  // output.
  ScopedRegisteredFilter registered_{RegisteredFilter{
      kProbeClass, L"Probe Filter", 0x00680000,
      {{0, {{kMajorA, kMinorA}}}, {REG_PINFLAG_B_OUTPUT, {{MEDIATYPE_Video, MEDIASUBTYPE_I420}}}}}};
  // Registered with no class behind it, so there is nothing to construct.
  ScopedRegisteredFilter registeredOnly_{RegisteredFilter{kRegisteredOnlyClass, L"Not Creatable", 0x00600000, {}}};
  ScopedRegisteredFilter failing_{RegisteredFilter{kFailingClass, L"Failing", 0x00600000, {}}};
  ScopedClass probeClass_{kProbeClass, MakeClassConstructor<ProbeFilter>()};
  ScopedClass failingClass_{kFailingClass, MakeClassConstructor<FailingFilter>()};
  // Passed to every CreateFilter; the tests check it stays empty for these filters.
  std::vector<ComPtr<IUnknown>> companions_;
};

TEST_F(RegistryDescriptorTest, TakesNameTypesAndMeritFromTheRegistration) {
  CFGFilterRegistry filter(kProbeClass);
  EXPECT_EQ(filter.GetFilterName(), L"Probe Filter");
  EXPECT_EQ(filter.GetCLSID(), kProbeClass);
  // With no merit argument the registered 0x00680000 is used, shifted to 0x0000006800000000, and
  // only the input pin's type is listed.
  EXPECT_EQ(filter.GetMerit(), 0x0000006800000000ull);
  EXPECT_EQ(PairsOf(filter), (Pairs{{kMajorA, kMinorA}}));
  // Built from a class id, the descriptor has no moniker and no moniker name.
  EXPECT_TRUE(filter.GetMonikerName().empty());
  EXPECT_EQ(filter.GetMoniker(), nullptr);
}

TEST_F(RegistryDescriptorTest, AnyOtherMeritArgumentWins) {
  // Any explicit merit, even zero or do-not-use, replaces the registered one, while the name and
  // types are still read from the registration.
  for (std::uint64_t merit : {MeritAboveDirectShow + 3, MeritDoNotUse, std::uint64_t{0}}) {
    CFGFilterRegistry filter(kProbeClass, merit);
    EXPECT_EQ(filter.GetMerit(), merit);
    EXPECT_EQ(filter.GetFilterName(), L"Probe Filter");
    EXPECT_EQ(PairsOf(filter), (Pairs{{kMajorA, kMinorA}}));
  }
}

TEST_F(RegistryDescriptorTest, UnknownOrNullClassStaysEmptyWithTheGivenMerit) {
  // An id with no registration, or the null id, gives no name and no types but keeps the merit it
  // was given.
  for (const CLSID& clsid : {kUnknownClass, GUID_NULL}) {
    CFGFilterRegistry filter(clsid, 0x0000004000000000ull);
    EXPECT_TRUE(filter.GetFilterName().empty());
    EXPECT_EQ(filter.GetMerit(), 0x0000004000000000ull);
    EXPECT_TRUE(filter.GetTypes().empty());
  }
}

TEST_F(RegistryDescriptorTest, CreatesByClassIdAndReportsEveryFailureAsEFail) {
  ComPtr<IBaseFilter> created;
  CFGFilterRegistry probe(kProbeClass);
  ASSERT_EQ(probe.CreateFilter(created.Put(), companions_), S_OK);
  CLSID clsid{};
  created->GetClassID(&clsid);
  EXPECT_EQ(clsid, kProbeClass);
  // CreateFilter handed out one reference and this AddRef makes two; the Release below leaves one
  // for the ComPtr to drop.
  EXPECT_EQ(created->AddRef(), 2u);  // one reference handed out, plus ours
  created->Release();

  struct Case {
    const char* what;
    CLSID clsid;
  };
  // Every failure, whether no class, no registration, a failing constructor or a null id, comes
  // back as E_FAIL.
  for (const Case& c : {Case{"registered but no class", kRegisteredOnlyClass}, Case{"unknown", kUnknownClass},
                        Case{"constructor fails", kFailingClass}, Case{"null class id", GUID_NULL}}) {
    CFGFilterRegistry filter(c.clsid);
    // Preset to a non-null value so the test sees that the out pointer is cleared on failure.
    IBaseFilter* out = reinterpret_cast<IBaseFilter*>(0x1);
    EXPECT_EQ(filter.CreateFilter(&out, companions_), E_FAIL) << c.what;
    EXPECT_EQ(out, nullptr) << c.what;
  }
  // A null out pointer is refused with E_POINTER.
  EXPECT_EQ(probe.CreateFilter(nullptr, companions_), E_POINTER);
  EXPECT_TRUE(companions_.empty());
}

// --- Registry descriptors by moniker ----------------------------------------

TEST(MonikerDescriptorTest, ReadsNameClassAndRegistrationFromThePropertyBag) {
  // Display name and identity differ, so the moniker name the descriptor keeps can be told apart
  // from the identity IsEqual compares.
  auto moniker = MakeMoniker(L"@device:sw:probe", L"probe");
  moniker->SetText(L"FriendlyName", L"Probe From Bag");
  // The class id is stored in the bag as text and parsed back by the descriptor.
  moniker->SetText(L"CLSID", FormatGuidW(kProbeClass));
  RegisteredFilter entry{kProbeClass, L"", 0x00700000, {{0, {{kMajorA, kMinorB}}}}};
  moniker->SetBytes(L"FilterData", SerializeFilterData(entry));
  const ULONG before = moniker->RefCount();
  {
    CFGFilterRegistry filter(moniker.Get());
    // The descriptor holds one reference to the moniker while it lives and gives it back when
    // destroyed.
    EXPECT_EQ(moniker->RefCount(), before + 1);
    EXPECT_EQ(filter.GetMoniker(), static_cast<IMoniker*>(moniker.Get()));
    EXPECT_EQ(filter.GetMonikerName(), L"@device:sw:probe");
    EXPECT_EQ(filter.GetFilterName(), L"Probe From Bag");
    EXPECT_EQ(filter.GetCLSID(), kProbeClass);
    // The merit comes from the bag's FilterData, 0x00700000 shifted to 0x0000007000000000.
    EXPECT_EQ(filter.GetMerit(), 0x0000007000000000ull);
    EXPECT_EQ(PairsOf(filter), (Pairs{{kMajorA, kMinorB}}));
  }
  EXPECT_EQ(moniker->RefCount(), before);
}

TEST(MonikerDescriptorTest, MissingOrMalformedPropertiesLeaveTheDefaults) {
  auto moniker = MakeMoniker(L"bare", L"bare");
  // A CLSID that does not parse and a FriendlyName of the wrong VARIANT type are ignored, and with
  // no FilterData the merit stays MeritDoUse with no types.
  moniker->SetText(L"CLSID", L"not a class id");
  VARIANT number;
  number.vt = VT_I4;
  number.lVal = 7;
  moniker->Set(L"FriendlyName", number);
  CFGFilterRegistry filter(moniker.Get());
  EXPECT_TRUE(filter.GetFilterName().empty());
  EXPECT_EQ(filter.GetCLSID(), GUID_NULL);
  EXPECT_EQ(filter.GetMerit(), MeritDoUse);
  EXPECT_TRUE(filter.GetTypes().empty());
}

TEST(MonikerDescriptorTest, CreationBindsTheMonikerAndTakesTheCreatedClass) {
  ScopedClass probeClass{kProbeClass, MakeClassConstructor<ProbeFilter>()};
  std::vector<ComPtr<IUnknown>> companions;
  // The bag names another class than the one the moniker binds to.
  auto moniker = MakeMoniker(L"probe", L"probe", kProbeClass);
  moniker->SetText(L"CLSID", FormatGuidW(kUnknownClass));
  CFGFilterRegistry filter(moniker.Get());
  // Before creation the class id is the one the bag names.
  ASSERT_EQ(filter.GetCLSID(), kUnknownClass);
  ComPtr<IBaseFilter> created;
  ASSERT_EQ(filter.CreateFilter(created.Put(), companions), S_OK);
  // After creation it becomes the class of the object the moniker bound to.
  EXPECT_EQ(filter.GetCLSID(), kProbeClass);

  // A failed bind is reported as the moniker reports it, class id kept.
  auto broken = MakeMoniker(L"broken", L"broken", kUnknownClass);
  broken->SetText(L"CLSID", FormatGuidW(kFailingClass));
  CFGFilterRegistry unbound(broken.Get());
  // The bind tries to create kUnknownClass, which nothing constructs; its REGDB_E_CLASSNOTREG is
  // returned as is and the bag's class id stays.
  EXPECT_EQ(unbound.CreateFilter(created.Put(), companions), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(unbound.GetCLSID(), kFailingClass);
  EXPECT_TRUE(companions.empty());
}

TEST(MonikerDescriptorTest, ReadsWhatTheFilterMapperReturns) {
  ScopedRegisteredFilter registered{RegisteredFilter{kProbeClass, L"Mapped Probe", 0x00600100,
                                                     {{0, {{kMajorA, kMinorA}}}}}};
  ScopedClass probeClass{kProbeClass, MakeClassConstructor<ProbeFilter>()};
  RegisterFilterMapperClass();
  ComPtr<IFilterMapper2> mapper;
  ASSERT_EQ(CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_ALL, IID_IFilterMapper2, mapper.PutVoid()), S_OK);
  const GUID offered[2] = {kMajorA, kMinorA};
  ComPtr<IEnumMoniker> found;
  // Exact matching at merit 0, asking for filters with an input pin that accepts the one (kMajorA,
  // kMinorA) pair; the probe's registration must be the first moniker found.
  ASSERT_EQ(mapper->EnumMatchingFilters(found.Put(), 0, TRUE, 0, TRUE, 1, offered, nullptr, nullptr, FALSE, FALSE, 0,
                                        nullptr, nullptr, nullptr),
            S_OK);
  ComPtr<IMoniker> moniker;
  ASSERT_EQ(found->Next(1, moniker.Put(), nullptr), S_OK);

  CFGFilterRegistry filter(moniker.Get());
  EXPECT_EQ(filter.GetFilterName(), L"Mapped Probe");
  EXPECT_EQ(filter.GetCLSID(), kProbeClass);
  // The registered 0x00600100 shifted 16 bits gives 0x0000006001000000.
  EXPECT_EQ(filter.GetMerit(), 0x0000006001000000ull);
  EXPECT_EQ(PairsOf(filter), (Pairs{{kMajorA, kMinorA}}));
  EXPECT_FALSE(filter.GetMonikerName().empty());
  std::vector<ComPtr<IUnknown>> companions;
  ComPtr<IBaseFilter> created;
  EXPECT_EQ(filter.CreateFilter(created.Put(), companions), S_OK);
}

// --- Internal descriptors -----------------------------------------------------

TEST(InternalDescriptorTest, HandsOutTheMadeFilterOrTheMakersFailure) {
  std::vector<ComPtr<IUnknown>> companions;
  const long baseline = CUnknown::LiveObjects();
  // The maker returns a filter already holding one reference and reports success through hr.
  CFGFilterInternal good(kProbeClass, L"probe", MeritDoUse, [](HRESULT* hr) -> IBaseFilter* {
    auto* f = new ProbeFilter(nullptr, hr);
    f->NonDelegatingAddRef();
    return f;
  });
  IBaseFilter* created = nullptr;
  ASSERT_EQ(good.CreateFilter(&created, companions), S_OK);
  ASSERT_NE(created, nullptr);
  // Release reaching 0 shows CreateFilter handed over the maker's reference without adding one.
  EXPECT_EQ(created->Release(), 0u);  // exactly one reference
  EXPECT_EQ(CUnknown::LiveObjects(), baseline);

  // A failing constructor's object is released, not leaked or handed out.
  CFGFilterInternal failing(kFailingClass, L"failing", MeritDoUse, [](HRESULT* hr) -> IBaseFilter* {
    auto* f = new FailingFilter(nullptr, hr);
    f->NonDelegatingAddRef();
    return f;
  });
  // Preset non-null again to see it cleared on failure.
  created = reinterpret_cast<IBaseFilter*>(0x1);
  // The maker's own failure code is passed through, and the made object is released, so the live
  // count is back at the baseline.
  EXPECT_EQ(failing.CreateFilter(&created, companions), E_OUTOFMEMORY);
  EXPECT_EQ(created, nullptr);
  EXPECT_EQ(CUnknown::LiveObjects(), baseline);

  // A null filter from the maker and an exception thrown by the maker both end as E_FAIL instead
  // of leaving CreateFilter.
  CFGFilterInternal empty(kProbeClass, L"empty", MeritDoUse, [](HRESULT*) -> IBaseFilter* { return nullptr; });
  EXPECT_EQ(empty.CreateFilter(&created, companions), E_FAIL);
  CFGFilterInternal throwing(kProbeClass, L"throwing", MeritDoUse,
                             [](HRESULT*) -> IBaseFilter* { throw std::runtime_error("no device"); });
  EXPECT_EQ(throwing.CreateFilter(&created, companions), E_FAIL);
  EXPECT_EQ(good.CreateFilter(nullptr, companions), E_POINTER);
  EXPECT_TRUE(companions.empty());
  EXPECT_EQ(good.GetCLSID(), kProbeClass);
  EXPECT_EQ(good.GetFilterName(), L"probe");
}

// --- Media type matching --------------------------------------------------------

TEST(AcceptsMediaTypesTest, MatchesLooselyWithWildcardsOrExactly) {
  struct Case {
    const char* what;
    Pairs own;
    std::vector<GUID> offered;
    bool loose, exact;
  };
  // Loose matching lets GUID_NULL on either side stand for any value; exact matching needs equal
  // GUIDs and, as the both null row shows, a null matches nothing there. Offered GUIDs are read in
  // pairs with a trailing odd one ignored, and one own pair matching one offered pair is enough.
  const std::vector<Case> cases = {
      {"null minor offered", {{MEDIATYPE_Stream, MEDIASUBTYPE_Matroska}}, {MEDIATYPE_Stream, GUID_NULL}, true, false},
      {"same pair", {{MEDIATYPE_Stream, MEDIASUBTYPE_Matroska}}, {MEDIATYPE_Stream, MEDIASUBTYPE_Matroska}, true, true},
      {"own wildcards", {{GUID_NULL, GUID_NULL}}, {MEDIATYPE_Video, MEDIASUBTYPE_H264}, true, false},
      {"both null", {{GUID_NULL, GUID_NULL}}, {GUID_NULL, GUID_NULL}, true, false},
      {"other minor", {{MEDIATYPE_Video, MEDIASUBTYPE_H264}}, {MEDIATYPE_Video, MEDIASUBTYPE_MP4V}, false, false},
      {"second own pair", {{MEDIATYPE_Audio, GUID_NULL}, {MEDIATYPE_Video, MEDIASUBTYPE_H264}},
       {MEDIATYPE_Video, MEDIASUBTYPE_H264}, true, true},
      {"second offered pair", {{MEDIATYPE_Video, MEDIASUBTYPE_H264}},
       {MEDIATYPE_Audio, GUID_NULL, MEDIATYPE_Video, MEDIASUBTYPE_H264}, true, true},
      {"odd offered element ignored", {{MEDIATYPE_Video, MEDIASUBTYPE_H264}},
       {MEDIATYPE_Audio, GUID_NULL, MEDIATYPE_Video}, false, false},
      {"nothing offered", {{GUID_NULL, GUID_NULL}}, {}, false, false},
      {"no own types", {}, {MEDIATYPE_Video, MEDIASUBTYPE_H264}, false, false},
  };
  for (const Case& c : cases) {
    PlainFilter filter;
    for (const auto& [major, minor] : c.own) filter.AddMediaType(major, minor);
    EXPECT_EQ(filter.AcceptsMediaTypes(c.offered, false), c.loose) << c.what;
    EXPECT_EQ(filter.AcceptsMediaTypes(c.offered, true), c.exact) << c.what;
  }
}

TEST(AcceptsMediaTypesTest, AMajorWithoutMinorEndsTheTest) {
  PlainFilter filter;
  filter.AddMediaType(MEDIATYPE_Audio, MEDIASUBTYPE_PCM);
  // Leaves a major with no minor after the PCM pair.
  filter.AppendRawType(MEDIATYPE_Video);
  // The complete first pair still matches; the unpaired Video major is never tried, so a Video
  // offer fails even loosely.
  EXPECT_TRUE(filter.AcceptsMediaTypes({MEDIATYPE_Audio, MEDIASUBTYPE_PCM}, true));
  EXPECT_FALSE(filter.AcceptsMediaTypes({MEDIATYPE_Video, GUID_NULL}, false));
}

// --- Candidate lists ----------------------------------------------------------------

std::vector<std::wstring> NamesOf(const std::vector<CFGFilter*>& filters) {
  std::vector<std::wstring> names;
  for (CFGFilter* f : filters) names.push_back(f->GetFilterName());
  return names;
}

TEST(FilterListTest, RanksByGroupMeritExactnessThenInsertion) {
  // Groups -1, 0 and 1; within group 0 merits differ, three filters tie at 0x0000006000000000, and
  // one of the three is added as exact.
  PlainFilter low(MeritDoUse, L"low"), mid(0x0000006800000001ull, L"mid"), top(0x0001000000000003ull, L"top"),
      never(MeritDoNotUse, L"never"), tieA(0x0000006000000000ull, L"tieA"), tieB(0x0000006000000000ull, L"tieB"),
      tieExact(0x0000006000000000ull, L"tieExact"), early(MeritDoUse, L"early"), late(MeritAboveDirectShow, L"late");
  CFGFilterList list;
  list.AddCandidate(&low);
  list.AddCandidate(&never);
  list.AddCandidate(&mid);
  list.AddCandidate(&top);
  list.AddCandidate(&tieA);
  list.AddCandidate(&tieB);
  list.AddCandidate(&tieExact, 0, true);
  list.AddCandidate(&late, 1);
  list.AddCandidate(&early, -1);
  // Lowest group first, then higher merit, then exact before inexact on a tie, then insertion
  // order: early leads from group -1, late trails from group 1, and tieExact comes before tieA and
  // tieB.
  EXPECT_EQ(NamesOf(list.SortedCandidates()),
            (std::vector<std::wstring>{L"early", L"top", L"mid", L"tieExact", L"tieA", L"tieB", L"low", L"late"}));
  EXPECT_EQ(list.Size(), 9u);  // the unusable one is held, just never handed out
}

TEST(FilterListTest, EmptyOrUnusableListsGiveAnEmptyView) {
  CFGFilterList list;
  EXPECT_TRUE(list.SortedCandidates().empty());
  PlainFilter never(MeritDoNotUse);
  list.AddCandidate(&never);
  EXPECT_TRUE(list.SortedCandidates().empty());
}

TEST(FilterListTest, RegistryDescriptorsOfOneClassInOneGroupAreDuplicates) {
  CFGFilterList list;
  // The fourth argument hands ownership to the list, which deletes owned descriptors it drops and
  // those it holds when cleared or destroyed.
  auto* first = new CFGFilterRegistry(kProbeClass, 0x0000006000000000ull);
  auto* second = new CFGFilterRegistry(kProbeClass, MeritAboveDirectShow);
  auto* otherGroup = new CFGFilterRegistry(kProbeClass, 0x0000006000000000ull);
  auto* nullA = new CFGFilterRegistry(GUID_NULL, 0x0000006000000000ull);
  auto* nullB = new CFGFilterRegistry(GUID_NULL, 0x0000006000000000ull);
  list.AddCandidate(first, 0, false, true);
  list.AddCandidate(second, 0, false, true);  // dropped and deleted
  list.AddCandidate(otherGroup, 1, false, true);
  list.AddCandidate(nullA, 0, false, true);
  list.AddCandidate(nullB, 0, false, true);  // a null class id makes no duplicate
  // second's higher merit does not keep it: the first of a class in a group wins, and the same
  // class in group 1 is kept and sorts last.
  EXPECT_EQ(list.SortedCandidates(), (std::vector<CFGFilter*>{first, nullA, nullB, otherGroup}));
}

TEST(FilterListTest, EqualMonikersMakeDuplicatesAndOwnedOnesAreDeleted) {
  // a and b share an identity, so IsEqual treats them as equal despite their different display
  // names.
  auto a = MakeMoniker(L"a", L"same");
  auto b = MakeMoniker(L"b", L"same");
  auto c = MakeMoniker(L"c", L"other");
  const ULONG held = b->RefCount();
  CFGFilterList list;
  list.AddCandidate(new CFGFilterRegistry(a.Get()), 0, false, true);
  list.AddCandidate(new CFGFilterRegistry(b.Get()), 0, false, true);
  EXPECT_EQ(b->RefCount(), held);  // the dropped descriptor is gone, its moniker released
  list.AddCandidate(new CFGFilterRegistry(c.Get()), 0, false, true);
  EXPECT_EQ(list.Size(), 2u);

  // Borrowed duplicates are dropped but left to their owner.
  CFGFilterRegistry borrowed(b.Get());
  // With ownership false, the dropped duplicate stays alive and readable.
  list.AddCandidate(&borrowed, 0, false, false);
  EXPECT_EQ(list.Size(), 2u);
  EXPECT_EQ(borrowed.GetMonikerName(), L"b");

  list.Clear();
  EXPECT_EQ(list.Size(), 0u);
  EXPECT_EQ(a->RefCount(), held);
  EXPECT_EQ(c->RefCount(), held);
  // The borrowed descriptor still holds its reference to b until it leaves scope.
  EXPECT_EQ(b->RefCount(), held + 1);  // still held by the borrowed one
}

TEST(FilterListTest, TheSameObjectTwiceStaysOnceAndAlive) {
  auto m = MakeMoniker(L"m", L"m");
  const ULONG held = m->RefCount();
  auto* owned = new CFGFilterRegistry(m.Get());
  PlainFilter plain(MeritDoUse, L"plain");
  {
    CFGFilterList list;
    list.AddCandidate(owned, 0, false, true);
    list.AddCandidate(owned, 1, false, true);  // owned twice: must not be deleted while listed
    list.AddCandidate(&plain);
    // Adding an object already listed is ignored whatever the group, so each stays once in the
    // group it was first added to.
    list.AddCandidate(&plain, 2);
    EXPECT_EQ(list.Size(), 2u);
    EXPECT_EQ(m->RefCount(), held + 1);
    EXPECT_EQ(list.SortedCandidates(), (std::vector<CFGFilter*>{owned, &plain}));
  }
  EXPECT_EQ(m->RefCount(), held);  // the destroyed list deleted what it owned
  EXPECT_EQ(plain.GetFilterName(), L"plain");
}

TEST(FilterListTest, OnlyASuccessfulAdditionRebuildsTheView) {
  PlainFilter a(MeritDoUse, L"a"), b(MeritAboveDirectShow, L"b");
  CFGFilterList list;
  list.AddCandidate(&a);
  // The reference points at the list's stored view, so it shows whether a later call rebuilt it.
  const std::vector<CFGFilter*>& view = list.SortedCandidates();
  list.AddCandidate(&a);  // duplicate: the view stands
  EXPECT_EQ(view, (std::vector<CFGFilter*>{&a}));
  list.AddCandidate(&b);
  // b has the higher merit and leads once added.
  EXPECT_EQ(list.SortedCandidates(), (std::vector<CFGFilter*>{&b, &a}));
}

// --- Strings ----------------------------------------------------------------------------

TEST(SplitStringTest, CutsTrimsAndHonoursTheLimit) {
  struct Case {
    std::string text;
    char separator;
    int limit;
    std::vector<std::string> items;
  };
  // A limit of 0 or below means no limit; a positive limit caps the item count and the last item
  // keeps the rest, inner separators included. Items are trimmed of spaces and tabs, an empty text
  // gives one empty item, and a trailing separator a trailing empty item.
  const std::vector<Case> cases = {
      {"0,4,,52494646", ',', 0, {"0", "4", "", "52494646"}},
      {"0,4,,52494646", ',', 2, {"0", "4,,52494646"}},
      {"0,4,,52494646", ',', 1, {"0,4,,52494646"}},
      {"0,4,,52494646", ',', -3, {"0", "4", "", "52494646"}},
      {"a,b,", ',', 0, {"a", "b", ""}},
      {"", ',', 0, {""}},
      {"  http \t;\tudp ;  ", ';', 0, {"http", "udp", ""}},
      {"a ; b ; c", ';', 2, {"a", "b ; c"}},
      {"caf\xC3\xA9|\xE6\x98\xA0\xE5\x83\x8F", '|', 0, {"caf\xC3\xA9", "\xE6\x98\xA0\xE5\x83\x8F"}},
  };
  for (const Case& c : cases) {
    // Preset with a stale item to show the output is replaced, not appended to.
    std::vector<std::string> out = {"stale"};
    // The return value is the first item.
    std::string first = SplitString(c.text, out, c.separator, c.limit);
    EXPECT_EQ(out, c.items) << '"' << c.text << "\" limit " << c.limit;
    EXPECT_EQ(first, c.items.front()) << '"' << c.text << '"';
  }

  std::vector<std::wstring> wide;
  // The wide overload splits and trims the same way.
  EXPECT_EQ(SplitString(std::wstring(L" .mkv , .webm,"), wide, L','), L".mkv");
  EXPECT_EQ(wide, (std::vector<std::wstring>{L".mkv", L".webm", L""}));
}

TEST(PathExtensionTest, TakesTheLastDotOfTheFileName) {
  struct Case {
    std::string path, extension;
  };
  // Both '/' and '\\' count as separators, so a dot in a folder name is never taken; the extension
  // keeps its case and its dot, and a trailing dot gives ".".
  const std::vector<Case> cases = {
      {"/media/clips/clip.MKV", ".MKV"},
      {"C:\\Videos\\clip.MKV", ".MKV"},
      {"/media/my.clips/clip", ""},
      {"D:\\my.clips\\clip", ""},
      {"/media/a.b/c\\d", ""},
      {"archive.tar.gz", ".gz"},
      {"clip.", "."},
      {"clip", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetPathExtension(c.path), c.extension) << c.path;
    // The wide variant must give the same results; the paths are all ASCII, so widening char by
    // char keeps them intact.
    EXPECT_EQ(GetPathExtensionW(std::wstring(c.path.begin(), c.path.end())),
              std::wstring(c.extension.begin(), c.extension.end()))
        << c.path;
  }
}

}  // namespace
