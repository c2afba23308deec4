// Where a play script's outputs go, and nowhere else. Every output is a new
// file (never written over one that exists), made beneath the folder through
// no symbolic link: a script from someone else can neither overwrite the
// player's files nor reach outside the folder by a link it finds there.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace host::sim {

class OutputFolder {
 public:
  // The folder is made, with its parents, on the first write.
  explicit OutputFolder(std::filesystem::path folder);
  ~OutputFolder();
  OutputFolder(const OutputFolder&) = delete;
  OutputFolder& operator=(const OutputFolder&) = delete;

  // Writes the new file `name` (a plain relative name: see
  // isPlainRelativeName), making the folders it names inside; false with
  // the reason when it exists already, passes through a link or cannot be
  // written.
  bool write(std::string_view name, std::string_view bytes, std::string& error);

  const std::filesystem::path& path() const { return folder_; }

 private:
  std::filesystem::path folder_;
  int descriptor_ = -1;
};

// Makes a new folder in `parent` for one run's outputs, named after the
// script: `<stem>-output`, else `<stem>-output-2`, -3 and so on; never one
// that exists. Throws std::runtime_error when none can be made.
std::filesystem::path freshOutputFolder(const std::filesystem::path& parent,
                                        const std::string& stem);

// The folder `name` (a plain relative name, or "" for base itself) inside
// `base`, reached through no symbolic link; none, with the reason, when a
// part of it is missing, a link or not a folder.
std::optional<std::filesystem::path> folderBeneath(const std::filesystem::path& base,
                                                   const std::filesystem::path& name,
                                                   std::string& error);

}  // namespace host::sim
