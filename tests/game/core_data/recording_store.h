// recording_store.h - a memory preference store that also records every write, so tests can
// tell "nothing was written" apart from "the same value was written again", and check the
// order of a full save.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/prefs/preference_store.h"

namespace game::testing {

class RecordingStore : public engine::PreferenceStore {
 public:
  int32_t GetInt(std::string_view key, int32_t d) const override { return inner_->GetInt(key, d); }
  float GetFloat(std::string_view key, float d) const override { return inner_->GetFloat(key, d); }
  std::string GetString(std::string_view key, std::string_view d) const override { return inner_->GetString(key, d); }

  void SetInt(std::string_view key, int32_t value) override {
    writes.push_back(std::string(key));
    inner_->SetInt(key, value);
  }
  void SetFloat(std::string_view key, float value) override {
    writes.push_back(std::string(key));
    inner_->SetFloat(key, value);
  }
  void SetString(std::string_view key, std::string_view value) override {
    writes.push_back(std::string(key));
    inner_->SetString(key, value);
  }
  bool HasKey(std::string_view key) const override { return inner_->HasKey(key); }
  void DeleteKey(std::string_view key) override { inner_->DeleteKey(key); }
  void DeleteAll() override { inner_->DeleteAll(); }
  bool Flush() override {
    writes.push_back("<flush>");
    return true;
  }
  void CommitFrame() override {}

  std::vector<std::string> writes;  // keys in write order; "<flush>" for each flush

 private:
  std::unique_ptr<engine::PreferenceStore> inner_ = engine::MakeMemoryPreferenceStore();
};

}  // namespace game::testing
