// preference_document.h - the whole preference table as one JSON text, and back.
//
//   const std::string text = engine::WritePreferenceDocument(table);
//   engine::PreferenceTable loaded;
//   std::string reason;
//   if (!engine::ReadPreferenceDocument(text, loaded, reason)) ...   // damaged: reason says why
//
// For stores that keep the save as one item (the browser's local storage): writing the item
// whole replaces one frame with the next in one step. The text:
//   {"format": 1, "values": [[key, type, value], ...]}
//     type 1 = int     value: the number
//     type 2 = float   value: the float's 32 bits as an unsigned number (NaN and -0 survive)
//     type 3 = string  value: the text (valid UTF-8)
//     type 4 = string  value: its bytes in hex (strings that are not UTF-8: any byte goes)
//   A key that is not UTF-8 is written in hex with the type plus 10.
// "format" only ever gets new numbers; a text of a format this build does not know reads as
// damaged, so a store can keep it aside untouched instead of overwriting it.
#pragma once

#include <string>

#include "engine/prefs/preference_table.h"

namespace engine {

std::string WritePreferenceDocument(const PreferenceTable& table);

// Fills `table` (emptied first) from `text`. False, with the reason and an empty table, when
// the text is not a document this build can read.
bool ReadPreferenceDocument(const std::string& text, PreferenceTable& table, std::string& reason);

}  // namespace engine
