// Behaviour both stores share: typed round trips, defaults, type replacement and deletes.
// The SQLite store runs every case through a close-and-reopen as well, so what is checked
// after Reopen() is what reached the file.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/prefs/preference_store.h"
#include "tests/engine/prefs/prefs_test_support.h"

namespace engine {
namespace {

// The memory store: "reopening" keeps the same object, since memory is all it has.
struct MemoryBackend {
  std::unique_ptr<PreferenceStore> Open() { return MakeMemoryPreferenceStore(); }
  void Reopen(std::unique_ptr<PreferenceStore>&) {}
};

// The SQLite store in a fresh folder; reopening closes it (which commits) and loads the file.
struct SqliteBackend {
  TempFolder folder;
  std::string path = folder.File("prefs.db");
  std::unique_ptr<PreferenceStore> Open() { return OpenSqlitePreferenceStore(path); }
  void Reopen(std::unique_ptr<PreferenceStore>& store) {
    store.reset();
    store = Open();
  }
};

template <typename Backend>
class PreferenceStoreTest : public ::testing::Test {
 protected:
  void Reopen() { backend_.Reopen(store_); }

  Backend backend_;
  std::unique_ptr<PreferenceStore> store_ = backend_.Open();
};

using Backends = ::testing::Types<MemoryBackend, SqliteBackend>;
class BackendNames {
 public:
  template <typename T>
  static std::string GetName(int) {
    return std::is_same_v<T, MemoryBackend> ? "Memory" : "Sqlite";
  }
};
TYPED_TEST_SUITE(PreferenceStoreTest, Backends, BackendNames);

TYPED_TEST(PreferenceStoreTest, ValuesOfEveryTypeRoundTrip) {
  const int32_t ints[] = {0, 1, -1, std::numeric_limits<int32_t>::max(),
                          std::numeric_limits<int32_t>::min()};
  const float floats[] = {0.0f, -0.0f, 1.5f, -3.25e-7f, std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::denorm_min(),
                          std::numeric_limits<float>::infinity(), 16777217.0f, 0.1f};
  const std::string strings[] = {
      "",
      "plain",
      "it's \"quoted\"; DROP TABLE preferences; --",
      std::string("nul\0inside", 10),
      "\xF0\x9F\x8F\x9D island \xE5\xB2\x9B \xC3\xA9t\xC3\xA9",
      "\xFF\xFE not utf-8",
      std::string(100000, 'x'),
  };
  // Keys are bytes as well: the same odd texts work as keys.
  for (size_t i = 0; i < std::size(ints); ++i) this->store_->SetInt("int " + std::to_string(i), ints[i]);
  for (size_t i = 0; i < std::size(floats); ++i) {
    this->store_->SetFloat("float " + std::to_string(i), floats[i]);
  }
  for (size_t i = 0; i < std::size(strings); ++i) {
    this->store_->SetString("string " + std::to_string(i), strings[i]);
    this->store_->SetInt(strings[i].substr(0, 64), static_cast<int32_t>(i));
  }
  this->store_->SetFloat("nan", std::numeric_limits<float>::quiet_NaN());

  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "before reopening" : "after reopening");
    for (size_t i = 0; i < std::size(ints); ++i) {
      EXPECT_EQ(this->store_->GetInt("int " + std::to_string(i), 42), ints[i]);
    }
    for (size_t i = 0; i < std::size(floats); ++i) {
      // Bit patterns, so -0.0 is not passed off as 0.0.
      EXPECT_EQ(std::bit_cast<uint32_t>(this->store_->GetFloat("float " + std::to_string(i), 42.0f)),
                std::bit_cast<uint32_t>(floats[i]))
          << floats[i];
    }
    for (size_t i = 0; i < std::size(strings); ++i) {
      EXPECT_EQ(this->store_->GetString("string " + std::to_string(i), "default"), strings[i]);
      EXPECT_EQ(this->store_->GetInt(strings[i].substr(0, 64), -1), static_cast<int32_t>(i));
    }
    EXPECT_TRUE(std::isnan(this->store_->GetFloat("nan", 1.0f)));
    this->Reopen();
  }
}

