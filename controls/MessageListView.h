#pragma once

#include "controls/SortableList.h"

class QKeyEvent;

// The message list of the Single Entries page: tells sort requests and navigation keys as signals, before the list
// has moved its selection; a page that reads the selection connects them queued.
class MessageListView : public SortableList {
    Q_OBJECT
public:
    explicit MessageListView(QWidget* parent = nullptr);

    bool SortRequested(int column, bool descending) override;

signals:
    void sortRequested(int column, bool descending);
    // A key that moves the selection (arrows up and down, page keys, Home, End) was pressed.
    void navigated();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
