// web_keyboard.cpp - the hidden text input that carries the browser's typing.
#include "engine/platform/web/web_keyboard.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <iterator>
#include <string_view>

#include "engine/object/world.h"
#include "engine/platform/text_input.h"

namespace engine {
namespace {

// clang-format off
// Each event the page saw since the last call, ended by '\x1e': a key digit, then for '0'
// the letters typed (control characters already gone). Malloc'ed UTF-8; the caller frees it.
// `on` focuses the hidden box (made on first use) or lets it go and forgets what waited.
EM_JS(char*, web_keyboard_poll, (int on), {
  let state = Module.islandKeyboard;
  if (!state) {
    state = Module.islandKeyboard = { queue: '', box: null, end: String.fromCharCode(30) };
    const box = document.createElement('input');
    box.type = 'text';
    box.id = 'island-typing';
    box.setAttribute('autocomplete', 'off');
    box.setAttribute('autocapitalize', 'off');
    box.setAttribute('autocorrect', 'off');
    box.setAttribute('aria-hidden', 'true');
    box.spellcheck = false;
    // 16px: a phone's browser does not zoom the page into a box this size.
    box.style.cssText = 'position:fixed;left:0;bottom:0;width:1px;height:1px;opacity:0;' +
                        'border:0;padding:0;margin:0;font-size:16px;pointer-events:none;';
    const keys = { Backspace: 1, Delete: 2, ArrowLeft: 3, ArrowRight: 4, Home: 5, End: 6, Enter: 7, Tab: 8 };
    box.addEventListener('input', function() {
      let text = '';
      for (const letter of box.value) {
        const code = letter.charCodeAt(0);
        if (code >= 32 && code !== 127) text += letter;
      }
      box.value = '';
      if (text && state.queue.length < 65536) state.queue += '0' + text + state.end;
    });
    box.addEventListener('keydown', function(event) {
      const key = keys[event.key];
      if (!key || event.isComposing) return;
      event.preventDefault();  // no focus moving on with Tab, no form sent with Enter
      if (state.queue.length < 65536) state.queue += key + state.end;
    });
    document.body.appendChild(box);
    state.box = box;
  }
  if (on) {
    if (document.activeElement !== state.box) state.box.focus({ preventScroll: true });
  } else {
    if (document.activeElement === state.box) state.box.blur();
    state.queue = '';
  }
  const text = state.queue;
  state.queue = '';
  const size = lengthBytesUTF8(text) + 1;
  const memory = _malloc(size);
  stringToUTF8(text, memory, size);
  return memory;
});
// clang-format on

constexpr TextEvent::Key kKeys[] = {TextEvent::Text,  TextEvent::Backspace, TextEvent::Delete,
                                    TextEvent::Left,  TextEvent::Right,     TextEvent::Home,
                                    TextEvent::End,   TextEvent::Enter,     TextEvent::Tab};

void Deliver(std::string_view events, TextInput& text) {
  while (!events.empty()) {
    const size_t end = events.find('\x1e');
    const std::string_view event = events.substr(0, end);
    events = end == std::string_view::npos ? std::string_view() : events.substr(end + 1);
    if (event.empty()) continue;
    const int digit = event[0] - '0';
    if (digit < 0 || digit >= static_cast<int>(std::size(kKeys))) continue;
    if (digit == 0)
      text.Type(event.substr(1));
    else
      text.Press(kKeys[digit]);
  }
}

}  // namespace

void WebKeyboard::Poll(World* world) {
  TextInput* text = world ? world->FindService<TextInput>() : nullptr;
  const bool wanted = text && text->Active();
  if (!wanted && !typing_) return;  // nothing to ask the page
  typing_ = wanted;
  char* events = web_keyboard_poll(wanted ? 1 : 0);
  if (events && text && wanted) Deliver(events, *text);
  std::free(events);
}

}  // namespace engine
