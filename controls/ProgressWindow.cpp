#include "controls/ProgressWindow.h"

#include "platform/JobRunner.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimerEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

namespace {

constexpr int kTickMs = 100;

} // namespace

QString ProgressWindow::WaitingText() {
    return QStringLiteral("Waiting for another program to release the file…");
}

QString ProgressWindow::CancellingText() {
    return QStringLiteral("Cancelling…");
}

ProgressWindow::ProgressWindow(JobRunner& runner, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr), runner(runner) {
    setWindowTitle(QStringLiteral("Talvoro"));
    setModal(false);

    line = new QLabel(this);
    line->setObjectName(QStringLiteral("progressLine"));
    // Wide enough for the longest fixed text and a description of ordinary length in the desktop's font; a longer
    // description is shortened with an ellipsis rather than resizing the window while it is shown.
    const QFontMetrics metrics = line->fontMetrics();
    const int charWidth = metrics.averageCharWidth();
    line->setFixedWidth(std::max(metrics.horizontalAdvance(WaitingText()) + 4 * charWidth, 48 * charWidth));

    bar = new QProgressBar(this);
    bar->setObjectName(QStringLiteral("progressBar"));
    bar->setRange(0, 0);
    bar->setTextVisible(false);

    cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setAutoDefault(false);
    connect(cancelButton, &QPushButton::clicked, this, &ProgressWindow::OnCancel);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(line);
    layout->addWidget(bar);
    layout->addLayout(buttons);
    setFixedSize(sizeHint());

    connect(&runner, &JobRunner::started, this, &ProgressWindow::OnStarted);
    connect(&runner, &JobRunner::ended, this, &ProgressWindow::OnEnded);
}

void ProgressWindow::OnStarted() {
    hide();
    cancelButton->setEnabled(true);
    if (timerId != 0)
        killTimer(timerId);
    timerId = startTimer(kTickMs);
    Refresh();
}

void ProgressWindow::OnEnded() {
    // finished started the next job: its own started came first and the window stays with it.
    if (runner.Running())
        return;
    if (timerId != 0)
        killTimer(timerId);
    timerId = 0;
    hide();
}

void ProgressWindow::OnCancel() {
    if (!runner.Running())
        return;
    runner.Cancel();
    cancelButton->setEnabled(false);
    Refresh();
}

void ProgressWindow::timerEvent(QTimerEvent* event) {
    if (event->timerId() != timerId) {
        QDialog::timerEvent(event);
        return;
    }
    if (!runner.Running()) {
        // finished runs, and may be asking the user in a loop of its own: the window is no longer wanted.
        hide();
        return;
    }
    Refresh();
    if (onlyWhileWaiting) {
        if (runner.Waiting()) {
            if (!isVisible())
                show();
        } else if (!runner.CancelAsked()) {
            hide();
        }
        return;
    }
    if (!isVisible() && runner.Running() && (runner.ElapsedMs() > kShowAfterMs || runner.Waiting()))
        show();
}

void ProgressWindow::Refresh() {
    if (runner.CancelAsked())
        ShowLine(CancellingText());
    else if (runner.Waiting())
        ShowLine(WaitingText());
    else
        ShowLine(runner.Description());

    const qint64 total = runner.TotalUnits();
    if (total <= 0) {
        bar->setRange(0, 0);
        return;
    }
    // The bar counts in int: a larger total is scaled down.
    const qint64 scale = total / std::numeric_limits<int>::max() + 1;
    const qint64 done = std::clamp<qint64>(runner.DoneUnits(), 0, total);
    bar->setRange(0, int(total / scale));
    bar->setValue(int(done / scale));
}

void ProgressWindow::ShowLine(const QString& text) {
    const QString shown = line->fontMetrics().elidedText(text, Qt::ElideRight, line->width());
    if (line->text() != shown)
        line->setText(shown);
}

void ProgressWindow::closeEvent(QCloseEvent* event) {
    // The window goes when the job has ended, not before.
    event->ignore();
    OnCancel();
}

void ProgressWindow::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Cancel)) {
        OnCancel();
        return;
    }
    QDialog::keyPressEvent(event);
}
