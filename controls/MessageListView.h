#pragma once

#include "controls/SortableList.h"

#include <QPointer>

class QKeyEvent;

// The message list of the Single Entries page: sort requests and navigation keys go to the page as posted
// messages (WM_APP+3 and WM_APP+12).
class MessageListView : public SortableList {
    Q_OBJECT
public:
    explicit MessageListView(QWidget* parent = nullptr);

    // Who receives the posted messages; the parent widget when none is set.
    void SetMessageTarget(QObject* page);

    bool SortRequested(int column, bool descending) override;

protected:
    void OnKeyDown(QKeyEvent* event);
    void keyPressEvent(QKeyEvent* event) override;

private:
    QObject* MessageTarget() const;

    QPointer<QObject> target;
};
