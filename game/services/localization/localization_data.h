// localization_data.h - the authored list of languages the game offers.
//
//   const LocalizationData* data = LocalizationData::Instance();   // loads on first use
//   const LocalizationItem* item = data->GetLocalizationItem("German");
//
// The list lives in <directory>/LocalizationData.json:
//   {"localizationSheetURL": "...",
//    "localizationItems": [{"language": "English", "similarLanguages": ["en"],
//                           "languageFonts": ["DejaVuSans"]}, ...]}
// Its order is the order of the saved language index ("uq.settings.language") and of the
// language buttons of the settings panel, so languages are only ever added at the end.
// similarLanguages are device language codes as engine::Device::SystemLanguage() gives them
// ("ru", "pt"); languageFonts are font names, the first being the language's default.
//
// The record is loaded once per process: synchronously by the first Instance() that finds
// none (and no load running), or asynchronously by AsyncLoadData(), whichever comes first. A
// missing or damaged file is logged with its name and the field; Instance() is then null and
// the game keeps its fallback language.
#pragma once

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/time/routine.h"

namespace game {

struct LocalizationItem {
  std::string language;                        // the name the lookup service knows it by
  std::vector<std::string> similarLanguages;   // device languages that pick it on a first start
  std::vector<std::string> languageFonts;      // fonts that can render it; the first is its default
};

class LocalizationData {
 public:
  // The record's name among the game's resources (and its file name, with ".json").
  static constexpr std::string_view kResourceName = "LocalizationData";

  std::string localizationSheetURL;  // where the texts are edited; only content tools read it
  std::vector<LocalizationItem> localizationItems;

  // The first item for that language, else the first item; null when the list is empty.
  const LocalizationItem* GetLocalizationItem(std::string_view language) const;
  // Index of the item for that language, or -1.
  int IndexOf(std::string_view language) const;

  // Reads a record from JSON text; `sourceName` names it in error lines. Nothing (logged,
  // naming the field) when anything in it is wrong: a half-read list would shift the saved
  // language indices, so it is all or nothing.
  static std::optional<LocalizationData> Parse(std::string_view json, std::string_view sourceName);
  static std::optional<LocalizationData> LoadFile(const std::string& path);

  // ---- the process-wide record ----
  // The loaded record; loads it now when none is loaded and no asynchronous load runs.
  static const LocalizationData* Instance();
  // Loads the record off the main thread, polling once a frame. Ends at once when the record
  // is already there; waits for a load another routine started.
  static engine::Routine AsyncLoadData();
  static bool isCaching();      // an asynchronous load is running
  static bool isDataCached();   // the record is available (loaded, or known to be missing)
  // Drops the loaded record (tests, content reloads); the next Instance() loads again.
  static void Unload();
  // How AsyncLoadData reads the file off the main thread: a text (or nothing, when it can't be
  // read) that arrives later. The default reads on a worker thread; tests hand in a future
  // they complete themselves. An empty function brings the default back.
  using BackgroundReader = std::function<std::future<std::optional<std::string>>(const std::string& path)>;
  static void SetBackgroundReader(BackgroundReader reader);
  // Where the record file is looked for; ISLAND_CONTENT_DIR/localization by default.
  static const std::string& Directory();
  static void SetDirectory(std::string directory);
  static std::string FilePath();
};

}  // namespace game
