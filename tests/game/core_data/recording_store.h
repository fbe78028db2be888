// recording_store.h - a memory preference store that also records every write, so tests can
// tell "nothing was written" apart from "the same value was written again", and check the
// order of a full save.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/prefs/preference_store.h"
#include "tests/support/forwarding_store.h"

namespace game::testing {

class RecordingStore : public support::ForwardingStore {
 public:
  void SetInt(std::string_view key, int32_t value) override {
    writes.push_back(std::string(key));
    ForwardingStore::SetInt(key, value);
  }
  void SetFloat(std::string_view key, float value) override {
    writes.push_back(std::string(key));
    ForwardingStore::SetFloat(key, value);
  }
  void SetString(std::string_view key, std::string_view value) override {
    writes.push_back(std::string(key));
    ForwardingStore::SetString(key, value);
  }
  bool Flush() override {
    writes.push_back("<flush>");
    return true;
  }
  void CommitFrame() override {}

  std::vector<std::string> writes;  // keys in write order; "<flush>" for each flush
};

}  // namespace game::testing
