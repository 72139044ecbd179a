/*
 * Checks an in-process running object table and item monikers. Item monikers compare by their
 * whole display name, which is the delimiter followed by the item. The table is one object for the
 * whole process: it maps names to registered objects and hands out cookies for revoking them.
 * Objects are built with MakePublished, named with Item, then registered, looked up, bound and
 * revoked. The onDestroy callback lets a test see when the table drops its last reference, or call
 * the table again during that release. All tests share the one table, so each test uses its own
 * name and revokes everything it registered.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/com/class_registry.h"
#include "platform/com/com_ptr.h"
#include "platform/com/moniker.h"

namespace {

// A minimal interface with its own IID, so QueryInterface and BindToObject can be asked for
// something other than IUnknown; Value tells a test which registered object came back.
struct IGreeting : IUnknown {
  static constexpr IID kIid = MakeGuid("{C0A7E001-5B2D-4E8A-9F10-00000000A0B1}");
  virtual int Value() = 0;
};

// A published object that can run code when it is destroyed.
class Published final : public CUnknown, public IGreeting {
 public:
  // onDestroy defaults to empty, and the destructor checks it before calling, so objects built
  // without a callback are destroyed quietly.
  explicit Published(int value, std::function<void()> onDestroy = {}) : value_(value), onDestroy_(std::move(onDestroy)) {}
  ~Published() override {
    // Runs while the last reference is being released, so a test sees exactly when the table lets
    // go and can act on the table at that moment.
    if (onDestroy_) onDestroy_();
  }
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    // Answers IGreeting itself and passes every other IID to the base class; the binding test
    // expects a request for IMoniker to end in E_NOINTERFACE.
    if (riid == IGreeting::kIid) return GetInterface(static_cast<IGreeting*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
  }
  int Value() override { return value_; }

 private:
  int value_;
  std::function<void()> onDestroy_;
};

ComPtr<IUnknown> MakePublished(int value, std::function<void()> onDestroy = {}) {
  // Hands the new object out as IUnknown by way of its IGreeting base. The test keeps no Published
  // pointer, so the object lives only as long as the references held through this ComPtr and the
  // table.
  return ComPtr<IUnknown>(static_cast<IGreeting*>(new Published(value, std::move(onDestroy))));
}

// When creation fails, this records a non-fatal failure and returns an empty ComPtr, so the test
// goes on and later checks show the effect.
ComPtr<IMoniker> Item(const wchar_t* delimiter, const wchar_t* item) {
  ComPtr<IMoniker> moniker;
  EXPECT_EQ(CreateItemMoniker(delimiter, item, moniker.Put()), S_OK);
  return moniker;
}

// Copies the display name into a std::wstring and frees the COM task-memory buffer; a null name
// becomes empty text.
std::wstring DisplayName(IMoniker* moniker) {
  LPOLESTR name = nullptr;
  EXPECT_EQ(moniker->GetDisplayName(nullptr, nullptr, &name), S_OK);
  std::wstring text = name ? name : L"";
  CoTaskMemFree(name);
  return text;
}

class RunningObjectTableTest : public ::testing::Test {
 protected:
  // An ASSERT in SetUp stops the test before its body runs if no table is returned; table_ then
  // holds a reference for the whole test.
  void SetUp() override { ASSERT_EQ(GetRunningObjectTable(0, table_.Put()), S_OK); }
  ComPtr<IRunningObjectTable> table_;
};

// A null delimiter adds nothing to the display name. IsEqual compares the joined names, so "!F"
// with "x" equals "!" with "Fx", because both read "!Fx".
TEST(ItemMonikerTest, DisplayNameIsDelimiterAndItemAndDecidesEquality) {
  auto graph = Item(L"!", L"FilterGraph 0x1234 pid 00000042 (MPC)");
  EXPECT_EQ(DisplayName(graph.Get()), L"!FilterGraph 0x1234 pid 00000042 (MPC)");
  EXPECT_EQ(DisplayName(Item(nullptr, L"plain").Get()), L"plain");

  EXPECT_EQ(graph->IsEqual(Item(L"!", L"FilterGraph 0x1234 pid 00000042 (MPC)").Get()), S_OK);
  // Same display name from another split of delimiter and item.
  EXPECT_EQ(Item(L"!F", L"x")->IsEqual(Item(L"!", L"Fx").Get()), S_OK);
  // One changed character in the item gives S_FALSE, not an error; only a null argument is
  // E_INVALIDARG.
  EXPECT_EQ(graph->IsEqual(Item(L"!", L"FilterGraph 0x5678 pid 00000042 (MPC)").Get()), S_FALSE);
  EXPECT_EQ(graph->IsEqual(nullptr), E_INVALIDARG);

  EXPECT_EQ(graph->GetDisplayName(nullptr, nullptr, nullptr), E_POINTER);
  ComPtr<IMoniker> none;
  // A null item is rejected as a bad argument, while a null out pointer is E_POINTER: bad input
  // and nowhere to write fail differently.
  EXPECT_EQ(CreateItemMoniker(L"!", nullptr, none.Put()), E_INVALIDARG);
  EXPECT_EQ(CreateItemMoniker(L"!", L"x", nullptr), E_POINTER);
}

TEST_F(RunningObjectTableTest, IsOneTableForTheWholeProcess) {
  ComPtr<IRunningObjectTable> again;
  ASSERT_EQ(GetRunningObjectTable(0, again.Put()), S_OK);
  // Both calls must return the same interface pointer, which shows there is one table per process,
  // not a new one per call.
  EXPECT_EQ(again.Get(), table_.Get());
  EXPECT_EQ(GetRunningObjectTable(0, nullptr), E_POINTER);
}

TEST_F(RunningObjectTableTest, KeepsRegisteredObjectsAliveUntilRevoked) {
  bool destroyed = false;
  auto object = MakePublished(7, [&] { destroyed = true; });
  auto name = Item(L"!", L"keep alive");
  DWORD cookie = 0;
  // With ROTFLAGS_REGISTRATIONKEEPSALIVE the table holds its own reference, so the Reset below
  // must not destroy the object. A valid cookie is never 0, and Revoke(0) fails in
  // RejectsMissingArguments.
  ASSERT_EQ(table_->Register(ROTFLAGS_REGISTRATIONKEEPSALIVE, object.Get(), name.Get(), &cookie), S_OK);
  EXPECT_NE(cookie, 0u);
  object.Reset();
  EXPECT_FALSE(destroyed);

  // Any moniker of the same name finds it.
  auto lookup = Item(L"!", L"keep alive");
  EXPECT_EQ(table_->IsRunning(lookup.Get()), S_OK);
  ComPtr<IUnknown> found;
  ASSERT_EQ(table_->GetObject(lookup.Get(), found.Put()), S_OK);
  EXPECT_EQ(QueryAs<IGreeting>(found.Get())->Value(), 7);
  found.Reset();

  // found was reset, so the table holds the last reference; Revoke releases it and the destructor
  // runs inside this call.
  EXPECT_EQ(table_->Revoke(cookie), S_OK);
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(table_->IsRunning(lookup.Get()), S_FALSE);
  // A failed GetObject also clears the out pointer, and revoking the same cookie a second time is
  // an argument error.
  EXPECT_EQ(table_->GetObject(lookup.Get(), found.Put()), MK_E_UNAVAILABLE);
  EXPECT_EQ(found.Get(), nullptr);
  EXPECT_EQ(table_->Revoke(cookie), E_INVALIDARG);
}

TEST_F(RunningObjectTableTest, GivesDistinctCookiesAndFlagsASecondRegistrationOfOneName) {
  auto first = MakePublished(1), second = MakePublished(2);
  auto name = Item(L"!", L"twice");
  DWORD a = 0, b = 0;
  ASSERT_EQ(table_->Register(0, first.Get(), name.Get(), &a), S_OK);
  // A second registration under an equal name still succeeds with its own cookie but warns with
  // MK_S_MONIKERALREADYREGISTERED. GetObject returns the earlier registration, and revoking that
  // one exposes the second.
  ASSERT_EQ(table_->Register(0, second.Get(), name.Get(), &b), MK_S_MONIKERALREADYREGISTERED);
  EXPECT_NE(a, 0u);
  EXPECT_NE(b, 0u);
  EXPECT_NE(a, b);

  ComPtr<IUnknown> found;
  ASSERT_EQ(table_->GetObject(name.Get(), found.Put()), S_OK);
  EXPECT_EQ(QueryAs<IGreeting>(found.Get())->Value(), 1);
  EXPECT_EQ(table_->Revoke(a), S_OK);
  ASSERT_EQ(table_->GetObject(name.Get(), found.Put()), S_OK);
  EXPECT_EQ(QueryAs<IGreeting>(found.Get())->Value(), 2);
  EXPECT_EQ(table_->Revoke(b), S_OK);
}

TEST_F(RunningObjectTableTest, RejectsMissingArguments) {
  auto object = MakePublished(1);
  auto name = Item(L"!", L"arguments");
  // cookie starts non-zero to prove that a failed Register writes 0 to it.
  DWORD cookie = 123;
  EXPECT_EQ(table_->Register(0, nullptr, name.Get(), &cookie), E_INVALIDARG);
  EXPECT_EQ(cookie, 0u);
  EXPECT_EQ(table_->Register(0, object.Get(), nullptr, &cookie), E_INVALIDARG);
  EXPECT_EQ(table_->Register(0, object.Get(), name.Get(), nullptr), E_POINTER);
  EXPECT_EQ(table_->Revoke(0), E_INVALIDARG);
  EXPECT_EQ(table_->GetObject(name.Get(), nullptr), E_POINTER);
  EXPECT_EQ(table_->IsRunning(name.Get()), S_FALSE);
}

TEST_F(RunningObjectTableTest, AnObjectMayUseTheTableWhileItIsReleased) {
  // A graph revokes its own entries when it goes; releasing it on Revoke
  // must not hold the table locked against that.
  auto other = MakePublished(2);
  auto otherName = Item(L"!", L"companion");
  DWORD otherCookie = 0;
  ASSERT_EQ(table_->Register(0, other.Get(), otherName.Get(), &otherCookie), S_OK);
  HRESULT revokedInside = E_FAIL;
  // A raw pointer is captured because the callback runs during release, inside a table call;
  // table_ stays alive for the whole test.
  IRunningObjectTable* table = table_.Get();
  // Revoke(cookie) drops the last reference to this object, and its destructor then revokes the
  // companion entry from inside that Revoke. Both revokes must succeed, and the companion must be
  // gone afterwards.
  auto object = MakePublished(1, [&] { revokedInside = table->Revoke(otherCookie); });
  auto name = Item(L"!", L"reentrant");
  DWORD cookie = 0;
  ASSERT_EQ(table_->Register(0, object.Get(), name.Get(), &cookie), S_OK);
  object.Reset();
  EXPECT_EQ(table_->Revoke(cookie), S_OK);
  EXPECT_EQ(revokedInside, S_OK);
  EXPECT_EQ(table_->IsRunning(otherName.Get()), S_FALSE);
}

TEST_F(RunningObjectTableTest, ItemMonikersBindThroughTheTable) {
  auto object = MakePublished(5);
  auto name = Item(L"!", L"bindable");
  ComPtr<IGreeting> bound;
  // Binding an item moniker with no bind context looks it up in the table. Before registration
  // nothing is found, so the result is MK_E_NOOBJECT, where GetObject would give MK_E_UNAVAILABLE.
  EXPECT_EQ(name->BindToObject(nullptr, nullptr, IGreeting::kIid, bound.PutVoid()), MK_E_NOOBJECT);

  DWORD cookie = 0;
  ASSERT_EQ(table_->Register(ROTFLAGS_REGISTRATIONKEEPSALIVE, object.Get(), name.Get(), &cookie), S_OK);
  // A freshly made moniker with the same name binds, and the found object is queried for the
  // requested IID. So asking for IMoniker gives E_NOINTERFACE even though the name is registered.
  ASSERT_EQ(Item(L"!", L"bindable")->BindToObject(nullptr, nullptr, IGreeting::kIid, bound.PutVoid()), S_OK);
  EXPECT_EQ(bound->Value(), 5);
  ComPtr<IMoniker> wrong;
  EXPECT_EQ(name->BindToObject(nullptr, nullptr, IMoniker::kIid, wrong.PutVoid()), E_NOINTERFACE);
  EXPECT_EQ(table_->Revoke(cookie), S_OK);
  EXPECT_EQ(name->BindToObject(nullptr, nullptr, IGreeting::kIid, bound.PutVoid()), MK_E_NOOBJECT);
}

}  // namespace
