/*
 * Creates the tables and indexes of a client database and inserts rows into Messages.
 * CreateClientTables has to come first, as the indexes and the insert statement both name
 * Messages; the indexes can be added before or after the rows. MessageInserter keeps one statement
 * and binds all its parameters anew for each row. The column list, the insert statement and the
 * parameter numbers in Insert depend on each other and must be changed together.
 */
#include "tools/ClientSchema.h"

namespace sample {

namespace {

// Every column of Messages after id.
const char* const kMessageColumns = R"sql(is_permanent INTEGER, convo_id INTEGER,
  chatname TEXT, author TEXT, from_dispname TEXT, author_was_live INTEGER, guid BLOB, dialog_partner TEXT,
  timestamp INTEGER, type INTEGER, sending_status INTEGER, consumption_status INTEGER, edited_by TEXT,
  edited_timestamp INTEGER, param_key INTEGER, param_value INTEGER, body_xml TEXT, identities TEXT, reason TEXT,
  leavereason INTEGER, participant_count INTEGER, error_code INTEGER, chatmsg_type INTEGER, chatmsg_status INTEGER,
  body_is_rawxml INTEGER, oldoptions INTEGER, newoptions INTEGER, newrole INTEGER, pk_id INTEGER, crc INTEGER,
  remote_id INTEGER, call_guid TEXT, extprop_contact_review_date TEXT, extprop_contact_received_stamp INTEGER,
  extprop_contact_reviewed INTEGER)sql";

// IF NOT EXISTS lets this run on a file that already has the tables, which then stay as they are.
// The indexes on Participants and Conversations are made here, together with their tables; only
// those on Messages wait for CreateClientIndexes.
const char* const kTables = R"sql(
CREATE TABLE IF NOT EXISTS Contacts (id INTEGER NOT NULL PRIMARY KEY, is_permanent INTEGER, type INTEGER,
  skypename TEXT, pstnnumber TEXT, aliases TEXT, fullname TEXT, birthday INTEGER, gender INTEGER, languages TEXT,
  country TEXT, province TEXT, city TEXT, phone_home TEXT, phone_office TEXT, phone_mobile TEXT, emails TEXT,
  homepage TEXT, about TEXT, profile_timestamp INTEGER, displayname TEXT, given_displayname TEXT,
  buddystatus INTEGER, isauthorized INTEGER, isblocked INTEGER, availability INTEGER, mood_text TEXT,
  timezone INTEGER, lastonline_timestamp INTEGER, lastused_timestamp INTEGER, avatar_image BLOB);
CREATE TABLE IF NOT EXISTS Accounts (id INTEGER NOT NULL PRIMARY KEY, is_permanent INTEGER, status INTEGER,
  pwdchangestatus INTEGER, logoutreason INTEGER, commitstatus INTEGER, suggested_skypename TEXT,
  skypeout_balance_currency TEXT, skypeout_balance INTEGER, skypeout_precision INTEGER, skypein_numbers TEXT,
  subscriptions TEXT, chat_policy INTEGER, skype_call_policy INTEGER, registration_timestamp INTEGER,
  skypename TEXT, fullname TEXT, birthday INTEGER, gender INTEGER, languages TEXT, country TEXT, province TEXT,
  city TEXT, phone_home TEXT, phone_office TEXT, phone_mobile TEXT, emails TEXT, homepage TEXT, about TEXT,
  profile_timestamp INTEGER, mood_text TEXT, timezone INTEGER, availability INTEGER, avatar_image BLOB);
CREATE TABLE IF NOT EXISTS Conversations (id INTEGER NOT NULL PRIMARY KEY, is_permanent INTEGER, identity TEXT,
  type INTEGER, live_host TEXT, live_start_timestamp INTEGER, live_is_muted INTEGER, alert_string TEXT,
  is_bookmarked INTEGER, given_displayname TEXT, displayname TEXT, local_livestatus INTEGER,
  inbox_timestamp INTEGER, inbox_message_id INTEGER, unconsumed_normal_messages INTEGER,
  last_activity_timestamp INTEGER, creator TEXT, creation_timestamp INTEGER, my_status INTEGER,
  opt_joining_enabled INTEGER, meta_name TEXT, meta_topic TEXT, meta_picture BLOB, guid TEXT,
  dialog_partner TEXT, chat_dbid INTEGER);
CREATE TABLE IF NOT EXISTS Participants (id INTEGER NOT NULL PRIMARY KEY, is_permanent INTEGER,
  convo_id INTEGER, identity TEXT, rank INTEGER, requested_rank INTEGER, text_status INTEGER,
  voice_status INTEGER, video_status INTEGER, live_identity TEXT, live_start_timestamp INTEGER, adder TEXT,
  last_leavereason INTEGER);
CREATE INDEX IF NOT EXISTS IX_Participants_convo_id ON Participants (convo_id);
CREATE INDEX IF NOT EXISTS IX_Conversations_identity ON Conversations (identity);
)sql";

// The client indexes Messages like this; there is no index on author or dialog_partner.
const char* const kMessageIndexes = R"sql(
CREATE INDEX IF NOT EXISTS IX_Messages_call_guid ON Messages (call_guid);
CREATE INDEX IF NOT EXISTS IX_Messages_chatname ON Messages (chatname, timestamp, consumption_status, sending_status);
CREATE INDEX IF NOT EXISTS IX_Messages_convo_id ON Messages (convo_id, timestamp, consumption_status, sending_status);
CREATE INDEX IF NOT EXISTS IX_Messages_remote_id ON Messages (remote_id);
CREATE INDEX IF NOT EXISTS IX_Messages_timestamp ON Messages (timestamp, chatname);
CREATE INDEX IF NOT EXISTS IX_Messages_timestamp_convo_id ON Messages (timestamp, convo_id, type);
)sql";

