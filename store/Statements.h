#pragma once

#include <QString>
#include <QtGlobal>

// Every SQL statement the program sends. Values from the
// database or the user are bound parameters; only bounds the program computes are written in.
namespace Statements {

// Account, contact and author lists; column 0 of every row.
inline const QString kSelectAccounts = QStringLiteral("select skypename from Accounts");
inline const QString kSelectContacts = QStringLiteral("select DISTINCT skypename from Contacts");
inline const QString kSelectAuthors = QStringLiteral("select DISTINCT author from Messages");

// All columns of the messages written by one account; parameter 1 is the account name.
QString SelectByAuthor();

// A contact's history. Parameter 1 is the contact's account name; with a range, parameters
// 2 and 3 are the low and high bound, both exclusive.
QString DeleteByPartner(bool withRange);
// The chats whose `chatname` begins with "#", the name and "/": the name is matched literally
// (its `_`, `%` and `\` too), ASCII letters regardless of case. Group chats are named so too: with groupsKnown
// (the file's Conversations say which chats are groups, see kCountGroupChatColumns) a group chat the contact
// started is not taken by its name, only one-to-one chats are.
QString DeleteByChatname(bool withRange, bool groupsKnown);
QString DeleteByAuthor(bool withRange);
// The number of messages the three deletions above take together, with the same parameters, and how many of them
// are the contact's own messages in group chats (0 without groupsKnown).
QString CountContactHistory(bool withRange, bool groupsKnown);
// 3 when Messages.convo_id, Conversations.id and Conversations.type all exist: then a message's chat is a group chat
// when its Conversations row has type 2.
inline const QString kCountGroupChatColumns =
    QStringLiteral("select (select count(*) from pragma_table_info('Messages') where name = 'convo_id') + "
                   "(select count(*) from pragma_table_info('Conversations') where name in ('id', 'type'))");

// The message load; columns id, body_xml, author, from_dispname, dialog_partner, timestamp,
// chatname; no order. The ranged one carries its two exclusive bounds in its text.
inline const QString kSelectMessages =
    QStringLiteral("select id,body_xml,author,from_dispname,dialog_partner,timestamp,chatname from Messages");
QString SelectMessagesBetween(qint32 start, qint32 end);

// Deletion of single entries in one transaction; the delete binds the message id as parameter 1.
inline const QString kDeleteById = QStringLiteral("delete from Messages where id=(?);");
inline const QString kCommitTransaction = QStringLiteral("commit transaction;");

// A contact's history is deleted in one transaction that takes the write lock at its start, so a
// busy database is waited for once and a failure leaves the history whole.
inline const QString kBeginImmediate = QStringLiteral("begin immediate transaction;");
inline const QString kRollbackTransaction = QStringLiteral("rollback transaction;");

// Run first on every connection that deletes, so deleted text is overwritten in the file.
inline const QString kSecureDelete = QStringLiteral("PRAGMA secure_delete = ON;");

// Also on every deleting connection: its lock held until it closes, so its journal or WAL can be cleared after the
// commit with no other connection using it; statement journals and sorts in memory, never in temporary files
// whose blocks are freed unwritten; every sync made, which the clearing's order rests on.
inline const QString kKeepLock = QStringLiteral("PRAGMA locking_mode = EXCLUSIVE;");
inline const QString kTempInMemory = QStringLiteral("PRAGMA temp_store = MEMORY;");
inline const QString kSyncFull = QStringLiteral("PRAGMA synchronous = FULL;");
// Reads "wal" for a database in WAL mode, which must stay so; any other mode is the connection's own.
inline const QString kJournalMode = QStringLiteral("PRAGMA journal_mode;");
// The journal kept after the commit, its header zeroed, rather than removed with its blocks unwritten.
inline const QString kPersistJournal = QStringLiteral("PRAGMA journal_mode = PERSIST;");

} // namespace Statements
