#pragma once

#include <QDialog>

class JobRunner;
class QLabel;
class QProgressBar;
class QPushButton;

// The window of a long job: caption "Talvoro", a line that says what runs (or that the file is held by another
// program), a progress bar and "Cancel". Shown only when the job lasts longer than half a second; hidden when it
// ends. Not modal: the page behind stays readable and scrollable, with the controls that would change the job's
// input disabled by the page.
class ProgressWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int kShowAfterMs = 500;

    ProgressWindow(JobRunner& runner, QWidget* parent);

    // For work that shows its own progress (a load): the window appears only while the work waits for a file
    // another program holds, and goes once the wait is over.
    void ShowOnlyWhileWaiting() { onlyWhileWaiting = true; }

    QLabel* Line() const { return line; }
    QProgressBar* Bar() const { return bar; }
    QPushButton* CancelButton() const { return cancelButton; }
    // Whether the window is on screen now (also offscreen, for tests).
    bool Shown() const { return isVisible(); }

    static QString WaitingText();
    static QString CancellingText();

protected:
    void timerEvent(QTimerEvent* event) override;
    void closeEvent(QCloseEvent* event) override;  // the window's close box is Cancel
    void keyPressEvent(QKeyEvent* event) override; // Esc is Cancel

private:
    void OnStarted();
    void OnEnded();
    void OnCancel();
    void Refresh();
    void ShowLine(const QString& text);

    JobRunner& runner;
    QLabel* line = nullptr;
    QProgressBar* bar = nullptr;
    QPushButton* cancelButton = nullptr;
    int timerId = 0;
    bool onlyWhileWaiting = false;
};
