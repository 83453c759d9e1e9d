#include "store/Statements.h"

namespace Statements {

namespace {

const QString kRangeCondition = QStringLiteral(" and timestamp > ?2 and timestamp < ?3");

QString WithRange(const QString& sql, bool withRange) {
    return withRange ? sql + kRangeCondition : sql;
}

} // namespace

QString SelectByAuthor() {
    return QStringLiteral("select * from Messages where author = ?1");
}

QString DeleteByPartner(bool withRange) {
    return WithRange(QStringLiteral("delete from Messages where dialog_partner = ?1"), withRange);
}

QString DeleteByChatname(bool withRange) {
    // LIKE gives the ASCII case folding; the name's own wildcards and the escape character are
    // escaped inside SQL, so the bound value stays the plain name.
    return WithRange(QStringLiteral("delete from Messages where chatname like '#' || "
                                    "replace(replace(replace(?1, '\\', '\\\\'), '%', '\\%'), '_', '\\_') "
                                    "|| '/%' escape '\\'"),
                     withRange);
}

QString CountContactHistory(bool withRange) {
    // The three deletions' conditions joined: a message matching several is counted once, as it is deleted once.
    return WithRange(QStringLiteral("select count(*) from Messages where (dialog_partner = ?1 or chatname like '#' || "
                                    "replace(replace(replace(?1, '\\', '\\\\'), '%', '\\%'), '_', '\\_') "
                                    "|| '/%' escape '\\' or author = ?1)"),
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
