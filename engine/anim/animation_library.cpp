/*
 * Reads JSON text into clips and controllers held in two maps keyed by name. Loading a folder, a
 * file or a text ends in LoadDocuments, which takes a list of parsed documents and walks it twice,
 * clips first. Problems are logged where they turn up and lower the returned bool, while loading
 * goes on with the next entry. Clips and controllers are shared as const pointers, so a holder
 * keeps its clip or controller alive by itself.
 */
#include "engine/anim/animation_library.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/log/log.h"
#include "engine/object/world.h"

namespace engine {
namespace {

using json = nlohmann::json;

// JSON exceptions end here and become a null pointer. LoadDocuments counts a null document as a
// failure, so callers can pass the result on unchecked.
std::shared_ptr<json> ParseText(std::string_view text, const std::string& fileName) {
  try {
    return std::make_shared<json>(json::parse(text.begin(), text.end()));
  } catch (const json::exception& error) {  // parse errors, and numbers out of range
    Log::Error(fmt::format("{}: not valid JSON ({})", fileName, error.what()));
    return nullptr;
  }
}

bool LogAll(const std::vector<std::string>& errors) {
  for (const std::string& line : errors) Log::Error(line);
  return errors.empty();
}

}  // namespace

// The service is registered before the folder is read, so a later call finds it even if some files
// failed. LoadFolder's result is dropped because each problem has already been logged.
AnimationLibrary& AnimationLibrary::Of(World& world) {
  if (AnimationLibrary* library = world.FindService<AnimationLibrary>()) return *library;
  AnimationLibrary* library = world.SetService(std::make_unique<AnimationLibrary>());
  library->LoadFolder(DefaultFolder());
  return *library;
}

std::string AnimationLibrary::DefaultFolder() { return std::string(ISLAND_CONTENT_DIR) + "/animations"; }

bool AnimationLibrary::LoadFolder(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code error;
  // With an error_code these calls report failure through `error` instead of throwing.
  if (!fs::is_directory(folder, error)) return true;
  std::vector<fs::path> paths;
  // If the folder can't be opened the iterator equals the end iterator, so the loop is skipped and
  // the check below reports it. The extension must match exactly: "UI.JSON" is passed over.
  for (const auto& entry : fs::directory_iterator(folder, error))
    if (entry.is_regular_file() && entry.path().extension() == ".json") paths.push_back(entry.path());
  if (error) {
    Log::Error(fmt::format("{}: can't list the folder ({})", folder, error.message()));
    return false;
  }
  // Directory order is unspecified. Sorting settles which file wins a duplicate name: if a.json
  // and b.json both define "Pop", the one in a.json stays.
  std::sort(paths.begin(), paths.end());
  // A folder "content/animations" gives "animations", so messages say "animations/ui.json". A path
  // ending in a slash has an empty last part, and then the bare file name is used.
  const std::string prefix = fs::path(folder).filename().string();
  std::vector<Document> documents;
  bool ok = true;
  for (const fs::path& path : paths) {
    const std::string fileName = prefix.empty() ? path.filename().string() : prefix + "/" + path.filename().string();
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // True when the file could not be opened. An empty file gets past this check and is reported
    // by ParseText as invalid JSON.
    if (!in) {
      Log::Error(fmt::format("{}: can't be read", fileName));
      ok = false;
      continue;
    }
    documents.push_back({fileName, ParseText(text.str(), fileName)});
  }
  // LoadDocuments stands first so that an unreadable file, which made `ok` false, doesn't keep the
  // others from loading.
  return LoadDocuments(documents) && ok;
}

bool AnimationLibrary::LoadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Log::Error(fmt::format("{}: can't be opened", path));
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  return LoadDocuments({{path, ParseText(text.str(), path)}});
}

bool AnimationLibrary::LoadText(std::string_view text, const std::string& fileName) {
  return LoadDocuments({{fileName, ParseText(text, fileName)}});
}

bool AnimationLibrary::LoadDocuments(const std::vector<Document>& documents) {
  bool ok = true;
  // Clips of every file first, so controllers may use clips of other files.
  for (const Document& document : documents) {
    if (!document.data) {
      ok = false;
      continue;
    }
    const json& data = *document.data;
    if (!data.is_object()) {
      Log::Error(fmt::format("{}: expected an object with \"clips\" and \"controllers\"", document.fileName));
      ok = false;
      continue;
    }
    const auto clips = data.find("clips");
    // Either list may be missing without that being an error.
    if (clips == data.end()) continue;
    if (!clips->is_array()) {
      Log::Error(fmt::format("{}: field \"clips\": expected a list", document.fileName));
      ok = false;
      continue;
    }
    for (const json& entry : *clips) {
      std::vector<std::string> errors;
      auto clip = ParseAnimationClip(entry, document.fileName, errors);
      // LogAll must be the left operand: after an earlier failure `ok && LogAll(errors)` would
      // skip the logging.
      ok = LogAll(errors) && ok;
      if (clip && !AddClip(std::move(clip))) ok = false;
    }
  }
  for (const Document& document : documents) {
    // The first pass has already counted these documents as failures.
    if (!document.data || !document.data->is_object()) continue;
    const auto controllers = document.data->find("controllers");
    if (controllers == document.data->end()) continue;
    if (!controllers->is_array()) {
      Log::Error(fmt::format("{}: field \"controllers\": expected a list", document.fileName));
      ok = false;
      continue;
    }
    for (const json& entry : *controllers) {
      std::vector<std::string> errors;
      auto controller = ParseAnimatorController(entry, document.fileName, errors);
      // Parsing and clip lookup share one error list. The lookup sees clips loaded by earlier
      // calls too, not only those of these documents.
      if (controller)
        ResolveControllerClips(*controller, [this](std::string_view name) { return FindClip(name); },
                               document.fileName, errors);
      ok = LogAll(errors) && ok;
      if (controller && !AddController(std::move(controller))) ok = false;
    }
  }
  return ok;
}

bool AnimationLibrary::AddClip(std::shared_ptr<const AnimationClip> clip) {
  if (!clip) return false;
  if (clips_.count(clip->name)) {
    Log::Error(fmt::format("Animation clip \"{}\" is defined twice; the first one stays", clip->name));
    return false;
  }
  // The key is copied from the clip's name, so key and name agree as long as nobody renames a
  // stored clip; the const pointer guards against that.
  clips_.emplace(clip->name, std::move(clip));
  return true;
}

bool AnimationLibrary::AddController(std::shared_ptr<const AnimatorController> controller) {
  if (!controller) return false;
  if (controllers_.count(controller->name)) {
    Log::Error(fmt::format("Animator controller \"{}\" is defined twice; the first one stays", controller->name));
    return false;
  }
  controllers_.emplace(controller->name, std::move(controller));
  return true;
}

std::shared_ptr<const AnimationClip> AnimationLibrary::FindClip(std::string_view name) const {
  // The map is keyed by std::string and has no transparent hash, so each lookup builds a temporary
  // string.
  const auto it = clips_.find(std::string(name));
  return it == clips_.end() ? nullptr : it->second;
}

std::shared_ptr<const AnimatorController> AnimationLibrary::FindController(std::string_view name) const {
  const auto it = controllers_.find(std::string(name));
  return it == controllers_.end() ? nullptr : it->second;
}

}  // namespace engine
