/*
 * Serves a table whose cell texts are fetched on demand: data() goes through CellText, which fills
 * a CellRequest, lets the handler answer it and cuts the answer to the buffer size it names. Just
 * the captions and the row count are stored, so a change in the owner's data needs no copy here,
 * but the views learn of a new row count through SetRowCount alone.
 */
#include "controls/OwnerDataModel.h"

#include <algorithm>

OwnerDataModel::OwnerDataModel(QObject* parent) : QAbstractTableModel(parent) {}

void OwnerDataModel::InsertColumn(int index, const QString& caption) {
    // The position announced to the views and the one used in captions must agree: with 2 columns,
    // index 9 becomes 2 for both.
    index = std::clamp(index, 0, static_cast<int>(captions.size()));
    beginInsertColumns(QModelIndex(), index, index);
    captions.insert(index, caption);
    endInsertColumns();
}

void OwnerDataModel::SetRowCount(int count) {
    // A reset, not row insertions: the view drops its selection and asks again only for what it shows.
    beginResetModel();
    rows = std::max(count, 0);
    endResetModel();
}

void OwnerDataModel::SetCellSource(CellSource newHandler) {
    handler = std::move(newHandler);
}

QString OwnerDataModel::CellText(int row, int column) const {
    if (!handler)
        return QString();
    CellRequest info;
    info.item = row;
    info.subItem = column;
    handler(info);
    // The handler may change textMax; with no room even for the terminating 0 there is no text.
    if (info.textMax <= 0)
        return QString();
    // The owner fills a buffer of textMax characters, its terminating 0 included: longer text is cut.
    const int limit = info.textMax - 1;
    // With textMax 260 a text of 300 is cut to 259, or to 258 when the character at 258 is a high
    // surrogate.
    if (info.text.size() > limit) {
        int keep = limit;
        // Never leave half of a surrogate pair at the end.
        if (keep > 0 && info.text.at(keep - 1).isHighSurrogate())
            --keep;
        info.text.truncate(keep);
    }
    return info.text;
}

int OwnerDataModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : rows;
}

int OwnerDataModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(captions.size());
}

QVariant OwnerDataModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return QVariant();
    return CellText(index.row(), index.column());
}

QVariant OwnerDataModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && section >= 0 && section < captions.size()) {
        if (role == Qt::DisplayRole)
            return captions.at(section);
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags OwnerDataModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
