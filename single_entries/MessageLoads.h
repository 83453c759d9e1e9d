#pragma once

#include "platform/JobRunner.h"
#include "single_entries/Loader.h"

#include <QObject>
#include <QPointer>

class ProgressWindow;
class QWidget;

// Runs the page's loads, one at a time, off the interface thread. Its window shows only while a load waits for a
// file another program holds; its Cancel then ends the load as cancelled().
class MessageLoads : public QObject {
    Q_OBJECT
public:
    // Owned by page, whose window becomes the progress window's parent.
    explicit MessageLoads(QWidget* page);
    ~MessageLoads() override;

    // Stops the running load (its end shows nothing) and starts one for snapshot; false once stopped for good.
    bool Start(LoadSnapshot snapshot);
    // Stops the running load without a word from it.
    void Replace();
    // No load starts from now on.
    void Refuse() { loads.Refuse(); }
    // Refuses, and stops the running load and waits for it.
    void StopForGood();
    bool Running() const { return loads.Running(); }
    ProgressWindow* Progress() const;

signals:
    // How many records are stored so far: 0, 148, 296, … Emitted on the loader's thread; connect it queued.
    void progressed(int count);
    // The load ended; result holds its records, or its failure. On the interface thread.
    void loaded(LoadResult& result);
    // The load was stopped before it ended (its window's Cancel, or the page stopping).
    void cancelled();

private:
    QWidget* page;
    JobRunner loads;
    QPointer<ProgressWindow> progress;
    // Set while a load is stopped to make way for another: its end shows nothing.
    bool replacing = false;
};
