#pragma once

#include "store/CppSQLite3DB.h"
#include "store/Dates.h"

#include <QString>
#include <optional>

// Deletes, in the database at `databasePath`, the history exchanged with the contact `name`: all of it, or
// with `range` only the messages stamped strictly between its bounds. The three deletions run in one
// transaction: either all of them take effect or none does. Returns the failure text, empty on success.
QString DeleteContactHistory(const QString& databasePath, const QString& name, const std::optional<DateRange>& range,
                             int busyTimeoutMs = CppSQLite3DB::kDefaultBusyTimeoutMs);
