// save_folder.h - where this run keeps its files beside the save store (the analytics log).
//
//   if (const auto* folder = world.FindService<SaveFolder>(); folder && !folder->path.empty()) ...
//
// Empty (or absent) when the store lives in memory: tests and runs without a save folder write
// no files.
#pragma once

#include <filesystem>

namespace game {

struct SaveFolder {
  std::filesystem::path path;
};

}  // namespace game
