#pragma once
// The simulated platform's files: this machine's, one step at a time. Each step that changes a
// file is counted and named, so a test can find the steps an operation takes, make the disk
// full at one of them (the step then fails as a full disk fails: part of a copy written, then
// "No space left on device"), or stop there (a hook that may end the process).
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace vyr::sim {

class SimFiles : public platform::FileSystem {
 public:
  Expected<void> createDirectories(const std::filesystem::path& path) override;
  Expected<void> copyDatabase(const std::filesystem::path& from, const std::filesystem::path& to) override;
  Expected<void> copyFile(const std::filesystem::path& from, const std::filesystem::path& to) override;
  Expected<void> writeFile(const std::filesystem::path& path, std::string_view bytes) override;
  Expected<void> setModificationTime(const std::filesystem::path& path, platform::FileTime time) override;
  Expected<void> rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
  Expected<void> remove(const std::filesystem::path& path) override;
  Expected<void> appendLine(const std::filesystem::path& path, std::string_view line) override;
  Expected<void> deleteDatabaseRows(const std::filesystem::path& path, const std::string& table,
                                    const std::string& keyColumn, const std::string& key) override;
  Expected<void> checkpointDatabase(const std::filesystem::path& path) override;

  // The steps taken so far, as "copyFile <to>" and the like, numbered from 1 by their place.
  std::vector<std::string> steps() const;
  void clearSteps();
  // The disk is full when step `step` (counted from the last clearSteps) runs, and stays so.
  void fillDiskAtStep(std::optional<int> step);
  // Called with the step's number and name before each step runs.
  std::function<void(int, const std::string&)> beforeStep;

 private:
  // Counts the step; false when the disk is full for it.
  bool take(const std::string& name);
  mutable std::mutex mutex_;
  std::vector<std::string> steps_;
  std::optional<int> fullAt_;
};

}  // namespace vyr::sim
