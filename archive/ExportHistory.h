#pragma once

#include "archive/ChatExport.h"

#include <QString>
#include <optional>
#include <utility>
#include <vector>

// Which messages of a chat export a deletion takes: one flag per message of the export.

// A contact's history: every message of the one-to-one conversation with name and every message name wrote
// anywhere. With between, only those whose time lies strictly between its bounds (seconds since 1970, UTC); a message
// without a readable time lies in no range.
std::vector<bool> HistoryOf(const ChatExport& contents, const QString& name,
                            const std::optional<std::pair<qint64, qint64>>& between);

// The messages at the given indices. Empty when an index names no message still in the export.
std::vector<bool> MessagesAt(const ChatExport& contents, const std::vector<qint64>& indices);

qint64 CountOf(const std::vector<bool>& flags);
