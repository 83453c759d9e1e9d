#pragma once

#include <QPen>
#include <QPointer>
#include <QTableView>

class QStringListModel;

// A table view whose rows all have one height. Every row's place is worked out from that height, so the view keeps
// nothing per row: QTableView's row header would keep 8 bytes for each and rewrite them all at every model reset,
// which at millions of rows is the largest part of the list's memory and of a load's stall. The row header stays
// hidden, over a model of its own with no rows; columns are still QTableView's.
//
// It answers, paints, scrolls and moves the cursor as QTableView does for rows of that height with no spans and no
// hidden rows.
class UniformRowTable : public QTableView {
    Q_OBJECT
public:
    explicit UniformRowTable(QWidget* parent = nullptr);

    void SetRowHeight(int height);
    int RowHeight() const { return rowHeight; }
    // The row at a height of the viewport, -1 when none.
    int RowAt(int y) const;
    // Where a row's top is in the viewport.
    int RowTop(int row) const;

    void setModel(QAbstractItemModel* model) override;
    void setSelectionModel(QItemSelectionModel* selectionModel) override;

    QModelIndex indexAt(const QPoint& point) const override;
    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    int sizeHintForColumn(int column) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    QSize viewportSizeHint() const override;
    int verticalOffset() const override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;

private:
    int Rows() const;
    int RowsInView(int viewHeight) const;
    // The offset the vertical scroll bar's value stands for; at its end the last row sits at the bottom.
    int OffsetForScrollBar() const;
    void RowsChanged();
    void DrawCell(QPainter& painter, QStyleOptionViewItem option, const QModelIndex& index,
                  const QModelIndex& hovered) const;
    // The grid's pen and whether the style wants the outer edges drawn: asked of the style once per paint.
    struct GridLook {
        QPen pen;
        bool outerEdges = false;
    };
    void DrawGrid(QPainter& painter, const GridLook& look, const QRect& area, int top, int bottom, int left,
                  int right) const;

    QStringListModel* noRows;
    QPointer<QObject> modelWatch;
    int rowHeight = 24;
    int offset = 0;
    bool inGeometries = false;
};
