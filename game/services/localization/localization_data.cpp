// localization_data.cpp - the language list and its process-wide loading.
#include "game/services/localization/localization_data.h"

#include <chrono>
#include <fstream>
#include <future>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/log/log.h"

namespace game {

namespace {

struct ProcessState {
  std::unique_ptr<LocalizationData> data;  // the loaded record, or null
  bool caching = false;                    // an asynchronous load is running
  bool cached = false;                     // a load finished (data may still be null)
  std::string directory = std::string(ISLAND_CONTENT_DIR) + "/localization";
  LocalizationData::BackgroundReader reader;  // empty: a worker thread
};

ProcessState& State() {
  static ProcessState state;
  return state;
}

// The file's text, or nothing. Runs on a worker thread: no logging here.
std::optional<std::string> ReadText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::stringstream content;
  content << file.rdbuf();
  return content.str();
}

std::optional<LocalizationData> ParseFileText(const std::optional<std::string>& text, const std::string& path) {
  if (!text) {
    engine::Log::Error(fmt::format("{}: the language list can't be opened", path));
    return std::nullopt;
  }
  return LocalizationData::Parse(*text, path);
}

void Install(std::optional<LocalizationData> record) {
  ProcessState& state = State();
  state.data = record ? std::make_unique<LocalizationData>(std::move(*record)) : nullptr;
  state.cached = true;
}

// A list of texts; false (with `problem` set) when it is something else.
bool ReadStrings(const nlohmann::json& item, const char* name, std::vector<std::string>& out, std::string& problem) {
  const auto found = item.find(name);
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
    out.push_back(entry.get<std::string>());
  }
  return true;
}

}  // namespace

// ---- the record ----------------------------------------------------------------------------

const LocalizationItem* LocalizationData::GetLocalizationItem(std::string_view language) const {
  if (localizationItems.empty()) return nullptr;
  const int index = IndexOf(language);
  return &localizationItems[index >= 0 ? static_cast<size_t>(index) : 0];
}

int LocalizationData::IndexOf(std::string_view language) const {
  for (size_t i = 0; i < localizationItems.size(); ++i)
    if (localizationItems[i].language == language) return static_cast<int>(i);
  return -1;
}

std::optional<LocalizationData> LocalizationData::Parse(std::string_view json, std::string_view sourceName) {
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
    if (!entry.is_object()) {
      problem = "expected an object";
    } else if (const auto language = entry.find("language");
               language == entry.end() || !language->is_string() || language->get<std::string>().empty()) {
      problem = "field \"language\": expected a language name";
    } else {
      item.language = language->get<std::string>();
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

// ---- the process-wide record ---------------------------------------------------------------

const LocalizationData* LocalizationData::Instance() {
  ProcessState& state = State();
  if (!state.data && !state.caching && !state.cached) Install(LoadFile(FilePath()));
  return state.data.get();
}

engine::Routine LocalizationData::AsyncLoadData() {
  ProcessState& state = State();
  if (state.data) {
    state.cached = true;
    co_return;
  }
  if (state.caching) {
    while (state.caching) co_await engine::NextFrame();
    co_return;
  }
  state.caching = true;
  // Cleared however the routine ends, also when its owner stops it half-way.
  struct CachingFlag {
    ~CachingFlag() { State().caching = false; }
  } flag;
  const std::string path = FilePath();
  std::future<std::optional<std::string>> pending =
      state.reader ? state.reader(path) : std::async(std::launch::async, ReadText, path);
  std::optional<std::string> text;
  if (pending.valid()) {
    while (pending.wait_for(std::chrono::seconds(0)) != std::future_status::ready) co_await engine::NextFrame();
    try {
      text = pending.get();
    } catch (const std::future_error&) {
      // The reader gave up without an answer: the same as a file that can't be read.
    }
  }
  Install(ParseFileText(text, path));
}

bool LocalizationData::isCaching() { return State().caching; }

bool LocalizationData::isDataCached() { return State().cached; }

void LocalizationData::Unload() {
  State().data.reset();
  State().cached = false;
}

void LocalizationData::SetBackgroundReader(BackgroundReader reader) { State().reader = std::move(reader); }

const std::string& LocalizationData::Directory() { return State().directory; }

void LocalizationData::SetDirectory(std::string directory) { State().directory = std::move(directory); }

std::string LocalizationData::FilePath() { return fmt::format("{}/{}.json", State().directory, kResourceName); }

}  // namespace game
