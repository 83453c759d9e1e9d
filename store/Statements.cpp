#include "store/Statements.h"

namespace Statements {

namespace {

const QString kRangeCondition = QStringLiteral(" and timestamp > ?2 and timestamp < ?3");

QString WithRange(const QString& sql, bool withRange) {
    return withRange ? sql + kRangeCondition : sql;
}

// A message whose conversation the file marks as a group chat.
const QString kInGroupChat =
    QStringLiteral("exists (select 1 from Conversations where Conversations.id = Messages.convo_id and "
                   "Conversations.type = 2)");

// The chats whose first name is the contact. LIKE gives the ASCII case folding; the name's own wildcards and the
// escape character are escaped inside SQL, so the bound value stays the plain name.
QString ChatnameCondition(bool groupsKnown) {
    QString condition = QStringLiteral("chatname like '#' || "
                                       "replace(replace(replace(?1, '\\', '\\\\'), '%', '\\%'), '_', '\\_') "
                                       "|| '/%' escape '\\'");
    if (groupsKnown)
        condition += QStringLiteral(" and not ") + kInGroupChat;
    return condition;
}

} // namespace

QString SelectByAuthor() {
    return QStringLiteral("select * from Messages where author = ?1");
}

QString DeleteByPartner(bool withRange) {
    return WithRange(QStringLiteral("delete from Messages where dialog_partner = ?1"), withRange);
}

QString DeleteByChatname(bool withRange, bool groupsKnown) {
    return WithRange(QStringLiteral("delete from Messages where ") + ChatnameCondition(groupsKnown), withRange);
}

QString CountContactHistory(bool withRange, bool groupsKnown) {
    // The three deletions' conditions joined: a message matching several is counted once, as it is deleted once.
    const QString ownInGroups =
        groupsKnown ? QStringLiteral("coalesce(sum(author = ?1 and ") + kInGroupChat + QStringLiteral("), 0)")
                    : QStringLiteral("0");
    return WithRange(QStringLiteral("select count(*), ") + ownInGroups +
                         QStringLiteral(" from Messages where (dialog_partner = ?1 or (") +
                         ChatnameCondition(groupsKnown) + QStringLiteral(") or author = ?1)"),
                     withRange);
}

QString DeleteByAuthor(bool withRange) {
    return WithRange(QStringLiteral("delete from Messages where author = ?1"), withRange);
}

QString SelectMessagesBetween(qint32 start, qint32 end) {
    return kSelectMessages + QStringLiteral(" where timestamp > ") + QString::number(start) +
           QStringLiteral(" and timestamp < ") + QString::number(end);
}

} // namespace Statements