TYPED_TEST(PreferenceStoreTest, AbsentKeysGiveTheCallersDefault) {
  PreferenceStore& store = *this->store_;
  EXPECT_FALSE(store.HasKey("missing"));
  EXPECT_EQ(store.GetInt("missing"), 0);
  EXPECT_EQ(store.GetInt("missing", -7), -7);
  EXPECT_EQ(store.GetFloat("missing"), 0.0f);
  EXPECT_EQ(store.GetFloat("missing", 2.5f), 2.5f);
  EXPECT_EQ(store.GetString("missing"), "");
  EXPECT_EQ(store.GetString("missing", "fallback"), "fallback");
  // Reading never creates the key.
  EXPECT_FALSE(store.HasKey("missing"));
  // A key that is a prefix of a stored key is still absent.
  store.SetInt("coins-total", 3);
  EXPECT_FALSE(store.HasKey("coins"));
}

TYPED_TEST(PreferenceStoreTest, SettingAnotherTypeReplacesTheValue) {
  // Each step sets "key" with one type; only that type's getter sees it afterwards.
  this->store_->SetInt("key", 5);
  this->store_->SetFloat("key", 2.5f);
  this->Reopen();
  EXPECT_TRUE(this->store_->HasKey("key"));
  EXPECT_EQ(this->store_->GetInt("key", -1), -1);
  EXPECT_EQ(this->store_->GetFloat("key", -1.0f), 2.5f);
  EXPECT_EQ(this->store_->GetString("key", "none"), "none");

  this->store_->SetString("key", "5");
  this->Reopen();
  EXPECT_EQ(this->store_->GetInt("key", -1), -1);
  EXPECT_EQ(this->store_->GetFloat("key", -1.0f), -1.0f);
  EXPECT_EQ(this->store_->GetString("key", "none"), "5");

  this->store_->SetInt("key", 9);
  this->Reopen();
  EXPECT_EQ(this->store_->GetInt("key", -1), 9);
  EXPECT_EQ(this->store_->GetString("key", "none"), "none");
}

TYPED_TEST(PreferenceStoreTest, DeletedKeysStayDeleted) {
  PreferenceStore* store = this->store_.get();
  store->SetInt("kept", 1);
  store->SetString("gone", "x");
  store->CommitFrame();
  store->DeleteKey("gone");
  store->DeleteKey("never there");
  this->Reopen();
  store = this->store_.get();
  EXPECT_TRUE(store->HasKey("kept"));
  EXPECT_FALSE(store->HasKey("gone"));
  EXPECT_EQ(store->GetString("gone", "default"), "default");

  // Set and delete in one frame: the delete wins. Delete then set: the set wins.
  store->SetInt("brief", 1);
  store->DeleteKey("brief");
  store->DeleteKey("kept");
  store->SetInt("kept", 2);
  this->Reopen();
  EXPECT_FALSE(this->store_->HasKey("brief"));
  EXPECT_EQ(this->store_->GetInt("kept"), 2);
}

TYPED_TEST(PreferenceStoreTest, DeleteAllClearsEverythingButLaterWritesOfTheFrame) {
  PreferenceStore* store = this->store_.get();
  for (int i = 0; i < 10; ++i) store->SetInt("old " + std::to_string(i), i);
  store->CommitFrame();
  store->SetInt("old 3", 33);  // queued, then wiped by DeleteAll in the same frame
  store->DeleteAll();
  store->SetString("new", "after");
  EXPECT_FALSE(store->HasKey("old 3"));
  this->Reopen();
  store = this->store_.get();
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(store->HasKey("old " + std::to_string(i))) << i;
  EXPECT_EQ(store->GetString("new"), "after");

  store->DeleteAll();
  this->Reopen();
  EXPECT_FALSE(this->store_->HasKey("new"));
}

}  // namespace
}  // namespace engine
