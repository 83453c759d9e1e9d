#pragma once

#include "store/CppSQLite3DB.h"
#include "store/Dates.h"

#include <QString>
#include <optional>

class JobContext;

// Deletes, in the database at `databasePath`, the history exchanged with the contact `name`: all of it, or
// with `range` only the messages stamped strictly between its bounds. The three deletions run in one
// transaction: either all of them take effect or none does. Returns the failure text, empty on success.
// With a context (run as a job) it can be stopped, which rolls everything back and sets *cancelled.
QString DeleteContactHistory(const QString& databasePath, const QString& name, const std::optional<DateRange>& range,
                             int busyTimeoutMs = CppSQLite3DB::kDefaultBusyTimeoutMs, JobContext* context = nullptr,
                             bool* cancelled = nullptr);

// How many messages DeleteContactHistory would delete with the same arguments; -1 with *errorText on failure.
qint64 CountContactHistory(const QString& databasePath, const QString& name, const std::optional<DateRange>& range,
                           QString* errorText, int busyTimeoutMs = CppSQLite3DB::kDefaultBusyTimeoutMs,
                           JobContext* context = nullptr);
