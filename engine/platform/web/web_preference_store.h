// web_preference_store.h - the browser's save store: the page's IndexedDB (local storage
// where a browser has none).
//
//   auto store = engine::OpenWebPreferenceStore("island/prefs");   // never null
//
// The whole table is one storage item under `storageKey`, written whole in one transaction at
// the end of every frame that changed something, so a closed tab loses at most the last frame
// and a reload never sees half of one. The page reads the items before main() runs
// (web_storage.js, linked as --pre-js), so the store is whole before the first scene. See the
// .cpp for the format and the move from local storage.
//
// - A damaged item is logged, copied aside under "<storageKey>.damaged" and a fresh table
//   starts; nothing is deleted.
// - Storage that refuses writes (full, or switched off by the player's privacy settings)
//   is one log line: the game plays on from memory, retries about once a second, and
//   IsSaving() is false until a write lands.
#pragma once

#include <memory>
#include <string>

#include "engine/prefs/preference_store.h"

namespace engine {

std::unique_ptr<PreferenceStore> OpenWebPreferenceStore(const std::string& storageKey);

}  // namespace engine
