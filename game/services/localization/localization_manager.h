// localization_manager.h - texts by key in the current language.
//
//   LocalizationManager& texts = LocalizationManager::Of(GetWorld());   // the game's tables, read
//   texts.Read("Localization");                 // every <dir>/Localization.<Language>.json
//   texts.SetLanguage("Russian");               // raises LocalizationChanged
//   texts.Localize("Settings.On");              // "Вкл."
//   texts.Localize("Main.LevelUp", 12);         // "{0}" filled with 12
//
// Tables: one JSON file per language, named "<table>.<Language>.json", each a flat object of
// key -> text. English is the fallback: a key the current language lacks comes from English,
// and a key no table has comes back as the key itself. Each missing key is logged once (per
// language, for keys only English has), so a forgotten translation shows up in the log
// without flooding it every frame.
//
// Placeholders: "{0}", "{1}", ... take the arguments in order; "{{" and "}}" are literal
// braces. A placeholder without an argument stays as it is (logged once per key).
//
// A file that can't be read, isn't JSON or holds a non-text value is logged with its name and
// left out (its good entries stay); the game then shows keys or English, never crashes.
// All use is on the main thread.
#pragma once

#include <concepts>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "engine/signal/signal.h"

namespace engine {
class World;
}

namespace game {

class LocalizationManager {
 public:
  // The table the game's texts live in.
  static constexpr std::string_view kGameTable = "Localization";
  // The language that is current until another is chosen, and the one behind every other.
  static constexpr std::string_view kFallbackLanguage = "English";

  // `directory` holds the table files.
  explicit LocalizationManager(std::string directory = DefaultDirectory());
  LocalizationManager(const LocalizationManager&) = delete;
  LocalizationManager& operator=(const LocalizationManager&) = delete;

  // The world's service, made on first use with the game's tables (under the content
  // directory) already read: two worlds never share texts or a language.
  static LocalizationManager& Of(engine::World& world);
  // ISLAND_CONTENT_DIR/localization.
  static std::string DefaultDirectory();

  const std::string& Directory() const { return directory_; }
  void SetDirectory(std::string directory) { directory_ = std::move(directory); }

  // Loads every "<name>.<Language>.json" in the directory, replacing tables read before.
  // False (logged) when no table was found or there is no English table; what was read is
  // kept either way. The current language stays when it has a table, else becomes English.
  bool Read(std::string_view name);
  // Adds or replaces one language's texts (content tools, tests).
  void SetTable(std::string language, std::unordered_map<std::string, std::string> texts);

  // ---- language ----
  const std::string& Language() const { return language_; }
  // Switches every lookup; raises LocalizationChanged when the language really changes.
  // A language without a table is refused (logged) and the current one stays.
  bool SetLanguage(std::string_view language);
  bool HasLanguage(std::string_view language) const;
  std::vector<std::string> Languages() const;

  // ---- lookups ----
  bool HasKey(std::string_view key) const;
  std::string Localize(std::string_view key) const;
  std::string Localize(std::string_view key, std::span<const std::string> args) const;
  // Any arguments fmt can print: Localize("Boost.AddMin", 5).
  template <class First, class... Rest>
    requires(!std::convertible_to<const First&, std::span<const std::string>>)
  std::string Localize(std::string_view key, const First& first, const Rest&... rest) const {
    const std::string args[] = {fmt::format("{}", first), fmt::format("{}", rest)...};
    return Localize(key, std::span<const std::string>(args));
  }
  // Fills {0}, {1}, ... of a text with the arguments (no lookup). Sets `missingArgument` when
  // a placeholder had no argument.
  static std::string FormatText(std::string_view text, std::span<const std::string> args,
                                bool* missingArgument = nullptr);

  // Raised after the language changed; labels that stay on screen set their text again.
  engine::Signal<> LocalizationChanged;

 private:
  // Looked up with string_views, without copying the key.
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
  };
  using Table = std::unordered_map<std::string, std::string, KeyHash, std::equal_to<>>;
  // The text for key, or null; logs a missing key once.
  const std::string* Find(std::string_view key) const;
  const Table* TableOf(std::string_view language) const;
  bool ReadTableFile(const std::string& path, Table& table) const;
  void ReportOnce(std::string_view language, std::string_view key, std::string_view what) const;

  std::string directory_;
  std::string language_{kFallbackLanguage};
  std::map<std::string, Table, std::less<>> tables_;  // by language name
  // "language\nkey" of every key already reported, so each is logged once.
  mutable std::set<std::string, std::less<>> reported_;
};

}  // namespace game
