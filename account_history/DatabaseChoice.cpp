/*
 * Reads a chosen database file into a result the page can show, with every exception turned into
 * an error text. One open database serves three steps in turn: the owner, the contacts, then their
 * display names. The owner search trusts a single named account row and otherwise compares the
 * message authors with the contact list.
 */
#include "account_history/DatabaseChoice.h"

#include "account_history/ContactReading.h"
#include "store/DatabaseClasses.h"
#include "store/Statements.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <exception>
#include <new>

DatabaseChoiceResult ReadDatabaseChoice(const QString& path, const std::atomic<bool>* stop,
                                        std::atomic<bool>* waiting) {
    DatabaseChoiceResult result;
    const QFileInfo info(path);
    result.path = QDir::toNativeSeparators(info.absoluteFilePath());
    try {
        Database db;
        if (stop)
            db.StopWhen(stop);
        if (waiting)
            db.ReportWaitingTo(waiting);
        db.Open(result.path);
        result.owner = FindOwnerName(db);
        if (result.owner.isEmpty())
            result.owner = QStringLiteral("unknownowner");
        // The file becomes the only account, entry 0 of the account list.
        result.contacts = ReadContacts(db, 0);
        // These names come from the same database, so the filter leaves out no record here.
        const QSet<QString> authors = NamesOf(result.contacts);
        FillDisplayNames(db, result.contacts, &authors);
        db.Close();
        return result;
    } catch (const DatabaseError& e) {
        result.errorText = e.MessageFor(result.path);
    } catch (const std::bad_alloc&) {
        result.errorText = QStringLiteral("Not enough memory to read the database.");
    } catch (const std::exception& e) {
        result.errorText = QString::fromLocal8Bit(e.what());
    } catch (...) {
        result.errorText = QStringLiteral("Unknown error");
    }
    // Success returns inside the try, so only the handlers get here. The fault may have come after
    // the owner or contacts were filled, so both are emptied; path and errorText stay.
    result.failed = true;
    result.owner.clear();
    result.contacts = {};
    return result;
}

QString FindOwnerName(Database& db) {
    QString owner;
    int rows = 0;
    Query q = db.OpenQuery(Statements::kSelectAccounts);
    while (!q.AtEnd()) {
        ++rows;
        owner = q.ColumnString(0);
        q.Advance();
    }
    // Two rows, say "anna" and "ben", leave owner at "ben" but do not settle it: the authors are
    // searched first.
    if (rows <= 1 && !owner.isEmpty())
        return owner;

    // The owner is the first author who is not one of the contacts.
    QSet<QString> contacts;
    q = db.OpenQuery(Statements::kSelectContacts);
    while (!q.AtEnd()) {
        contacts.insert(q.ColumnString(0));
        q.Advance();
    }
    q = db.OpenQuery(Statements::kSelectAuthors);
    while (!q.AtEnd()) {
        const QString author = q.ColumnString(0);
        if (!author.isEmpty() && !contacts.contains(author))
            return author;
        q.Advance();
    }
    // With no author outside the contacts, the last account row's name is returned; if empty,
    // ReadDatabaseChoice substitutes its placeholder.
    return owner;
}
