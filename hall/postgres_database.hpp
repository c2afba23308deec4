// The hall's database on a PostgreSQL server, shared by any number of
// servers and verifiers on any machines. One connection, made again when
// it is lost: while the server is away each query fails at once (the hall
// answers 503) and the next one after it is back goes on as before.
#pragma once

#include <memory>
#include <string>

#include "hall/database.hpp"

namespace hall {

// Connects to `url` (postgresql://...). Throws StoreError.
std::unique_ptr<Database> openPostgres(const std::string& url);

}  // namespace hall
