/*
 * Tests a small COM-style object framework. Classes are registered in ClassRegistry by class id
 * with a constructor, created through CoCreateInstance or the registry's class factory, and
 * reference counted through CUnknown, which keeps a count of live objects. Interfaces are handed
 * out through NonDelegatingQueryInterface. Counter exposes two interfaces, Failing reports an
 * error from its constructor, and Outer aggregates a Counter by passing its own owning IUnknown.
 * The fixture registers both classes before each test and fails any test that leaves the live
 * count above where it started. GUID parsing and formatting are tested last.
 */
#include <gtest/gtest.h>

#include "platform/com/class_registry.h"
#include "platform/com/com_ptr.h"

namespace {

// kIid is the id that QueryInterface compares and that ComPtr::As asks for.
struct ICounter : IUnknown {
  static constexpr IID kIid = MakeGuid("{A1B2C3D4-0001-4000-8000-000000000001}");
  virtual int Next() = 0;
};

struct INamed : IUnknown {
  static constexpr IID kIid = MakeGuid("{A1B2C3D4-0002-4000-8000-000000000002}");
  virtual const char* Name() = 0;
};

constexpr CLSID kCounterClass = MakeGuid("{A1B2C3D4-0003-4000-8000-000000000003}");
constexpr CLSID kFailingClass = MakeGuid("{A1B2C3D4-0004-4000-8000-000000000004}");

class Counter final : public CUnknown, public ICounter, public INamed {
 public:
  // The constructor reports success or failure through hr, which creation passes back to its
  // caller.
  Counter(IUnknown* outer, HRESULT* hr) : CUnknown(outer) { *hr = S_OK; }
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    // Counter has two IUnknown bases, so each interface is cast to its own base before being
    // handed out. Unknown ids fall through to CUnknown.
    if (riid == ICounter::kIid) return GetInterface(static_cast<ICounter*>(this), ppv);
    if (riid == INamed::kIid) return GetInterface(static_cast<INamed*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
  }
  int Next() override { return ++value_; }
  const char* Name() override { return "counter"; }

 private:
  int value_ = 0;
};

class Failing final : public CUnknown {
 public:
  // The failure set here is what CoCreateInstance returns, as the creation-failure test checks,
  // with the out pointer left null.
  Failing(IUnknown* outer, HRESULT* hr) : CUnknown(outer) { *hr = E_OUTOFMEMORY; }
};

// Aggregates a Counter: hands out ICounter of the inner object as its own.
class Outer final : public CUnknown, public INamed {
 public:
  Outer() : CUnknown(nullptr) {
    // GetOwner() is passed as the outer object, and only IUnknown is asked for: aggregated
    // creation refuses any other id.
    CoCreateInstance(kCounterClass, GetOwner(), CLSCTX_ALL, IID_IUnknown, inner_.PutVoid());
  }
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == INamed::kIid) return GetInterface(static_cast<INamed*>(this), ppv);
    // ICounter comes from the inner object. The test shows the inner's interfaces answer
    // QueryInterface with the outer's interfaces.
    if (riid == ICounter::kIid && inner_) return inner_->QueryInterface(riid, ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
  }
  const char* Name() override { return "outer"; }
  bool HasInner() const { return inner_ != nullptr; }

 private:
  ComPtr<IUnknown> inner_;
};

class ComObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClassRegistry::Instance().Register(kCounterClass, MakeClassConstructor<Counter>());
    ClassRegistry::Instance().Register(kFailingClass, MakeClassConstructor<Failing>());
    // The baseline is taken after registration, so only the objects a test creates are counted.
    baseline_ = CUnknown::LiveObjects();
  }
  void TearDown() override { EXPECT_EQ(CUnknown::LiveObjects(), baseline_) << "an object leaked"; }
  long baseline_ = 0;
};

TEST_F(ComObjectTest, LastReleaseDeletesAndCountsFollowReferences) {
  ComPtr<ICounter> counter;
  ASSERT_EQ(CoCreateInstance(kCounterClass, nullptr, CLSCTX_ALL, ICounter::kIid, counter.PutVoid()), S_OK);
  EXPECT_EQ(CUnknown::LiveObjects(), baseline_ + 1);
  // AddRef and Release return the new count.
  EXPECT_EQ(counter->AddRef(), 2u);
  EXPECT_EQ(counter->Release(), 1u);
  ComPtr<ICounter> copy = counter;
  ComPtr<ICounter> moved = std::move(copy);
  EXPECT_FALSE(copy);
  EXPECT_EQ(moved->Next(), 1);
  counter.Reset();
  // One reference still lives in moved, so the object survives until the next Reset.
  EXPECT_EQ(CUnknown::LiveObjects(), baseline_ + 1);
  moved.Reset();
  EXPECT_EQ(CUnknown::LiveObjects(), baseline_);
}

TEST_F(ComObjectTest, QueryInterfaceKeepsIdentityAndRefusesUnknownIds) {
  ComPtr<ICounter> counter;
  ASSERT_EQ(CoCreateInstance(kCounterClass, nullptr, CLSCTX_ALL, ICounter::kIid, counter.PutVoid()), S_OK);
  ComPtr<INamed> named = counter.As<INamed>();
  ASSERT_TRUE(named);
  EXPECT_STREQ(named->Name(), "counter");
  EXPECT_TRUE(IsSameObject(counter.Get(), named.Get()));

  // out starts non-null to show that a refused query clears it.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(counter->QueryInterface(MakeGuid("{00000000-0000-0000-0000-0000000000FF}"), &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  // A null out pointer is refused with E_POINTER.
  EXPECT_EQ(counter->QueryInterface(ICounter::kIid, nullptr), E_POINTER);
}

