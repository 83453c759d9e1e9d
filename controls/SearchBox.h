#pragma once

#include <QLineEdit>
#include <QPointer>

class QKeyEvent;

// The search box: after a key release that leaves a changed, non-empty text it posts WM_APP+5 to the page.
class SearchBox : public QLineEdit {
    Q_OBJECT
public:
    explicit SearchBox(QWidget* parent = nullptr);

    // The text of the last post; emptied when a key release finds the box empty.
    QString lastPostedText;

    // Who receives the posted message; the parent widget when none is set.
    void SetMessageTarget(QObject* page);

protected:
    void OnKeyUp(QKeyEvent* event);
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    QPointer<QObject> target;
};
