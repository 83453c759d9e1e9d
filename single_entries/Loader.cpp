#include "single_entries/Loader.h"

#include "markup/ConversionThread.h"
#include "markup/QuickReading.h"
#include "store/DatabaseClasses.h"
#include "store/Statements.h"

#include <exception>
#include <new>
#include <numeric>
#include <utility>

namespace {

// A key over text that lives in the current row; no copy is made for a lookup.
QString LookupKey(QStringView name) {
    return QString::fromRawData(name.data(), name.size());
}

// Frees whatever the result holds, down to the memory of its containers.
void Release(LoadResult& result) {
    std::vector<MessageData>().swap(result.records);
    std::vector<int>().swap(result.viewIndex);
    result.contactIndexByName = ContactIndexByName();
    result.contactsByIndex = ContactCache();
}

void MarkFailed(LoadResult& result, const QString& errorText) {
    Release(result);
    result.failed = true;
    result.errorText = errorText;
}

} // namespace

void MarkOutOfMemory(LoadResult& result) {
    // Freed first, so that the text below finds memory.
    Release(result);
    MarkFailed(result, QStringLiteral("Not enough memory to load the messages."));
    result.outOfMemory = true;
}

QStringView ExtractBetween(QStringView text, QStringView startMarker, QStringView endMarker) {
    const qsizetype start = text.indexOf(startMarker);
    if (start < 0)
        return {};
    const qsizetype from = start + startMarker.size();
    const qsizetype end = text.indexOf(endMarker, from);
    if (end < 0)
        return {};
    return text.mid(from, end - from);
}

MessageLoader::MessageLoader(LoadSnapshot snapshotIn) : snapshot(std::move(snapshotIn)) {
    const int count = int(snapshot.contacts.size());
    firstOfAll.reserve(count);
    for (int i = 0; i < count; ++i) {
        const ContactRecord& contact = snapshot.contacts[size_t(i)];
        if (!firstOfAll.contains(contact.name))
            firstOfAll.insert(contact.name, i);
        if (contact.accountIndex == snapshot.accountIndex && !firstOfOwn.contains(contact.name))
            firstOfOwn.insert(contact.name, i);
    }
}

int MessageLoader::ResolveContact(QStringView name, bool ownAccountOnly) {
    const QString key = LookupKey(name);
    const auto cached = result.contactIndexByName.constFind(key);
    if (cached != result.contactIndexByName.cend())
        return cached.value();
    const QHash<QString, int>& first = ownAccountOnly ? firstOfOwn : firstOfAll;
    const auto found = first.constFind(key);
    if (found == first.cend())
        return -1;
    const int position = found.value();
    const ContactRecord& contact = snapshot.contacts[size_t(position)];
    result.contactsByIndex[position] = ContactData{contact.accountIndex, contact.name, contact.displayName};
    result.contactIndexByName.insert(contact.name, position);
    return position;
}

void MessageLoader::LoadMessages(const std::atomic<bool>& stop, const std::function<void(int count)>& progress,
                                 std::atomic<bool>* waiting) {
    try {
        if (snapshot.chatExport)
            LoadFromExport(stop, progress);
        else
            LoadFromDatabase(stop, progress, waiting);
        // The whole list's first order, made here rather than on the interface thread.
        result.viewIndex.resize(result.records.size());
        std::iota(result.viewIndex.begin(), result.viewIndex.end(), 0);
    } catch (const DatabaseError& e) {
        MarkFailed(result, e.MessageFor(snapshot.databasePath));
    } catch (const std::bad_alloc&) {
        // A file too large for the memory left must not end the program.
        MarkOutOfMemory(result);
    } catch (const std::exception& e) {
        MarkFailed(result, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        MarkFailed(result, QStringLiteral("Unknown error"));
    }
}

void MessageLoader::LoadFromDatabase(const std::atomic<bool>& stop, const std::function<void(int count)>& progress,
                                     std::atomic<bool>* waiting) {
    std::vector<MessageData>& records = result.records;
    Database db;
    // A page that goes away must not wait for a lock the chat client holds.
    db.StopWhen(&stop);
    db.ReportWaitingTo(waiting);
    db.Open(snapshot.databasePath);
    const QString sql = snapshot.useRange ? Statements::SelectMessagesBetween(snapshot.startBound, snapshot.endBound)
                                          : QString(Statements::kSelectMessages);
    Query query = db.OpenQuery(sql);
    records.reserve(1024);
    // Markup is converted on another core while the file is read on.
    MarkupConversionThread conversion(
        [&records](int index, QString& text) { TakeInto(records[size_t(index)].body, text); });
    int count = 0;
    while (!query.AtEnd()) {
        if (stop.load(std::memory_order_relaxed))
            break;
        // Listed by the stored text: a message whose markup shows nothing can still be chosen and deleted.
        const QStringView body = query.ColumnView(1);
        if (body.isEmpty() || body.front() == u'\0') {
            query.Advance();
            continue;
        }
        MessageData& record = records.emplace_back();
        const QuickReading reading = ReadQuickly(body, record.body);
        if (reading != QuickReading::Read)
            record.body = body.toString();
        // A text to convert keeps its place in memory: the record shares it until its text is written there.
        if (reading == QuickReading::ForParser)
            conversion.Add(int(records.size() - 1), record.body);
        // Unusable until read as an integer: a column that cannot be read must not leave a deletable id.
        record.hasId = false;
        try {
            if (query.ColumnIsInteger(0)) {
                record.id = query.ColumnInt64(0, 0);
                record.hasId = true;
            }
            const char16_t* author = query.ColumnText(2);
            record.timestamp = query.ColumnInt(5, 0);
            if (author != nullptr && *author != 0) {
                const QStringView authorName(author);
                record.authorContact = ResolveContact(authorName, true);
                if (authorName == snapshot.accountName) {
                    // The owner sent it: the partner is dialog_partner, else a name from the chatname.
                    const char16_t* partner = query.ColumnText(4);
                    QStringView partnerName;
                    if (partner != nullptr && *partner != 0) {
                        partnerName = QStringView(partner);
                    } else if (const char16_t* chat = query.ColumnText(6); chat != nullptr && *chat != 0) {
                        const QStringView chatname(chat);
                        partnerName = ExtractBetween(chatname, u"#", u"/");
                        if (partnerName == authorName)
                            partnerName = ExtractBetween(chatname, u"/$", u";");
                    }
                    if (!partnerName.isEmpty())
                        record.partnerContact = ResolveContact(partnerName, false);
                }
            }
        } catch (const DatabaseError&) {
            // A column that cannot be read leaves its field at the start value; the row stays.
        }
        if (count % kProgressEvery == 0)
            progress(count);
        ++count;
        query.Advance();
    }
    if (!stop.load(std::memory_order_relaxed))
        conversion.Finish();
}
