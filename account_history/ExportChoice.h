#pragma once

#include "account_history/DatabaseChoice.h"

// Whether the user chose a chat export rather than a database: by the file's name (.tar, .tar.gz, .tgz, .json).
bool IsChatExportFile(const QString& path);

// Reads a chat export the user chose: its owner becomes the one account, the people it names the contacts, and what
// it holds is kept for the messages page. Touches no widget, never throws; gives up, failed, once *stop turns true.
DatabaseChoiceResult ReadExportChoice(const QString& path, const std::atomic<bool>* stop);
