#include "engine/platform/web/web_device.h"

#include <emscripten/emscripten.h>

#include <cstdlib>

#include <fmt/format.h>

#include "engine/log/log.h"

namespace engine {
namespace {

// clang-format off
// Texts handed back from JavaScript are malloc'ed UTF-8; TakeText frees them.
EM_JS(char*, web_language, (), {
  let tag = 'en';
  if (typeof navigator !== 'undefined') {
    tag = (navigator.languages && navigator.languages[0]) || navigator.language || 'en';
  }
  const size = lengthBytesUTF8(tag) + 1;
  const memory = _malloc(size);
  stringToUTF8(tag, memory, size);
  return memory;
});
// "<decimal>\n<group>" as Intl writes them for the browser's language; empty when unknown.
EM_JS(char*, web_number_marks, (), {
  let text = '';
  try {
    const parts = new Intl.NumberFormat(navigator.language).formatToParts(12345.5);
    const decimal = parts.find(p => p.type === 'decimal');
    const group = parts.find(p => p.type === 'group');
    text = (decimal ? decimal.value : '.') + '\n' + (group ? group.value : '');
  } catch (e) {}
  const size = lengthBytesUTF8(text) + 1;
  const memory = _malloc(size);
  stringToUTF8(text, memory, size);
  return memory;
});
EM_JS(int, web_online, (), {
  return (typeof navigator === 'undefined' || navigator.onLine !== false) ? 1 : 0;
});
// The id kept under `key`, made (crypto.randomUUID or crypto.getRandomValues) when missing.
// *kept is 0 when storage refused it, so the id lasts this visit only.
EM_JS(char*, web_device_id, (const char* keyText, int* kept), {
  const key = UTF8ToString(keyText);
  const made = () => {
    const bytes = new Uint8Array(16);
    crypto.getRandomValues(bytes);
    bytes[6] = (bytes[6] & 0x0f) | 0x40;
    bytes[8] = (bytes[8] & 0x3f) | 0x80;
    const hex = Array.from(bytes, b => b.toString(16).padStart(2, '0')).join('');
    return hex.slice(0, 8) + '-' + hex.slice(8, 12) + '-' + hex.slice(12, 16) + '-' +
           hex.slice(16, 20) + '-' + hex.slice(20);
  };
  let id = null;
  HEAP32[kept >> 2] = 0;
  try {
    id = window.localStorage.getItem(key);
    if (!id || !/^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/.test(id)) {
      id = made();
      window.localStorage.setItem(key, id);
    }
    HEAP32[kept >> 2] = 1;
  } catch (e) {
    if (!id) id = made();
  }
  const size = lengthBytesUTF8(id) + 1;
  const memory = _malloc(size);
  stringToUTF8(id, memory, size);
  return memory;
});
EM_JS(void, web_copy_text, (const char* text), {
  if (navigator.clipboard && navigator.clipboard.writeText) navigator.clipboard.writeText(UTF8ToString(text)).catch(function() {});
});

// Pastes: Module.islandPaste holds the answer the next poll takes: state 0 none, 1 waiting,
// 2 text, 3 refused (text: why). The page's own paste event (Ctrl+V, the browser's menu) is
// the fallback where the clipboard can't be read: it answers with the pasted text.
EM_JS(void, web_paste_listen, (), {
  if (Module['islandPasteListening']) return;
  Module['islandPasteListening'] = true;
  Module['islandPaste'] = { state: 0, text: "" };
  document.addEventListener('paste', function (event) {
    const text = event.clipboardData ? event.clipboardData.getData('text/plain') : "";
    if (!text) return;
    Module['islandPaste'] = { state: 2, text: text };
    event.preventDefault();
  });
});
// Reads the clipboard where the browser allows it (it may ask the player first).
EM_JS(void, web_paste_request, (), {
  const paste = Module['islandPaste'];
  if (!(navigator.clipboard && navigator.clipboard.readText)) {
    Module['islandPaste'] = { state: 3, text: 'this browser lets a page read the clipboard only from a paste' };
    return;
  }
  paste.state = 1;
  try {
    navigator.clipboard.readText().then(function (text) {
      Module['islandPaste'] = { state: 2, text: text };
    }, function (error) {
      Module['islandPaste'] = { state: 3, text: String(error) };
    });
  } catch (error) {
    Module['islandPaste'] = { state: 3, text: String(error) };
  }
});
// The state; for an answer (2, 3) also its text (malloc'd) in *text, and the answer is taken.
EM_JS(int, web_paste_take, (char** text), {
  const paste = Module['islandPaste'];
  HEAP32[text >> 2] = 0;
  if (!paste || paste.state < 2) return paste ? paste.state : 0;
  const state = paste.state;
  const size = lengthBytesUTF8(paste.text) + 1;
  const memory = _malloc(size);
  stringToUTF8(paste.text, memory, size);
  HEAP32[text >> 2] = memory;
  Module['islandPaste'] = { state: 0, text: "" };
  return state;
});
EM_JS(int, web_open_tab, (const char* url), {
  try {
    // With noopener the browser hands back no window, whether or not it opened one.
    window.open(UTF8ToString(url), '_blank', 'noopener');
    return 1;
  } catch (e) {
    return 0;
  }
});
// clang-format on

std::string TakeText(char* text) {
  std::string copy = text ? text : "";
  std::free(text);
  return copy;
}

}  // namespace

WebDevice::WebDevice(std::string saveFolder) : saveFolder_(std::move(saveFolder)) { web_paste_listen(); }

bool WebDevice::PlatformNetworkReachable() const { return web_online() != 0; }

std::string WebDevice::SystemLanguage() const { return LanguageFromLocale(TakeText(web_language())); }

NumberMarks WebDevice::NumberSeparators() const {
  NumberMarks marks;
  const std::string text = TakeText(web_number_marks());
  const size_t lineBreak = text.find('\n');
  if (lineBreak == std::string::npos) return marks;
  if (lineBreak > 0) marks.decimal = text.substr(0, lineBreak);
  marks.group = text.substr(lineBreak + 1);  // empty: this language does not group
  if (marks.group == marks.decimal) marks.group = ",";
  return marks;
}

const std::string& WebDevice::DeviceId() const {
  if (!deviceId_.empty()) return deviceId_;
  int kept = 0;
  deviceId_ = TakeText(web_device_id((saveFolder_ + "/device_id").c_str(), &kept));
  if (!kept) Log::Error("Device: the browser's storage refused the device id; it lasts for this visit only");
  return deviceId_;
}

bool WebDevice::LaunchUrl(const std::string& url) const {
  if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
    Log::Error(fmt::format("Device: a page opens only http and https links, not \"{}\"", url));
    return false;
  }
  return web_open_tab(url.c_str()) != 0;
}

void WebDevice::RequestClipboardText() { web_paste_request(); }

Device::ClipboardAnswer WebDevice::PollClipboardText() {
  char* text = nullptr;
  const int state = web_paste_take(&text);
  std::string taken = text ? TakeText(text) : std::string();
  switch (state) {
    case 1: return {ClipboardState::Waiting, {}};
    case 2: return {ClipboardState::Text, std::move(taken)};
    case 3: return {ClipboardState::Refused, std::move(taken)};
    default: return {};
  }
}

bool WebDevice::SetClipboardText(std::string_view text) {
  Device::SetClipboardText(text);
  web_copy_text(std::string(text).c_str());
  return true;
}

}  // namespace engine
