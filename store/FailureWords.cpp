/*
 * Turns a database failure into a sentence for the user: the result code picks a fixed sentence,
 * and failing that the database's own text is searched for a missing table or column, or quoted as
 * it came.
 */
#include "store/FailureWords.h"

#include "store/DatabaseError.h"

#include <sqlite3.h>

namespace FailureWords {

QString Reason(int code, const QString& databaseText) {
    // The low byte of an extended code is its primary code, so 266 (10 + 256) is told as
    // SQLITE_IOERR. The wrapper's 1000 leaves 232, which matches no case and goes on to the text.
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("The database is in use by another program; close the chat client and try again.");
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("The database file cannot be written.");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("The database file is damaged or is not a message database.");
    case SQLITE_FULL:
        return QStringLiteral("The disk is full.");
    case SQLITE_CANTOPEN:
        return QStringLiteral("The database file cannot be opened.");
    case SQLITE_IOERR:
        return QStringLiteral("The database file could not be read or written.");
    case SQLITE_NOMEM:
        return QStringLiteral("There is not enough memory.");
    case SQLITE_INTERRUPT:
        return QStringLiteral("The deletion was stopped.");
    default:
        break;
    }
    // A table or column missing: the file is not laid out as the client writes it.
    if (databaseText.contains(QLatin1String("no such column")) || databaseText.contains(QLatin1String("no such table")))
        return QStringLiteral("The database does not have the layout of the chat client's message database (%1).")
            .arg(databaseText);
    return QStringLiteral("The database reported: %1").arg(databaseText);
}

// The formatted message is passed on, so a quoted reason also carries the code's name and number.
QString Reason(const DatabaseError& error) {
    return Reason(error.Code(), error.MessageString());
}

QString NothingDeleted(const QString& reason) {
    return QStringLiteral("Nothing was deleted.\n") + reason;
}

} // namespace FailureWords
