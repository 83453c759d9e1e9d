#include "single_entries/MessageLoads.h"

#include "controls/ProgressWindow.h"

#include <QWidget>
#include <memory>

MessageLoads::MessageLoads(QWidget* page) : QObject(page), page(page) {}

MessageLoads::~MessageLoads() {
    delete progress;
}

ProgressWindow* MessageLoads::Progress() const {
    return progress;
}

bool MessageLoads::Start(LoadSnapshot snapshot) {
    Replace();
    // Made at the first load, when the page sits in its window: its parent is that window.
    if (progress == nullptr) {
        progress = new ProgressWindow(loads, page);
        progress->ShowOnlyWhileWaiting();
    }
    auto result = std::make_shared<LoadResult>();
    return loads.Start(
        QStringLiteral("Loading the messages…"),
        [this, result, snapshot = std::move(snapshot)](JobContext& context) mutable {
            snapshot.previousRecords.reset();
            snapshot.previousExport.reset();
            MessageLoader loader(std::move(snapshot));
            // The count crosses threads by value, in the queued signal's own copy.
            loader.LoadMessages(
                context.StopFlag(),
                [this, &context](int count) {
                    if (!context.Stopped())
                        emit progressed(count);
                },
                &context.WaitingFlag());
            *result = std::move(loader.result);
        },
        [this, result](bool stopped) {
            if (replacing)
                return;
            if (stopped) {
                emit cancelled();
                return;
            }
            // Only memory can fail outside the loader's own handling; its records are gone by now.
            if (!loads.Failure().isEmpty())
                MarkOutOfMemory(*result);
            emit loaded(*result);
        });
}

void MessageLoads::Replace() {
    replacing = true;
    loads.CancelAndWait();
    replacing = false;
}

void MessageLoads::StopForGood() {
    loads.Refuse();
    // A load stops within milliseconds: its statement is interrupted.
    loads.CancelAndWait();
}
