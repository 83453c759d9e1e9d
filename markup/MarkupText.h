#pragma once

#include <QString>

// The text of a message as the chat client shows it, from the markup it stores: entities decoded, tags dropped
// with their text kept, edit marks dropped, files and calls as short notes ("[File: a.pdf]", "[Call, 1:24]").
// Text that is not well-formed markup is returned as it stands. Text without '<' and '&' is returned itself.
// Safe on any thread.
QString MarkupToText(const QString& markup);
