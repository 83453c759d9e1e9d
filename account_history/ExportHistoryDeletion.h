#pragma once

#include "account_history/HistoryDeletion.h"
#include "account_history/HistoryDeletionFlow.h"

class JobContext;

// A contact's history in a chat export, counted and removed as HistoryDeletion does it in a database: the export
// is written anew without it (CleanChatExport). Both run anywhere.
// With files, also the media that would go with the history: "38 files (212 MB)", empty when none.
qint64 CountExportHistory(const HistoryChoice& choice, QString* files = nullptr);
// With counted >= 0 (the count the user was asked about), a history that counts otherwise now is left whole.
HistoryDeletion DeleteExportHistory(const HistoryChoice& choice, qint64 counted, JobContext* context = nullptr);
