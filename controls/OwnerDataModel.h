#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <functional>

// What the list asks its owner for one cell (a virtual list stores no cells).
struct CellRequest {
    int item = -1;
    int subItem = 0;
    bool wantText = true;
    QString text;
    int textMax = 260; // capacity in characters, the terminating 0 included
};

// A table that stores only its row count and column captions; every cell text comes from the handler.
class OwnerDataModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using CellSource = std::function<void(CellRequest&)>;

    explicit OwnerDataModel(QObject* parent = nullptr);

    void InsertColumn(int index, const QString& caption);
    void SetRowCount(int count);
    void SetCellSource(CellSource handler);
    QString CellText(int row, int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    int rows = 0;
    QStringList captions;
    CellSource handler;
};
