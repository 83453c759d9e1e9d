#include "account_history/ContactReading.h"

#include "store/DatabaseClasses.h"
#include "store/Statements.h"

#include <QHash>
#include <sqlite3.h>

namespace {

// Each author's first rows are looked at for a display name, in the order the database returns them.
constexpr int kRowsPerAuthor = 12;

// Every author's rows in the order a lookup by author returns them (a full scan goes in rowid order).
const QString kAuthorsAndDisplayNames = QStringLiteral("select author, from_dispname from Messages order by rowid");
// A table declared WITHOUT ROWID has no rowid to order by; its scan goes in primary-key order, as a lookup by
// author does there.
const QString kAuthorsAndDisplayNamesWithoutRowid = QStringLiteral("select author, from_dispname from Messages");

Query OpenDisplayNameScan(Database& db) {
    try {
        return db.OpenQuery(kAuthorsAndDisplayNames);
    } catch (const DatabaseError& e) {
        // A missing rowid fails the preparation (SQLITE_ERROR); any other fault of that kind fails again below.
        if (e.Code() != SQLITE_ERROR)
            throw;
    }
    return db.OpenQuery(kAuthorsAndDisplayNamesWithoutRowid);
}

} // namespace

std::vector<ContactRecord> ReadContacts(Database& db, int accountIndex) {
    std::vector<ContactRecord> found;
    Query q = db.OpenQuery(Statements::kSelectAuthors);
    while (!q.AtEnd()) {
        const QString author = q.ColumnString(0);
        if (!author.isEmpty()) {
            ContactRecord record;
            record.name = author;
            record.accountIndex = accountIndex;
            found.push_back(record);
        }
        q.Advance();
    }
    return found;
}

QSet<QString> NamesOf(const std::vector<ContactRecord>& records) {
    QSet<QString> names;
    for (const ContactRecord& record : records)
        names.insert(record.name);
    return names;
}

// One pass over the database instead of one query per record.
void FillDisplayNames(Database& db, std::vector<ContactRecord>& records, const QSet<QString>* authorsOfDb) {
    struct Lookup {
        int rowsSeen = 0;
        bool done = false;
        QString displayName;
    };
    QHash<QString, Lookup> lookups;
    // A name that is no author of this database finds no row; the scan ends once every other name is settled.
    for (const ContactRecord& record : records) {
        if (!authorsOfDb || authorsOfDb->contains(record.name))
            lookups.insert(record.name, Lookup{});
    }
    qsizetype pending = lookups.size();

    Query q = OpenDisplayNameScan(db);
    while (pending > 0 && !q.AtEnd()) {
        const auto it = lookups.find(q.ColumnString(0));
        if (it != lookups.end() && !it->done) {
            const QString displayName = q.ColumnString(1);
            if (!displayName.isEmpty() && displayName != it.key()) {
                it->displayName = displayName;
                it->done = true;
            } else if (++it->rowsSeen >= kRowsPerAuthor) {
                it->done = true;
            }
            if (it->done)
                --pending;
        }
        q.Advance();
    }

    for (ContactRecord& record : records) {
        const auto it = lookups.constFind(record.name);
        if (it != lookups.constEnd() && !it->displayName.isEmpty())
            record.displayName = it->displayName;
    }
}
