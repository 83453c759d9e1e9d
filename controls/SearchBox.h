#pragma once

#include <QLineEdit>

class QKeyEvent;

// The search box: tells typed() after a key release that leaves a changed, non-empty text.
class SearchBox : public QLineEdit {
    Q_OBJECT
public:
    explicit SearchBox(QWidget* parent = nullptr);

    // The text of the last typed(); emptied when a key release finds the box empty.
    QString lastTypedText;

signals:
    void typed();

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
};
