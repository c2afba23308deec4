// Where a play script's outputs go, and nowhere else. Every output is a new
// file (never written over one that exists), made beneath the folder through
// no symbolic link: a script from someone else can neither overwrite the
// player's files nor reach outside the folder by a link it finds there.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace host::sim {

// What one run may write: far more than any real use needs (a shot of every
// frame of a whole game), and never a full disk. Each limit is a clear error.
struct OutputLimits {
  std::uint64_t bytes = 256ull << 20;
  std::uint64_t entries = 10'000;  // files and folders made
};

class OutputFolder {
 public:
  // The folder is made, with its parents, on the first write.
  explicit OutputFolder(std::filesystem::path folder, OutputLimits limits = {});
  ~OutputFolder();
  OutputFolder(const OutputFolder&) = delete;
  OutputFolder& operator=(const OutputFolder&) = delete;

  // Makes a new folder in `parent` for one run's outputs, named after the
  // script: `<stem>-output`, else `<stem>-output-2`, -3 and so on; never one
  // that exists. It is held by its descriptor from the moment it is made, so
  // that a folder put in its place later receives nothing. Throws
  // std::runtime_error when none can be made.
  static std::unique_ptr<OutputFolder> fresh(const std::filesystem::path& parent,
                                             const std::string& stem, OutputLimits limits = {});

  // Writes the new file `name` (a plain relative name: see
  // isPlainRelativeName), making the folders it names inside; false with
  // the reason when it exists already, passes through a link, cannot be
  // written or would pass the limits (then nothing of it is written).
  bool write(std::string_view name, std::string_view bytes, std::string& error);

  const std::filesystem::path& path() const { return folder_; }

 private:
  OutputFolder(std::filesystem::path folder, int descriptor, OutputLimits limits);
  bool open(std::string& error);
  bool take(std::uint64_t bytes, std::uint64_t entries, const std::string& shown,
            std::string& error);

  std::filesystem::path folder_;
  int descriptor_ = -1;
  OutputLimits limits_;
  OutputLimits left_;  // what the run may still write
};

// The folder `name` (a plain relative name, or "" for base itself) inside
// `base`, reached through no symbolic link; none, with the reason, when a
// part of it is missing, a link or not a folder.
std::optional<std::filesystem::path> folderBeneath(const std::filesystem::path& base,
                                                   const std::filesystem::path& name,
                                                   std::string& error);

}  // namespace host::sim