// 28 columns but 26 parameters: is_permanent is fixed at 1 and body_is_rawxml at 0. The parameter
// numbers therefore fall behind the column positions, by one from convo_id (third column, ?2) and
// by two from pk_id (25th column, ?23). Columns left out of the list, such as reason and
// error_code, become NULL.
const char* const kInsertMessage =
    "INSERT INTO Messages (id, is_permanent, convo_id, chatname, author, from_dispname, author_was_live, guid, "
    "dialog_partner, timestamp, type, sending_status, consumption_status, edited_by, edited_timestamp, param_key, "
    "param_value, body_xml, identities, leavereason, participant_count, chatmsg_type, chatmsg_status, "
    "body_is_rawxml, pk_id, crc, remote_id, call_guid) "
    "VALUES (?1, 1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, "
    "?22, 0, ?23, ?24, ?25, ?26)";

// Treats 0 as "no value" and stores NULL for it, so it suits only columns where a stored 0 is not
// needed.
void BindOptionalInt(Stmt& stmt, int index, int64_t value) {
    if (value)
        stmt.BindInt(index, value);
    else
        stmt.BindNull(index);
}

} // namespace

// The key decides which ids Messages can hold and how rows get their numbers; the other columns
// are the same in all three forms. A Messages table already in the file keeps the key it was made
// with, whatever is passed here.
void CreateClientTables(Db& db, MessagesKey key) {
    std::string messages = "CREATE TABLE IF NOT EXISTS Messages (";
    switch (key) {
    // With this declaration id is another name for the rowid, so SQLite assigns a number when NULL
    // is inserted.
    case MessagesKey::Id:
        messages += std::string("id INTEGER NOT NULL PRIMARY KEY, ") + kMessageColumns + ")";
        break;
    // Without a rowid there is no automatic number, and NOT NULL refuses a row that comes without
    // an id.
    case MessagesKey::IdWithoutRowid:
        messages += std::string("id INTEGER NOT NULL PRIMARY KEY, ") + kMessageColumns + ") WITHOUT ROWID";
        break;
    // A plain column without a key or NOT NULL: ids may be missing, repeated or text, and the
    // hidden rowid still numbers the rows.
    case MessagesKey::None:
        messages += std::string("id INTEGER, ") + kMessageColumns + ")";
        break;
    }
    db.Exec(messages);
    db.Exec(kTables);
}

// Fails if Messages does not exist yet, as IF NOT EXISTS concerns the index and not its table.
void CreateClientIndexes(Db& db) {
    db.Exec(kMessageIndexes);
}

// The statement serves every later Insert. Messages must exist before SQLite can prepare it.
MessageInserter::MessageInserter(Db& db) : stmt(db, kInsertMessage) {}

// Every branch binds its parameter, to NULL if need be, so no value from the previous row can slip
// into this one.
void MessageInserter::Insert(const MessageRow& row) {
    // A text id wins over a number, and with neither the id is NULL. Text such as "x7" needs the
    // table without a key, because an INTEGER PRIMARY KEY takes only integers.
    if (!row.idText.null)
        stmt.BindTextOrNull(1, row.idText.value, false);
    else if (row.id)
        stmt.BindInt(1, row.id);
    else
        stmt.BindNull(1);
    BindOptionalInt(stmt, 2, row.convoId);
    stmt.BindTextOrNull(3, row.chatname.value, row.chatname.null);
    stmt.BindTextOrNull(4, row.author.value, row.author.null);
    stmt.BindTextOrNull(5, row.fromDispname.value, row.fromDispname.null);
    // False is stored as NULL and not as 0.
    BindOptionalInt(stmt, 6, row.authorWasLive ? 1 : 0);
    if (row.hasGuid)
        stmt.BindBlob(7, row.guid, sizeof row.guid);
    else
        stmt.BindNull(7);
    stmt.BindTextOrNull(8, row.dialogPartner.value, row.dialogPartner.null);
    // The timestamp has a flag of its own for NULL because 0 and negative numbers are values a row
    // may really hold.
    if (row.timestampNull)
        stmt.BindNull(9);
    else
        stmt.BindInt(9, row.timestamp);
    // Type and the two status columns after it are stored even when they are 0, unlike those that
    // go through BindOptionalInt.
    stmt.BindInt(10, row.type);
    stmt.BindInt(11, row.sendingStatus);
    stmt.BindInt(12, row.consumptionStatus);
    stmt.BindTextOrNull(13, row.editedBy.value, row.editedBy.null);
    BindOptionalInt(stmt, 14, row.editedTimestamp);
    BindOptionalInt(stmt, 15, row.paramKey);
    BindOptionalInt(stmt, 16, row.paramValue);
    // An empty body and a missing one are different values: the null flag decides, not the length
    // of the text.
    stmt.BindTextOrNull(17, row.body.value, row.body.null);
    stmt.BindTextOrNull(18, row.identities.value, row.identities.null);
    BindOptionalInt(stmt, 19, row.leavereason);
    BindOptionalInt(stmt, 20, row.participantCount);
    // Here too a 0 is written as 0, for both chatmsg columns.
    stmt.BindInt(21, row.chatmsgType);
    stmt.BindInt(22, row.chatmsgStatus);
    BindOptionalInt(stmt, 23, row.pkId);
    BindOptionalInt(stmt, 24, row.crc);
    BindOptionalInt(stmt, 25, row.remoteId);
    stmt.BindTextOrNull(26, row.callGuid.value, row.callGuid.null);
    stmt.Run();
}

} // namespace sample
