// The hall's database in one SQLite file, in WAL mode, each change synced
// before it is answered. Other processes of the machine (verifiers) may
// open the same file: a writer waits its turn for the file's lock.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "hall/database.hpp"

namespace hall {

// Opens or makes the file. A file that is no SQLite database is set aside
// (renamed with `.bad-` and the time) and a new one begun; `told` says so.
// Throws StoreError.
std::unique_ptr<Database> openSqlite(const std::filesystem::path& file, std::string& told);

}  // namespace hall
