// localization_data.h - the authored list of languages the game offers.
//
//   const LocalizationData* data = LocalizationDataService::Of(world).Data();   // loads on first use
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
// The record belongs to a world (LocalizationDataService::Of): loaded synchronously by the
// first Data() that finds none (and no load running), or over frames by LoadOverFrames(),
// whichever comes first. Files are read through the engine on the main thread; a test's
// reader may answer in a later frame. A missing or damaged file is logged with its name and
// the field; Data() is then null and the game keeps its fallback language.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/time/routine.h"

namespace engine {
class World;
}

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

};

// The world's language list and its loading.
class LocalizationDataService {
 public:
  // A file's text as a reader hands it over: `ready` once it has answered; `text` empty when
  // the file can't be read. The engine's reader answers at once; a test's may answer frames later.
  struct PendingText {
    bool ready = false;
    std::optional<std::string> text;
  };
  using Reader = std::function<std::shared_ptr<const PendingText>(const std::string& path)>;

  explicit LocalizationDataService(std::string directory = DefaultDirectory());
  LocalizationDataService(const LocalizationDataService&) = delete;
  LocalizationDataService& operator=(const LocalizationDataService&) = delete;

  // The world's service, made on first use.
  static LocalizationDataService& Of(engine::World& world);
  // ISLAND_CONTENT_DIR/localization.
  static std::string DefaultDirectory();

  // The loaded record; loads it now when none is loaded and no load over frames runs.
  const LocalizationData* Data();
  // Loads the record, asking the reader once a frame until it answers. Ends at once when the
  // record is already there; waits for a load another routine started.
  engine::Routine LoadOverFrames();
  bool IsLoading() const { return loading_; }   // a load over frames is running
  bool IsLoaded() const { return loaded_; }     // the record is available (or known to be missing)
  // Drops the loaded record (content reloads); the next Data() loads again.
  void Unload();
  // How files are read; an empty function brings the engine's reader back.
  void SetReader(Reader reader) { reader_ = std::move(reader); }
  // Where the record file is looked for.
  const std::string& Directory() const { return directory_; }
  void SetDirectory(std::string directory) { directory_ = std::move(directory); }
  std::string FilePath() const;

 private:
  std::shared_ptr<const PendingText> Read(const std::string& path) const;
  void Install(const std::optional<std::string>& text, const std::string& path);

  std::unique_ptr<LocalizationData> data_;  // the loaded record, or null
  bool loading_ = false;
  bool loaded_ = false;                     // a load finished (data_ may still be null)
  std::string directory_;
  Reader reader_;                           // empty: the engine's file reader
};

}  // namespace game
