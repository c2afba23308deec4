// The store's layouts, numbered, each made from the one before, the same
// for SQLite and PostgreSQL.
#pragma once

#include <string>

#include "hall/database.hpp"

namespace hall {

// The layout this hall makes and reads.
long long currentLayout();

// Brings the database to the current layout in one transaction, once even
// when several stores open it at the same moment. Throws StoreError, also
// when the database was made by a newer hall (`shown` names it).
void setLayouts(Database& db, const std::string& shown);

}  // namespace hall