TEST_F(ComObjectTest, AggregatedObjectSharesTheOuterIdentityAndCount) {
  auto* outer = new Outer();
  ComPtr<INamed> outerNamed(static_cast<INamed*>(outer));
  ASSERT_TRUE(outer->HasInner());
  // Two live objects: the outer and the inner Counter it created.
  EXPECT_EQ(CUnknown::LiveObjects(), baseline_ + 2);

  ComPtr<ICounter> counter = outerNamed.As<ICounter>();
  ASSERT_TRUE(counter);
  EXPECT_EQ(counter->Next(), 1);
  // The inner object's interfaces answer for the outer one.
  ComPtr<INamed> back = counter.As<INamed>();
  EXPECT_STREQ(back->Name(), "outer");
  EXPECT_TRUE(IsSameObject(counter.Get(), outerNamed.Get()));
  // Three holders (outerNamed, counter and back) give a count of 3, because references taken
  // through the inner object count on the outer.
  EXPECT_EQ(outer->RefCount(), 3u);

  back.Reset();
  counter.Reset();
  // Releasing the last holder deletes both objects, which TearDown checks through the live count.
  outerNamed.Reset();  // the outer goes and takes the inner with it
}

TEST_F(ComObjectTest, CreationFailuresAreReportedAndLeaveNothing) {
  void* out = nullptr;
  // An id that was never registered yields REGDB_E_CLASSNOTREG.
  EXPECT_EQ(CoCreateInstance(MakeGuid("{A1B2C3D4-0009-4000-8000-000000000009}"), nullptr, CLSCTX_ALL, IID_IUnknown,
                             &out),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(CoCreateInstance(kFailingClass, nullptr, CLSCTX_ALL, IID_IUnknown, &out), E_OUTOFMEMORY);
  EXPECT_EQ(out, nullptr);
  // A null out pointer is refused before any object is kept.
  EXPECT_EQ(CoCreateInstance(kCounterClass, nullptr, CLSCTX_ALL, INamed::kIid, nullptr), E_POINTER);
  // An aggregated object can only be asked for its own IUnknown.
  auto* outer = new Outer();
  ComPtr<INamed> hold(static_cast<INamed*>(outer));
  EXPECT_EQ(CoCreateInstance(kCounterClass, outer->GetOwner(), CLSCTX_ALL, ICounter::kIid, &out),
            CLASS_E_NOAGGREGATION);
  EXPECT_EQ(out, nullptr);
}

TEST_F(ComObjectTest, ClassFactoryCreatesRegisteredClasses) {
  ComPtr<IClassFactory> factory;
  // The factory is fetched straight from the registry and creates the same registered class.
  ASSERT_EQ(ClassRegistry::Instance().GetClassObject(kCounterClass, IClassFactory::kIid, factory.PutVoid()), S_OK);
  ComPtr<ICounter> counter;
  EXPECT_EQ(factory->CreateInstance(nullptr, ICounter::kIid, counter.PutVoid()), S_OK);
  EXPECT_EQ(counter->Next(), 1);
}

struct GuidCase {
  const char* name;
  const char* text;
  bool valid;
};

class GuidParseTest : public ::testing::TestWithParam<GuidCase> {};

TEST_P(GuidParseTest, ParsesOnlyTheBracedOrBareForm) {
  auto parsed = ParseGuid(GetParam().text);
  // has_value must match each case's validity.
  EXPECT_EQ(parsed.has_value(), GetParam().valid);
}

INSTANTIATE_TEST_SUITE_P(Forms, GuidParseTest,
                         ::testing::Values(GuidCase{"Braced", "{E436EB83-524F-11CE-9F53-0020AF0BA770}", true},
                                           GuidCase{"BareLowerCase", "e436eb83-524f-11ce-9f53-0020af0ba770", true},
                                           GuidCase{"NoClosingBrace", "{E436EB83-524F-11CE-9F53-0020AF0BA770", false},
                                           GuidCase{"NotHex", "{E436EB83-524F-11CE-9F53-0020AF0BA77G}", false},
                                           GuidCase{"UnderscoreForDash", "{E436EB83_524F-11CE-9F53-0020AF0BA770}", false},
                                           GuidCase{"Empty", "", false}),
                         [](const ::testing::TestParamInfo<GuidCase>& info) { return std::string(info.param.name); });

TEST(GuidTest, FormatsBracedUpperCaseAndRoundTrips) {
  const GUID g = MakeGuid("{e06d8026-db46-11cf-b4d1-00805f6cbbea}");
  // Formatting gives the braced, upper-case form, and the GUID round-trips through both the narrow
  // and the wide parser.
  EXPECT_EQ(FormatGuid(g), "{E06D8026-DB46-11CF-B4D1-00805F6CBBEA}");
  EXPECT_EQ(ParseGuid(FormatGuid(g)), g);
  EXPECT_EQ(ParseGuidW(FormatGuidW(g)), g);
  // A FOURCC lands in the first field, first character lowest.
  EXPECT_EQ(FormatGuid(FourccGuid(MakeFourcc('v', 'i', 'd', 's'))), "{73646976-0000-0010-8000-00AA00389B71}");
  EXPECT_EQ(FormatGuid(GUID_NULL), "{00000000-0000-0000-0000-000000000000}");
}

}  // namespace
