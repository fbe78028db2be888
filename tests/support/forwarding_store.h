// forwarding_store.h - a preference store that hands every call to another one (a store in
// memory unless given), for test stores that change one thing: one several worlds share (a
// restart), one whose IsSaving() a test switches, one that records what is written.
//
//   class SwitchableStore : public support::ForwardingStore {
//    public:
//     bool saving = true;
//     bool IsSaving() const override { return saving; }
//   };
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/prefs/preference_store.h"
#include "engine/prefs/preference_table.h"

namespace support {

class ForwardingStore : public engine::PreferenceStore {
 public:
  explicit ForwardingStore(std::shared_ptr<engine::PreferenceStore> inner = engine::MakeMemoryPreferenceStore())
      : inner_(std::move(inner)) {}

  int32_t GetInt(std::string_view key, int32_t d) const override { return inner_->GetInt(key, d); }
  float GetFloat(std::string_view key, float d) const override { return inner_->GetFloat(key, d); }
  std::string GetString(std::string_view key, std::string_view d) const override { return inner_->GetString(key, d); }
  bool ReadString(std::string_view key, std::string& out) const override { return inner_->ReadString(key, out); }
  void SetInt(std::string_view key, int32_t v) override { inner_->SetInt(key, v); }
  void SetFloat(std::string_view key, float v) override { inner_->SetFloat(key, v); }
  void SetString(std::string_view key, std::string_view v) override { inner_->SetString(key, v); }
  bool HasKey(std::string_view key) const override { return inner_->HasKey(key); }
  void DeleteKey(std::string_view key) override { inner_->DeleteKey(key); }
  void DeleteAll() override { inner_->DeleteAll(); }
  bool Flush() override { return inner_->Flush(); }
  void CommitFrame() override { inner_->CommitFrame(); }
  bool IsSaving() const override { return inner_->IsSaving(); }
  engine::PreferenceTable Snapshot() const override { return inner_->Snapshot(); }
  bool CanBackup() const override { return inner_->CanBackup(); }
  bool WriteBackup(const std::string& path, std::string& error) override { return inner_->WriteBackup(path, error); }
  bool ReadBackup(const std::string& path, engine::PreferenceTable& table, std::string& error) const override {
    return inner_->ReadBackup(path, table, error);
  }
  bool KeepsCopies() const override { return inner_->KeepsCopies(); }
  std::vector<std::string> CopyNames() const override { return inner_->CopyNames(); }
  bool WriteCopy(const std::string& name, const std::vector<std::string>& drop, std::string& error) override {
    return inner_->WriteCopy(name, drop, error);
  }
  bool ReadCopy(const std::string& name, engine::PreferenceTable& table, std::string& error) const override {
    return inner_->ReadCopy(name, table, error);
  }

 private:
  std::shared_ptr<engine::PreferenceStore> inner_;
};

}  // namespace support
