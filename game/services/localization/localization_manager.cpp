// localization_manager.cpp - the key -> text tables and the lookups.
#include "game/services/localization/localization_manager.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/log/log.h"
#include "engine/object/world.h"
#include "engine/scene/scene_file.h"

namespace game {

// Reads a directory of JSON files into one hash table per language and answers key lookups from
// the current language first and English second. Read fills tables_, keyed by the language part of
// each file name; SetLanguage only switches between tables already held, so a table has to be read
// or set before its language can be picked. Both Localize overloads go through Find, and the one
// with arguments then runs the result through FormatText. The lookups are const but share the
// mutable reported_, which remembers what they have already logged.
LocalizationManager::LocalizationManager(std::string directory) : directory_(std::move(directory)) {}

// The result of Read is ignored on purpose of use: a world without tables still gets a manager,
// whose lookups answer with the keys. The world owns the manager.
LocalizationManager& LocalizationManager::Of(engine::World& world) {
  if (LocalizationManager* manager = world.FindService<LocalizationManager>()) return *manager;
  LocalizationManager* made = world.SetService(std::make_unique<LocalizationManager>());
  // Read at once, so no label of any scene can ask before the tables are there.
  made->Read(kGameTable);
  return *made;
}

std::string LocalizationManager::DefaultDirectory() { return std::string(ISLAND_CONTENT_DIR) + "/localization"; }

// ---- reading tables ------------------------------------------------------------------------

bool LocalizationManager::ReadTableFile(const std::string& path, Table& table) const {
  std::string content, error;
  if (!engine::ReadTextFile(std::filesystem::path(path), path, content, error)) {
    engine::Log::Error(fmt::format("{}: can't be opened", path));
    return false;
  }
  // With exceptions off, a syntax error gives a discarded value instead of a throw, so the test
  // below covers both broken JSON and a wrong top-level type.
  const nlohmann::json json = nlohmann::json::parse(content, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded() || !json.is_object()) {
    engine::Log::Error(fmt::format("{}: not a JSON object of key -> text", path));
    return false;
  }
  for (const auto& [key, text] : json.items()) {
    if (!text.is_string()) {
      engine::Log::Error(fmt::format("{}: key \"{}\": expected a text", path, key));
      continue;
    }
    table[key] = text.get<std::string>();
  }
  return true;
}

// Clearing reported_ along with the tables lets a key that is still missing after a reload be
// logged again. Pointers handed out by Find or TableOf are invalid after this call.
bool LocalizationManager::Read(std::string_view name) {
  namespace fs = std::filesystem;
  tables_.clear();
  reported_.clear();
  const std::string prefix = fmt::format("{}.", name);
  constexpr std::string_view kSuffix = ".json";

  std::vector<fs::path> files;
  std::error_code error;
  // The error_code form turns a missing directory into an empty loop rather than an exception; the
  // error is logged once below.
  for (const fs::directory_entry& entry : fs::directory_iterator(directory_, error)) {
    const std::string fileName = entry.path().filename().string();
    // The "<=" demands at least one character of language name. For "Localization" the prefix has
    // 13 characters and the suffix 5, so names of 18 or fewer are skipped and the substr length
    // below can't wrap around.
    if (fileName.size() <= prefix.size() + kSuffix.size()) continue;
    if (!fileName.starts_with(prefix) || !fileName.ends_with(kSuffix)) continue;
    files.push_back(entry.path());
  }
  if (error) engine::Log::Error(fmt::format("{}: can't list the localization tables: {}", directory_, error.message()));
  // Directory order is unspecified; sorting keeps the order of reading and of log lines the same
  // on every machine.
  std::sort(files.begin(), files.end());

  for (const fs::path& path : files) {
    const std::string fileName = path.filename().string();
    // "Localization.Russian.json" has 25 characters, so 25 - 13 - 5 = 7 are taken from position
    // 13: "Russian".
    const std::string language = fileName.substr(prefix.size(), fileName.size() - prefix.size() - kSuffix.size());
    if (language.find('.') != std::string::npos) continue;  // not "<name>.<Language>.json"
    Table table;
    if (ReadTableFile(path.string(), table)) tables_[language] = std::move(table);
  }

  // Done before the early returns, so a failed read also leaves language_ on English instead of on
  // a language whose table is gone.
  if (!TableOf(language_)) language_ = std::string(kFallbackLanguage);
  if (tables_.empty()) {
    engine::Log::Error(fmt::format("{}: no localization table \"{}\" found; texts show their keys", directory_, name));
    return false;
  }
  if (!TableOf(kFallbackLanguage)) {
    engine::Log::Error(fmt::format("{}: localization table \"{}\" has no {} texts", directory_, name,
                                   kFallbackLanguage));
    return false;
  }
  return true;
}

// Table uses its own hash type, so the given map can't be moved in whole; its entries are moved
// over one by one, with the keys copied because map keys are const.
void LocalizationManager::SetTable(std::string language, std::unordered_map<std::string, std::string> texts) {
  Table& table = tables_[std::move(language)];
  table.clear();
  for (auto& [key, text] : texts) table.emplace(key, std::move(text));
}

// ---- language ------------------------------------------------------------------------------

bool LocalizationManager::SetLanguage(std::string_view language) {
  if (!TableOf(language)) {
    engine::Log::Error(fmt::format("Localization: no texts for the language \"{}\"; staying with {}", language,
                                   language_));
    return false;
  }
  if (language_ == language) return true;
  // Set before raising, because subscribers look their texts up again during the call and must get
  // the new language.
  language_ = std::string(language);
  LocalizationChanged.Raise();
  return true;
}

bool LocalizationManager::HasLanguage(std::string_view language) const { return TableOf(language) != nullptr; }

std::vector<std::string> LocalizationManager::Languages() const {
  std::vector<std::string> names;
  for (const auto& entry : tables_) names.push_back(entry.first);
  return names;
}

const LocalizationManager::Table* LocalizationManager::TableOf(std::string_view language) const {
  const auto found = tables_.find(language);
  return found == tables_.end() ? nullptr : &found->second;
}

// ---- lookups -------------------------------------------------------------------------------

void LocalizationManager::ReportOnce(std::string_view language, std::string_view key, std::string_view what) const {
  // The line break keeps the two parts apart, so "a" + "bc" and "ab" + "c" give different ids. The
  // message is not part of the id: only the first one for a pair is logged.
  std::string id = fmt::format("{}\n{}", language, key);
  if (reported_.contains(id)) return;
  reported_.insert(std::move(id));
  engine::Log::Error(fmt::format("Localization: key \"{}\" {}", key, what));
}

const std::string* LocalizationManager::Find(std::string_view key) const {
  if (const Table* table = TableOf(language_)) {
    if (const auto found = table->find(key); found != table->end()) return &found->second;
  }
  if (const Table* fallback = TableOf(kFallbackLanguage)) {
    if (const auto found = fallback->find(key); found != fallback->end()) {
      if (language_ != kFallbackLanguage)
        ReportOnce(language_, key, fmt::format("has no {} text; showing the {} one", language_, kFallbackLanguage));
      return &found->second;
    }
  }
  // The empty language makes a key that no table has count once, whichever language is current at
  // the time.
  ReportOnce({}, key, "is missing from every table; showing the key");
  return nullptr;
}

bool LocalizationManager::HasKey(std::string_view key) const {
  for (std::string_view language : {std::string_view(language_), kFallbackLanguage})
    if (const Table* table = TableOf(language); table && table->find(key) != table->end()) return true;
  return false;
}

std::string LocalizationManager::Localize(std::string_view key) const {
  const std::string* text = Find(key);
  return text ? *text : std::string(key);
}

std::string LocalizationManager::Localize(std::string_view key, std::span<const std::string> args) const {
  const std::string* text = Find(key);
  bool missingArgument = false;
  // A missing key is itself used as the text, so placeholders inside the key would be filled too.
  std::string result = FormatText(text ? std::string_view(*text) : key, args, &missingArgument);
  if (missingArgument) ReportOnce("arguments", key, fmt::format("wants more than the {} argument(s) given", args.size()));
  return result;
}

// One pass from left to right. Arguments are appended without being scanned, so an argument that
// holds "{1}" shows up as written.
std::string LocalizationManager::FormatText(std::string_view text, std::span<const std::string> args,
                                            bool* missingArgument) {
  std::string out;
  out.reserve(text.size() + 16);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Doubled braces are tested before placeholders: "{{0}}" becomes "{0}", while "{{{0}}}" with
    // the argument 5 becomes "{5}".
    if ((c == '{' || c == '}') && i + 1 < text.size() && text[i + 1] == c) {
      out.push_back(c);  // "{{" or "}}"
      ++i;
      continue;
    }
    if (c != '{') {
      out.push_back(c);
      continue;
    }
    // "{digits}" is a placeholder; anything else is plain text.
    size_t end = i + 1;
    size_t index = 0;
    // At most six digits are read, which keeps index below 1000000 and free of overflow. A seventh
    // digit ends the loop where '}' is expected, so the whole run stays plain text.
    while (end < text.size() && text[end] >= '0' && text[end] <= '9' && end - i <= 6)
      index = index * 10 + static_cast<size_t>(text[end++] - '0');
    // Catches "{}", "{x}" and an unclosed "{12". Only the brace is copied here; the characters
    // after it go through the loop as usual.
    if (end == i + 1 || end >= text.size() || text[end] != '}') {
      out.push_back(c);
      continue;
    }
    if (index < args.size()) {
      out += args[index];
    } else {
      out.append(text.substr(i, end - i + 1));
      if (missingArgument) *missingArgument = true;
    }
    i = end;
  }
  return out;
}

}  // namespace game
