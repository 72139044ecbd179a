/*
 * Checks how the filter mapper's EnumMatchingFilters searches five made-up registrations placed in
 * the process-wide filter registry. SetUp registers the media graph classes, the test filters and
 * a constructor for the decoder class alone, then creates the mapper. TearDown makes those entries
 * inert again. Query collects the search arguments, and Enumerate passes them to the mapper and
 * drains the moniker enumerator it returns. Matches turns each moniker into a class id, read from
 * the "CLSID" text in its property bag, and drops classes that are not test filters, so the kit's
 * own filters never disturb the expected lists.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/com/class_registry.h"
#include "platform/dshow/base/base_filter.h"
#include "platform/dshow/filter_kit.h"
#include "platform/dshow/runtime/filter_mapper.h"
#include "platform/dshow/runtime/filter_registry.h"
#include "platform/dshow/base/media_guids.h"

namespace {

// Made-up classes and types, so that the kit's own filters never match.
constexpr CLSID kSource = MakeGuid("{4A7E0001-93C1-4D2E-8B55-0000000FA11E}");
constexpr CLSID kDecoder = MakeGuid("{4A7E0002-93C1-4D2E-8B55-0000000FA11E}");
constexpr CLSID kAnyDecoder = MakeGuid("{4A7E0003-93C1-4D2E-8B55-0000000FA11E}");
constexpr CLSID kRenderer = MakeGuid("{4A7E0004-93C1-4D2E-8B55-0000000FA11E}");
// kUnwanted is registered with the do-not-use merit, so only a query whose minimum merit is at or
// below that value reaches it.
constexpr CLSID kUnwanted = MakeGuid("{4A7E0005-93C1-4D2E-8B55-0000000FA11E}");
constexpr GUID kStream = MakeGuid("{4A7E0101-93C1-4D2E-8B55-0000000FA11E}");
constexpr GUID kCoded = MakeGuid("{4A7E0102-93C1-4D2E-8B55-0000000FA11E}");
constexpr GUID kFlavourA = MakeGuid("{4A7E0103-93C1-4D2E-8B55-0000000FA11E}");
constexpr GUID kFlavourB = MakeGuid("{4A7E0104-93C1-4D2E-8B55-0000000FA11E}");
constexpr GUID kPlain = MakeGuid("{4A7E0105-93C1-4D2E-8B55-0000000FA11E}");

// A filter with no pins, of class kDecoder. SetUp gives only this class a constructor, so
// kDecoder's moniker is the only one that binds to an object.
class DecoderFilter final : public CBaseFilter {
 public:
  DecoderFilter(IUnknown* outer, HRESULT* hr) : CBaseFilter(kDecoder, outer) { *hr = S_OK; }
  int GetPinCount() override { return 0; }
  CBasePin* GetPin(int) override { return nullptr; }
};

// Each entry gives a class, a name, a merit and its pins as pin flags with a list of {major,
// minor} type pairs. The cases below depend on these values: kDecoder takes kCoded/kFlavourA at
// merit NORMAL+1; kAnyDecoder takes kCoded with a null subtype at UNLIKELY and outputs
// kPlain/kFlavourB; kRenderer has only a rendering pin; kSource has only an output pin. The list
// is built afresh on each call, so SetUp can move out of it.
std::vector<RegisteredFilter> TestFilters() {
  return {
      {kSource, L"Test Source", MERIT_NORMAL, {{REG_PINFLAG_B_OUTPUT, {{kStream, GUID_NULL}}}}},
      {kDecoder, L"Test Decoder", MERIT_NORMAL + 1,
       {{0, {{kCoded, kFlavourA}}}, {REG_PINFLAG_B_OUTPUT, {{kPlain, GUID_NULL}}}}},
      {kAnyDecoder, L"Test Any Decoder", MERIT_UNLIKELY,
       {{0, {{kCoded, GUID_NULL}}}, {REG_PINFLAG_B_OUTPUT, {{kPlain, kFlavourB}}}}},
      {kRenderer, L"Test Renderer", MERIT_PREFERRED, {{REG_PINFLAG_B_RENDERER, {{kPlain, GUID_NULL}}}}},
      {kUnwanted, L"Test Unwanted", MERIT_DO_NOT_USE, {{0, {{kCoded, kFlavourA}}}}},
  };
}

// Used to drop the kit's own filters from the results, since the shared registry also holds them.
bool IsTestClass(const CLSID& clsid) {
  for (const RegisteredFilter& f : TestFilters())
    if (f.clsid == clsid) return true;
  return false;
}

// Binds the moniker to its property bag and reads one property as text. A missing bag or a failed
// read gives an empty string rather than a failure, and ClassOf then turns that into GUID_NULL.
std::wstring ReadText(IMoniker* moniker, const wchar_t* property) {
  ComPtr<IPropertyBag> bag;
  EXPECT_EQ(moniker->BindToStorage(nullptr, nullptr, IPropertyBag::kIid, bag.PutVoid()), S_OK);
  VARIANT value;
  if (!bag || FAILED(bag->Read(property, &value, nullptr))) return L"";
  EXPECT_EQ(value.vt, VT_BSTR);
  return value.bstrVal;
}

// Text that does not parse as a GUID, including an empty string, becomes GUID_NULL, which
// IsTestClass never accepts.
CLSID ClassOf(IMoniker* moniker) { return ParseGuidW(ReadText(moniker, L"CLSID")).value_or(GUID_NULL); }

class FilterMapperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The graph classes are registered before CoCreateInstance so that the mapper's class can be
    // found.
    RegisterMediaGraphClasses();
    for (RegisteredFilter& f : TestFilters()) FilterRegistry::Instance().RegisterFilter(std::move(f));
    ClassRegistry::Instance().Register(kDecoder, MakeClassConstructor<DecoderFilter>());
    ASSERT_EQ(CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_ALL, IID_IFilterMapper2, mapper_.PutVoid()), S_OK);
  }
  // The shared registry cannot forget an entry: ours become inert (no pins,
  // the do-not-use merit), which no search picks up.
  void TearDown() override {
    // With the constructor gone, a later bind to kDecoder in another test fails in the same way as
    // kAnyDecoder does here.
    ClassRegistry::Instance().Unregister(kDecoder);
    for (const RegisteredFilter& f : TestFilters())
      FilterRegistry::Instance().RegisterFilter({f.clsid, L"", MERIT_DO_NOT_USE, {}});
  }

  // What EnumMatchingFilters is asked: by default any filter of a usable
  // merit with an input pin, matched loosely.
  struct Query {
    bool exact = false;
    // The default floor sits just above do-not-use, so kUnwanted stays out unless a case lowers
    // the floor to 0.
    DWORD minMerit = MERIT_DO_NOT_USE + 1;
    bool inputNeeded = true;
    // A flat list of major/minor GUIDs. Enumerate passes size / 2 as the pair count, so the list
    // must hold an even number of GUIDs.
    std::vector<GUID> in;
    bool render = false;
    bool outputNeeded = false;
    std::vector<GUID> out;

    // Each setter assigns through the comma operator and returns *this, so calls chain as in
    // Query().Exact().In(...).
    Query& Exact() { return exact = true, *this; }
    Query& MinMerit(DWORD merit) { return minMerit = merit, *this; }
    Query& In(std::vector<GUID> pairs) { return in = std::move(pairs), *this; }
    Query& NoInputNeeded() { return inputNeeded = false, *this; }
    Query& Render() { return render = true, *this; }
    Query& OutputNeeded() { return outputNeeded = true, *this; }
    Query& Out(std::vector<GUID> pairs) { return out = std::move(pairs), *this; }
  };

  std::vector<ComPtr<IMoniker>> Enumerate(const Query& q) {
    ComPtr<IEnumMoniker> found;
    // An empty type list is passed as a null array with a count of zero. The category and medium
    // arguments are always null.
    HRESULT hr = mapper_->EnumMatchingFilters(
        found.Put(), 0, q.exact, q.minMerit, q.inputNeeded, static_cast<DWORD>(q.in.size() / 2),
        q.in.empty() ? nullptr : q.in.data(), nullptr, nullptr, q.render, q.outputNeeded,
        static_cast<DWORD>(q.out.size() / 2), q.out.empty() ? nullptr : q.out.data(), nullptr, nullptr);
    EXPECT_EQ(hr, S_OK);
    std::vector<ComPtr<IMoniker>> monikers;
    // When the call fails and leaves the enumerator null, an empty list is returned; the failure
    // is already reported by the EXPECT above.
    if (!found) return monikers;
    ComPtr<IMoniker> m;
    while (found->Next(1, m.Put(), nullptr) == S_OK) monikers.push_back(m);
    return monikers;
  }

  // Class ids of our test filters among the results, in order.
  std::vector<CLSID> Matches(const Query& q) {
    std::vector<CLSID> classes;
    for (const ComPtr<IMoniker>& m : Enumerate(q)) {
      CLSID clsid = ClassOf(m.Get());
      if (IsTestClass(clsid)) classes.push_back(clsid);
    }
    return classes;
  }

  ComPtr<IFilterMapper2> mapper_;
};

TEST_F(FilterMapperTest, MatchesPinsByTypeMeritAndDirection) {
  struct Case {
    const char* what;
    Query query;
    std::vector<CLSID> expected;
  };
  // A named copy of GUID_NULL, so that it can go into the pair lists next to the other constants.
  const GUID kNull = GUID_NULL;
  // Results come in falling merit, e.g. "any input pin" gives PREFERRED, then NORMAL+1, then
  // UNLIKELY, and leaves out kSource, which has no input pin. Loose matching treats a null subtype
  // on either side as a wildcard. Exact matching treats null only as equal to null, so the exact
  // null offer finds only kAnyDecoder. In the last exact output case, kDecoder outputs kPlain with
  // a null subtype, which is not exactly kFlavourB, and kAnyDecoder's input subtype is null, which
  // is not exactly kFlavourA, so nothing matches.
  const std::vector<Case> cases = {
      {"loose: a null registered subtype matches too, by merit", Query().In({kCoded, kFlavourA}),
       {kDecoder, kAnyDecoder}},
      {"exact: null is no wildcard", Query().Exact().In({kCoded, kFlavourA}), {kDecoder}},
      {"offered null subtype, loose", Query().In({kCoded, kNull}), {kDecoder, kAnyDecoder}},
      {"offered null subtype, exact", Query().Exact().In({kCoded, kNull}), {kAnyDecoder}},
      {"second offered pair", Query().Exact().In({kStream, kPlain, kCoded, kFlavourA}), {kDecoder}},
      {"minimum merit", Query().MinMerit(MERIT_NORMAL).In({kCoded, kFlavourA}), {kDecoder}},
      {"do-not-use merit with minimum 0", Query().Exact().MinMerit(0).In({kCoded, kFlavourA}), {kDecoder, kUnwanted}},
      {"output needed", Query().In({kPlain, kNull}).OutputNeeded(), {}},
      {"output types, loose", Query().In({kCoded, kFlavourA}).OutputNeeded().Out({kPlain, kFlavourB}),
       {kDecoder, kAnyDecoder}},
      {"output types rule out", Query().In({kCoded, kFlavourA}).OutputNeeded().Out({kStream, kNull}), {}},
      {"output types, exact", Query().Exact().In({kCoded, kNull}).OutputNeeded().Out({kPlain, kFlavourB}),
       {kAnyDecoder}},
      {"exact output types against a null subtype",
       Query().Exact().In({kCoded, kFlavourA}).OutputNeeded().Out({kPlain, kFlavourB}), {}},
      {"render wants a rendering pin", Query().In({kPlain, kNull}).Render(), {kRenderer}},
      {"render excludes decoders", Query().In({kCoded, kFlavourA}).Render(), {}},
      {"any input pin", Query(), {kRenderer, kDecoder, kAnyDecoder}},
      {"sources need no input", Query().NoInputNeeded().OutputNeeded().Out({kStream, kNull}), {kSource}},
  };
  // The case text labels any failure, so a mismatch shows which rule broke.
  for (const Case& c : cases) EXPECT_EQ(Matches(c.query), c.expected) << c.what;
}

TEST_F(FilterMapperTest, MonikersCarryTheRegistrationAndBindToTheClass) {
  // Exact matching on kFlavourA leaves only kDecoder, because kAnyDecoder's null subtype is no
  // wildcard here.
  auto monikers = Enumerate(Query().Exact().In({kCoded, kFlavourA}));
  ASSERT_EQ(monikers.size(), 1u);
  IMoniker* moniker = monikers[0].Get();

  EXPECT_EQ(ReadText(moniker, L"FriendlyName"), L"Test Decoder");
  EXPECT_EQ(ReadText(moniker, L"CLSID"), L"{4A7E0002-93C1-4D2E-8B55-0000000FA11E}");
  ComPtr<IPropertyBag> bag;
  ASSERT_EQ(moniker->BindToStorage(nullptr, nullptr, IPropertyBag::kIid, bag.PutVoid()), S_OK);
  VARIANT data;
  ASSERT_EQ(bag->Read(L"FilterData", &data, nullptr), S_OK);
  EXPECT_EQ(data.vt, VT_UI1_ARRAY);
  // FilterData has to be byte for byte what SerializeFilterData produces from the registry entry.
  EXPECT_EQ(data.bytes, SerializeFilterData(*FilterRegistry::Instance().FindFilter(kDecoder)));
  VARIANT missing;
  // The bag exposes no Merit property, so that read is refused. A null VARIANT pointer gives
  // E_POINTER even for a property that exists.
  EXPECT_EQ(bag->Read(L"Merit", &missing, nullptr), E_INVALIDARG);
  EXPECT_EQ(bag->Read(L"CLSID", nullptr, nullptr), E_POINTER);

  ComPtr<IBaseFilter> filter;
  ASSERT_EQ(moniker->BindToObject(nullptr, nullptr, IBaseFilter::kIid, filter.PutVoid()), S_OK);
  CLSID clsid{};
  filter->GetClassID(&clsid);
  EXPECT_EQ(clsid, kDecoder);
  ComPtr<IBaseFilter> second;
  ASSERT_EQ(moniker->BindToObject(nullptr, nullptr, IBaseFilter::kIid, second.PutVoid()), S_OK);
  EXPECT_NE(second.Get(), filter.Get());  // every bind is a new instance

  // A registered filter whose class cannot be made fails to bind.
  auto any = Enumerate(Query().Exact().In({kCoded, GUID_NULL}));
  ASSERT_EQ(any.size(), 1u);
  EXPECT_EQ(any[0]->BindToObject(nullptr, nullptr, IBaseFilter::kIid, filter.PutVoid()), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(filter.Get(), nullptr);
}

TEST_F(FilterMapperTest, MonikersOfOneClassAreEqualWithOneDisplayName) {
  auto first = Enumerate(Query().Exact().In({kCoded, kFlavourA}));
  // The loose query also returns kAnyDecoder, after kDecoder because its merit is lower, so
  // again[0] is kDecoder.
  auto again = Enumerate(Query().In({kCoded, kFlavourA}));
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(again.size(), 2u);
  // Monikers of the same class from two separate searches compare equal.
  EXPECT_EQ(first[0]->IsEqual(again[0].Get()), S_OK);
  EXPECT_EQ(first[0]->IsEqual(again[1].Get()), S_FALSE);
  EXPECT_EQ(first[0]->IsEqual(nullptr), E_INVALIDARG);
  ComPtr<IMoniker> item;
  // An item moniker that carries the same class id text still compares unequal to the filter
  // moniker.
  ASSERT_EQ(CreateItemMoniker(L"", L"{4A7E0002-93C1-4D2E-8B55-0000000FA11E}", item.Put()), S_OK);
  EXPECT_EQ(first[0]->IsEqual(item.Get()), S_FALSE);

  // The display name is freed with CoTaskMemFree after copying. A null name becomes an empty
  // string.
  auto name = [](IMoniker* m) {
    LPOLESTR text = nullptr;
    EXPECT_EQ(m->GetDisplayName(nullptr, nullptr, &text), S_OK);
    std::wstring result = text ? text : L"";
    CoTaskMemFree(text);
    return result;
  };
  EXPECT_EQ(name(first[0].Get()), name(again[0].Get()));
  EXPECT_NE(name(first[0].Get()), name(again[1].Get()));
  // The display name holds the class id in its braced text form.
  EXPECT_NE(name(first[0].Get()).find(L"{4A7E0002-93C1-4D2E-8B55-0000000FA11E}"), std::wstring::npos);
}

TEST_F(FilterMapperTest, EnumeratorStepsSkipsResetsAndClones) {
  ComPtr<IEnumMoniker> found;
  const GUID pair[2] = {kCoded, kFlavourA};
  ASSERT_EQ(mapper_->EnumMatchingFilters(found.Put(), 0, FALSE, MERIT_DO_NOT_USE + 1, TRUE, 1, pair, nullptr, nullptr,
                                         FALSE, FALSE, 0, nullptr, nullptr, nullptr),
            S_OK);
  IMoniker* batch[3] = {};
  ULONG fetched = 99;
  // Three are asked for but only two match, so the result is S_FALSE with fetched set to 2.
  // Fetched starts at 99 to show that the call writes it.
  EXPECT_EQ(found->Next(3, batch, &fetched), S_FALSE);
  ASSERT_EQ(fetched, 2u);
  EXPECT_EQ(ClassOf(batch[0]), kDecoder);
  EXPECT_EQ(ClassOf(batch[1]), kAnyDecoder);
  // Next hands out references to the caller, which releases each one fetched.
  for (ULONG i = 0; i < fetched; ++i) batch[i]->Release();

  // After Reset, Skip(1) puts the position at the second match. The clone starts from that
  // position, so its first Next yields kAnyDecoder.
  EXPECT_EQ(found->Reset(), S_OK);
  EXPECT_EQ(found->Skip(1), S_OK);
  ComPtr<IEnumMoniker> clone;
  ASSERT_EQ(found->Clone(clone.Put()), S_OK);
  ComPtr<IMoniker> m;
  ASSERT_EQ(clone->Next(1, m.Put(), nullptr), S_OK);
  EXPECT_EQ(ClassOf(m.Get()), kAnyDecoder);
  // The clone's Next did not move found, which is still at the second match, so skipping five runs
  // past the end and gives S_FALSE. The Next after it finds nothing.
  EXPECT_EQ(found->Skip(5), S_FALSE);
  EXPECT_EQ(found->Next(1, m.Put(), nullptr), S_FALSE);
  // Asking for more than one moniker with no fetched count is refused with E_POINTER, as COM
  // enumerators require.
  EXPECT_EQ(found->Next(2, batch, nullptr), E_POINTER);
}

// Both a null out pointer and a null type array with a pair count of 1 are rejected with
// E_POINTER. In the second case found is left null.
TEST_F(FilterMapperTest, RejectsMissingPointers) {
  const GUID pair[2] = {kCoded, kFlavourA};
  EXPECT_EQ(mapper_->EnumMatchingFilters(nullptr, 0, FALSE, 0, TRUE, 1, pair, nullptr, nullptr, FALSE, FALSE, 0,
                                         nullptr, nullptr, nullptr),
            E_POINTER);
  ComPtr<IEnumMoniker> found;
  EXPECT_EQ(mapper_->EnumMatchingFilters(found.Put(), 0, FALSE, 0, TRUE, 1, nullptr, nullptr, nullptr, FALSE, FALSE, 0,
                                         nullptr, nullptr, nullptr),
            E_POINTER);
  EXPECT_EQ(found.Get(), nullptr);
}

}  // namespace
