// The schema version the database records: a new file gets the current schema, an older one is
// upgraded in one transaction (a copy of it kept beside it first), a newer one is refused and
// left as it is.
#pragma once

#include <string>

#include "Database.h"

namespace kazserver {

// The version this server reads and writes. Version 1 is the schema of the first release; each
// later version is one step in Schema.cpp, and schema.sql is always the latest whole.
inline constexpr int kSchemaVersion = 2;

// A database written by a newer server. Nothing was changed in it.
class SchemaTooNew : public DatabaseError {
  public:
    using DatabaseError::DatabaseError;
};

// The version the file records, read without writing to it: 0 for a missing or empty file.
// Throws DatabaseError for a file that holds tables but is no kaz-server database.
int StoredSchemaVersion(const std::string& path);

// Brings the file to kSchemaVersion before any connection uses it: a new file gets the schema;
// an older one is first copied to a backup beside it (its name in `backupPath`, left empty when
// none was needed), then upgraded in one transaction; a newer one throws SchemaTooNew.
void PrepareSchema(const std::string& path, std::string* backupPath = nullptr);

}  // namespace kazserver
