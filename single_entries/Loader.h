#pragma once

#include "account_history/Records.h"
#include "single_entries/MessageData.h"

#include <QHash>
#include <QString>
#include <QStringView>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

struct ChatExport;

// What a load needs, copied on the interface thread at the hand-over: the loader reads nothing else.
struct LoadSnapshot {
    QString databasePath;
    std::shared_ptr<const ChatExport> chatExport; // when set, the messages are read from it, not from a database
    QString accountName;
    int accountIndex = -1;
    bool useRange = false;
    qint32 startBound = 0; // both strict
    qint32 endBound = 0;
    std::vector<ContactRecord> contacts; // the account page's contactRecords
    // The last load's records: the loader frees them before it reads (unless a job still holds them), so the window
    // is not held up by a million texts going away and the new load reuses their memory.
    std::shared_ptr<const std::vector<MessageData>> previousRecords;
    // The chat export shown before, freed there too: a million texts again.
    std::shared_ptr<const ChatExport> previousExport;
};

// What a load produces; handed to the page with the completion message.
struct LoadResult {
    std::vector<MessageData> records;
    std::vector<int> viewIndex; // 0, 1, 2, …: the first order of the whole list
    ContactIndexByName contactIndexByName;
    ContactCache contactsByIndex;
    bool failed = false;      // the database could not be read (completely); nothing read is kept
    bool outOfMemory = false; // failed because memory ran out
    QString errorText;
};

// Makes result a failed load that ran out of memory, freeing what it held.
void MarkOutOfMemory(LoadResult& result);

// The text between the first startMarker and the next endMarker after it; empty when either is missing.
QStringView ExtractBetween(QStringView text, QStringView startMarker, QStringView endMarker);

// Reads the messages of one account into a LoadResult. Runs on the loader thread; touches no widget.
class MessageLoader {
public:
    static constexpr int kProgressEvery = 148;

    explicit MessageLoader(LoadSnapshot snapshot);

    // progress(count) is called with 0, 148, 296, … as records are stored. Stops early when stop turns true.
    // Never throws: any failure, running out of memory or an exception from progress included, ends in a failed
    // result without records.
    // *waiting (when given) is true while the load waits for a file another program holds.
    void LoadMessages(const std::atomic<bool>& stop, const std::function<void(int count)>& progress,
                      std::atomic<bool>* waiting = nullptr);

    // Position in the snapshot's contacts of the record named name, cached in the result; -1 for none.
    // ownAccountOnly limits an uncached lookup to the shown account's own contacts.
    int ResolveContact(QStringView name, bool ownAccountOnly);

    LoadResult result;

private:
    void LoadFromDatabase(const std::atomic<bool>& stop, const std::function<void(int count)>& progress,
                          std::atomic<bool>* waiting);
    void LoadFromExport(const std::atomic<bool>& stop, const std::function<void(int count)>& progress);
    // The partner of a message the owner sent: dialog_partner, else from the chatname.
    int ResolvePartner(const char16_t* dialogPartner, const char16_t* chatname, QStringView author);

    LoadSnapshot snapshot;
    // First position of each name among all contacts and among the own account's: the same answer as a walk
    // from position 0, without walking for every message.
    QHash<QString, int> firstOfAll;
    QHash<QString, int> firstOfOwn;
};
