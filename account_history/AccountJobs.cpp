#include "account_history/AccountJobs.h"

#include "controls/ProgressWindow.h"
#include "platform/Prompts.h"

AccountJobs::AccountJobs(Prompts& prompts, QWidget* page) : prompts(prompts), page(page) {}

AccountJobs::~AccountJobs() {
    delete progress;
}

bool AccountJobs::Start(const QString& description, std::function<void(JobContext&)> work,
                        std::function<void(bool stopped)> finished, const QString& failedWords) {
    // Once the page stops for good the runner refuses every job.
    if (runner.Running())
        return false;
    // Made at the first job, when the page sits in its window: its parent is that window.
    if (progress == nullptr)
        progress = new ProgressWindow(runner, page);
    emit busyChanged(true);
    const bool started = runner.Start(description, std::move(work), [this, finished, failedWords](bool stopped) {
        emit busyChanged(false);
        const QString failure = runner.Failure();
        if (failure.isEmpty())
            finished(stopped);
        else if (!stopping)
            prompts.MessageBox(page, failedWords.arg(failure), QStringLiteral("Talvoro"), PromptButtons::Ok,
                               PromptIcon::Warning);
    });
    if (!started)
        emit busyChanged(false);
    return started;
}

bool AccountJobs::Stop(int withinMs) {
    stopping = true;
    runner.Refuse();
    if (withinMs < 0) {
        runner.CancelAndWait();
        return true;
    }
    return runner.CancelAndWaitFor(withinMs);
}
