#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

// What a running job sees: its stop flag, and where it reports progress. Safe to use from the job's thread.
class JobContext {
public:
    bool Stopped() const { return stop.load(std::memory_order_relaxed); }
    // For Database::StopWhen: a wait for a lock or a running statement ends once it turns true.
    const std::atomic<bool>& StopFlag() const { return stop; }
    // For Database::ReportWaitingTo: true while the job waits for a file another program holds.
    std::atomic<bool>& WaitingFlag() { return waiting; }
    // done of total units so far (total 0: unknown).
    void Progress(qint64 doneUnits, qint64 totalUnits) {
        total.store(totalUnits, std::memory_order_relaxed);
        done.store(doneUnits, std::memory_order_relaxed);
        if (hook)
            hook(*this, doneUnits);
    }

private:
    friend class JobRunner;
    std::atomic<bool> stop{false};
    std::atomic<bool> waiting{false};
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};
    // Set by tests only: runs as the work starts (done -1) and at each report of progress; may throw or wait.
    std::function<void(const JobContext&, qint64 done)> hook;
};

// Runs one long job at a time on a thread of its own, so the interface thread only shows and asks. The job gets a
// snapshot of what it works on and never touches a widget; its result reaches the interface thread through
// `finished`, which runs there once the job's thread has ended (joined), whether it completed or was stopped.
class JobRunner : public QObject {
    Q_OBJECT
public:
    explicit JobRunner(QObject* parent = nullptr);
    ~JobRunner() override; // stops a running job and waits for it; `finished` is not called then

    // Starts work on a new thread; false (nothing started) while another job runs, or once Refuse() was called.
    // finished(stopped) runs on the runner's thread after work has returned; stopped tells whether Cancel was asked
    // before it returned. Whatever work throws is caught on its thread: finished still runs, and Failure() says
    // why. finished may start the next job.
    bool Start(const QString& description, std::function<void(JobContext&)> work,
               std::function<void(bool stopped)> finished);
    bool Running() const { return running; }
    // Why the job that just ended failed, in a few plain words ("out of memory"); empty when its work returned
    // normally. Read in finished.
    QString Failure() const { return failure; }
    // No job starts from now on: the window is closing.
    void Refuse() { refusing = true; }
    // The description given to Start, e.g. "Deleting 230,483 messages…".
    QString Description() const { return description; }

    // Asks the running job to stop; returns at once. finished still runs, with stopped true.
    void Cancel();
    // Asks the job to stop and waits for its thread; then runs finished (stopped true) at once, for a window that
    // closes.
    void CancelAndWait();
    // The same within a deadline: true once the job has ended and finished has run; false when the job's thread is
    // still at work after ms (it goes on, and finished runs when it ends).
    bool CancelAndWaitFor(int ms);
    // Waits for the job's thread without stopping it and runs finished; for tests and the benchmark.
    void Wait();

    // What the progress window shows; read on the runner's thread.
    qint64 DoneUnits() const;
    qint64 TotalUnits() const;
    bool Waiting() const;
    bool CancelAsked() const;
    // Milliseconds since the running job started.
    qint64 ElapsedMs() const;

signals:
    void started();
    // After finished has run. When finished starts the next job, started (of that job) comes first.
    void ended();

protected:
    bool event(QEvent* event) override;

private:
    // Tests set it (tests/support/JobLatch.h): the next job started by any runner calls it on its thread as its work
    // starts (done -1) and at each report of progress.
    friend struct JobHooks;
    static std::function<void(const JobContext&, qint64 done)>& NextHook();

    // Joins the job's thread and runs finished; for the job numbered `jobSerial` only, and only once.
    void Finish(quint64 jobSerial);

    std::thread thread;
    std::unique_ptr<JobContext> context;
    std::function<void(bool)> finishedHandler;
    QString description;
    bool running = false;
    bool refusing = false;
    // Written by the job's thread before workDone, read after the join.
    QString failure;
    // Set by the job's thread once work has returned.
    std::atomic<bool> workDone{false};
    qint64 startedAtMs = 0;
    // Numbers the jobs, so that a completion posted by an earlier job never ends a later one.
    quint64 serial = 0;
    // Released by a job's thread between making its completion event and queueing it, acquired before the event
    // is read: Qt's event queue is invisible to ThreadSanitizer.
    std::atomic<unsigned> posts{0};
};
