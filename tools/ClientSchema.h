#pragma once

#include "tools/SampleSqlite.h"

#include <cstdint>
#include <string>

// The chat client's own table layout, as far as the sample data and the test fixtures fill it.
namespace sample {

// The key of Messages: the client's id INTEGER PRIMARY KEY, the same key in a table WITHOUT ROWID (an id must then
// be given), or none at all, so that ids may be NULL, text or repeated.
enum class MessagesKey { Id, IdWithoutRowid, None };

// Messages, Contacts, Accounts, Conversations, Participants (if missing)
void CreateClientTables(Db& db, MessagesKey key = MessagesKey::Id);
void CreateClientIndexes(Db& db); // the client's indexes on Messages (if missing)

// A text column value that may be SQL NULL.
struct SqlText {
    std::string value;
    bool null = true;

    SqlText() = default;
    SqlText(std::string text) : value(std::move(text)), null(false) {}
    SqlText(const char* text) : value(text), null(false) {}
    void Set(std::string text) {
        value = std::move(text);
        null = false;
    }
    void SetNull() {
        value.clear();
        null = true;
    }
};

// One Messages row. Columns not named here are left NULL.
struct MessageRow {
    int64_t id = 0; // 0: the next rowid (NULL in a table without a key on id)
    SqlText idText; // written as the id instead of `id` when not null
    int64_t convoId = 0;
    SqlText chatname;
    SqlText author;
    SqlText fromDispname;
    SqlText dialogPartner;
    SqlText body;
    int64_t timestamp = 0;
    bool timestampNull = false;
    int type = 61;
    int chatmsgType = 3;
    int chatmsgStatus = 0;
    int sendingStatus = 2;
    int consumptionStatus = 0;
    bool authorWasLive = false;
    SqlText editedBy;
    int64_t editedTimestamp = 0;
    int64_t paramKey = 0;
    int64_t paramValue = 0;
    SqlText identities;
    int leavereason = 0;
    int participantCount = 0;
    SqlText callGuid;
    uint8_t guid[32] = {};
    bool hasGuid = false;
    int64_t crc = 0;
    int64_t remoteId = 0;
    int64_t pkId = 0;
};

class MessageInserter {
public:
    explicit MessageInserter(Db& db);
    void Insert(const MessageRow& row);

private:
    Stmt stmt;
};

} // namespace sample
