// localization_data.cpp - the language list and its loading into a world.
#include "game/services/localization/localization_data.h"

#include <filesystem>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/log/log.h"
#include "engine/object/world.h"
#include "engine/scene/scene_file.h"

namespace game {

namespace {

// The file's text, or nothing (the engine's reader logs nothing; the caller names the file).
std::optional<std::string> ReadText(const std::string& path) {
  std::string text, error;
  if (!engine::ReadTextFile(std::filesystem::path(path), path, text, error)) return std::nullopt;
  return text;
}

// Shared by LoadFile and Install, so an unreadable file and a damaged one both end as a logged
// error and an empty result.
std::optional<LocalizationData> ParseFileText(const std::optional<std::string>& text, const std::string& path) {
  if (!text) {
    engine::Log::Error(fmt::format("{}: the language list can't be opened", path));
    return std::nullopt;
  }
  return LocalizationData::Parse(*text, path);
}

// A list of texts; false (with `problem` set) when it is something else.
bool ReadStrings(const nlohmann::json& item, const char* name, std::vector<std::string>& out, std::string& problem) {
  const auto found = item.find(name);
  // A missing field is allowed and leaves the list empty; only a field of the wrong kind is an
  // error.
  if (found == item.end()) return true;
  if (!found->is_array()) {
    problem = fmt::format("field \"{}\": expected a list of texts", name);
    return false;
  }
  for (const nlohmann::json& entry : *found) {
    if (!entry.is_string()) {
      problem = fmt::format("field \"{}\": expected a list of texts", name);
      return false;
    }
    // Entries before a bad one stay in out, so on false the caller must drop the whole item, as
    // Parse does.
    out.push_back(entry.get<std::string>());
  }
  return true;
}

}  // namespace

// ---- the record ----------------------------------------------------------------------------

const LocalizationItem* LocalizationData::GetLocalizationItem(std::string_view language) const {
  if (localizationItems.empty()) return nullptr;
  const int index = IndexOf(language);
  // An unknown language gives -1 and falls back to item 0; callers that must tell the two apart
  // use IndexOf.
  return &localizationItems[index >= 0 ? static_cast<size_t>(index) : 0];
}

// Compares exactly, case included; with duplicates the lowest index wins.
int LocalizationData::IndexOf(std::string_view language) const {
  for (size_t i = 0; i < localizationItems.size(); ++i)
    if (localizationItems[i].language == language) return static_cast<int>(i);
  return -1;
}

std::optional<LocalizationData> LocalizationData::Parse(std::string_view json, std::string_view sourceName) {
  // With exceptions off, broken JSON comes back as a discarded value, which the next check catches
  // together with a root that is no object.
  const nlohmann::json root = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
  if (root.is_discarded() || !root.is_object()) {
    engine::Log::Error(fmt::format("{}: the language list is not a JSON object", sourceName));
    return std::nullopt;
  }
  LocalizationData data;
  if (const auto url = root.find("localizationSheetURL"); url != root.end()) {
    if (!url->is_string()) {
      engine::Log::Error(fmt::format("{}: field \"localizationSheetURL\": expected a text", sourceName));
      return std::nullopt;
    }
    data.localizationSheetURL = url->get<std::string>();
  }
  const auto items = root.find("localizationItems");
  if (items == root.end() || !items->is_array()) {
    engine::Log::Error(fmt::format("{}: field \"localizationItems\": expected a list of languages", sourceName));
    return std::nullopt;
  }
  for (size_t i = 0; i < items->size(); ++i) {
    const nlohmann::json& entry = (*items)[i];
    LocalizationItem item;
    std::string problem;
    // The checks run in this order because get<std::string>() throws on a value that is not a
    // text. The iterator named in the else-if condition is still in scope in the last branch.
    if (!entry.is_object()) {
      problem = "expected an object";
    } else if (const auto language = entry.find("language");
               language == entry.end() || !language->is_string() || language->get<std::string>().empty()) {
      problem = "field \"language\": expected a language name";
    } else {
      item.language = language->get<std::string>();
      // The fonts are read only if the similar languages were fine, so problem keeps the first
      // fault. The second result can be ignored because problem tells whether it failed.
      if (ReadStrings(entry, "similarLanguages", item.similarLanguages, problem))
        ReadStrings(entry, "languageFonts", item.languageFonts, problem);
    }
    if (!problem.empty()) {
      engine::Log::Error(fmt::format("{}: localizationItems[{}]: {}", sourceName, i, problem));
      return std::nullopt;
    }
    data.localizationItems.push_back(std::move(item));
  }
  return data;
}

std::optional<LocalizationData> LocalizationData::LoadFile(const std::string& path) {
  return ParseFileText(ReadText(path), path);
}

// ---- the world's record -------------------------------------------------------------------

LocalizationDataService::LocalizationDataService(std::string directory) : directory_(std::move(directory)) {}

LocalizationDataService& LocalizationDataService::Of(engine::World& world) {
  if (LocalizationDataService* service = world.FindService<LocalizationDataService>()) return *service;
  return *world.SetService(std::make_unique<LocalizationDataService>());
}

std::string LocalizationDataService::DefaultDirectory() { return std::string(ISLAND_CONTENT_DIR) + "/localization"; }

std::string LocalizationDataService::FilePath() const {
  return fmt::format("{}/{}.json", directory_, LocalizationData::kResourceName);
}

// A reader that was set replaces the file access completely. The built-in path is ready at once
// even for an unreadable file, which shows as ready with no text.
std::shared_ptr<const LocalizationDataService::PendingText> LocalizationDataService::Read(const std::string& path) const {
  if (reader_) return reader_(path);
  auto answer = std::make_shared<PendingText>();
  answer->ready = true;
  answer->text = ReadText(path);
  return answer;
}

// Marks the load as finished even when parsing failed. A bad file is therefore read and logged
// once, and Data() keeps returning null until Unload().
void LocalizationDataService::Install(const std::optional<std::string>& text, const std::string& path) {
  std::optional<LocalizationData> record = ParseFileText(text, path);
  data_ = record ? std::make_unique<LocalizationData>(std::move(*record)) : nullptr;
  loaded_ = true;
}

const LocalizationData* LocalizationDataService::Data() {
  // During a load over frames this returns null instead of starting a second read, so callers must
  // expect null until IsLoaded() is true.
  if (data_ || loading_ || loaded_) return data_.get();
  const std::string path = FilePath();
  const std::shared_ptr<const PendingText> answer = Read(path);
  // Only a load over frames may wait; asked for the record now, a late reader counts as none.
  Install(answer && answer->ready ? answer->text : std::nullopt, path);
  return data_.get();
}

engine::Routine LocalizationDataService::LoadOverFrames() {
  if (data_ || loaded_) {
    loaded_ = true;
    co_return;
  }
  // A second caller starts no read of its own. If the first routine is stopped half-way this wait
  // ends too, with loaded_ still false.
  if (loading_) {
    while (loading_) co_await engine::NextFrame();
    co_return;
  }
  // Set before the reader is asked and before the first wait, so Data() and other routines see
  // that a load is under way.
  loading_ = true;
  // Cleared however the routine ends, also when its owner stops it half-way.
  struct LoadingFlag {
    bool& loading;
    ~LoadingFlag() { loading = false; }
  } flag{loading_};
  // Taken once, so a SetDirectory() during the wait affects only later loads.
  const std::string path = FilePath();
  const std::shared_ptr<const PendingText> answer = Read(path);
  if (answer)
    while (!answer->ready) co_await engine::NextFrame();
  // A null answer installs as an unreadable file. loaded_ is set here, before the flag's
  // destructor clears loading_, so routines waiting on loading_ find the result in place.
  Install(answer ? answer->text : std::nullopt, path);
}

// Pointers handed out by Data() dangle after this. The directory and reader stay, and a load still
// running will install its record afterwards.
void LocalizationDataService::Unload() {
  data_.reset();
  loaded_ = false;
}

}  // namespace game
