/*
 * Runs a page's jobs one at a time: Start disables the controls and hands the work to the runner,
 * whose end callback enables them again before it calls finished or reports the failure. Stop
 * makes the runner refuse later jobs, then cancels the current one and waits.
 */
#include "controls/PageWork.h"

#include "controls/ProgressWindow.h"

PageWork::PageWork(QWidget* page, Tell tell, std::function<void(bool enable)> enableControls)
    : page(page), tell(std::move(tell)), enableControls(std::move(enableControls)) {}

PageWork::~PageWork() {
    // The pointer is null if the owning window has already deleted it, and deleting null does
    // nothing.
    delete progress;
}

ProgressWindow* PageWork::Progress() const {
    return progress;
}

bool PageWork::Start(const QString& description, std::function<void(JobContext&)> work,
                     std::function<void(bool stopped)> finished, const QString& failedWords) {
    // Once the page stops for good its runner refuses every job.
    if (jobs.Running())
        return false;
    if (progress == nullptr)
        progress = new ProgressWindow(jobs, page);
    enableControls(false);
    const bool started = jobs.Start(description, std::move(work), [this, finished, failedWords](bool stopped) {
        enableControls(true);
        const QString failure = jobs.Failure();
        if (failure.isEmpty()) {
            finished(stopped);
            return;
        }
        // Nothing of a failed job is taken.
        emit failed();
        if (!stopping)
            tell(failedWords.arg(failure));
    });
    if (!started)
        enableControls(true);
    return started;
}

bool PageWork::Stop(int withinMs) {
    // Set first, so that a job failing from here on still emits failed() but no longer calls tell.
    stopping = true;
    jobs.Refuse();
    if (withinMs < 0) {
        jobs.CancelAndWait();
        return true;
    }
    return jobs.CancelAndWaitFor(withinMs);
}
