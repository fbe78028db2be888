// text_input.h - typed text and editing keys, as the window hands them to a text field.
//
//   auto* text = world.FindService<engine::TextInput>();     // made by the first field
//   const uint64_t me = text->Claim();                       // this field has the keyboard
//   for (const engine::TextEvent& e : text->Take(me)) ...     // e.key, e.text
//   text->Release(me);                                       // done typing
//
// Only one field types at a time: Claim() hands out a new owner and takes the keyboard from
// whoever had it, who notices through Owns(). While somebody owns it, Active() is true and the
// window starts the platform's text input (the on-screen keyboard on a phone); with nobody,
// the window stops it and drops what is typed. Text arrives as UTF-8 pieces (a letter, a
// word from an input method); the editing keys arrive on their own. Events wait here until
// the owner takes them, at most kMaxPending (a stuck owner can't grow the queue).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct TextEvent {
  enum Key { Text, Backspace, Delete, Left, Right, Home, End, Enter, Tab, Paste };
  Key key = Text;
  std::string text;  // Text only: UTF-8
};

class TextInput {
 public:
  static constexpr size_t kMaxPending = 256;

  uint64_t Claim() {
    pending_.clear();
    owner_ = ++lastOwner_;
    return owner_;
  }
  void Release(uint64_t owner) {
    if (owner != owner_ || owner == 0) return;
    owner_ = 0;
    pending_.clear();
  }
  bool Owns(uint64_t owner) const { return owner != 0 && owner == owner_; }
  bool Active() const { return owner_ != 0; }

  // From the platform (and scripts): ignored while no field owns the keyboard.
  void Type(std::string_view utf8) {
    if (Active() && !utf8.empty() && pending_.size() < kMaxPending) pending_.push_back({TextEvent::Text, std::string(utf8)});
  }
  void Press(TextEvent::Key key) {
    if (Active() && key != TextEvent::Text && pending_.size() < kMaxPending) pending_.push_back({key, {}});
  }

  // Everything typed since the last call, for the owner only (others get nothing).
  std::vector<TextEvent> Take(uint64_t owner) {
    std::vector<TextEvent> events;
    if (Owns(owner)) events.swap(pending_);
    return events;
  }

 private:
  uint64_t owner_ = 0;      // 0: nobody types
  uint64_t lastOwner_ = 0;
  std::vector<TextEvent> pending_;
};

}  // namespace engine
