#include "platform/JobRunner.h"

#include <QCoreApplication>
#include <QEvent>
#include <chrono>
#include <exception>
#include <new>
#include <thread>
#include <utility>

namespace {

qint64 NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Posted by a job's thread as its last act.
class JobDoneEvent : public QEvent {
public:
    explicit JobDoneEvent(quint64 serial) : QEvent(EventType()), serial(serial) {}

    static QEvent::Type EventType() {
        static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

    const quint64 serial;
};

// Runs work; what it throws becomes a reason in plain words instead of the end of the program.
template <typename Work> QString RunCaught(const Work& work) {
    try {
        work();
        return QString();
    } catch (const std::bad_alloc&) {
        return QStringLiteral("out of memory");
    } catch (const std::exception& e) {
        const QString what = QString::fromLocal8Bit(e.what());
        return what.isEmpty() ? QStringLiteral("an unexpected error") : what;
    } catch (...) {
        return QStringLiteral("an unexpected error");
    }
}

} // namespace

JobRunner::JobRunner(QObject* parent) : QObject(parent) {
    // Registered here, on the interface thread, rather than by the first job's thread.
    JobDoneEvent::EventType();
}

JobRunner::~JobRunner() {
    // A completion still queued is dropped with the object.
    if (context)
        context->stop.store(true);
    if (thread.joinable())
        thread.join();
}

bool JobRunner::Start(const QString& descriptionIn, std::function<void(JobContext&)> work,
                      std::function<void(bool stopped)> finished) {
    if (running || refusing)
        return false;
    // The previous job's thread has been joined by Finish; its context is no longer shared.
    context = std::make_unique<JobContext>();
    context->hook = std::exchange(NextHook(), nullptr);
    finishedHandler = std::move(finished);
    description = descriptionIn;
    running = true;
    workDone.store(false);
    failure.clear();
    startedAtMs = NowMs();
    const quint64 jobSerial = ++serial;
    thread = std::thread([this, job = context.get(), work = std::move(work), jobSerial]() mutable {
        QString reason = RunCaught([&] {
            if (job->hook)
                job->hook(*job, -1);
            work(*job);
        });
        // What work captured goes with its thread, before finished reads the results.
        work = nullptr;
        failure = std::move(reason);
        workDone.store(true, std::memory_order_release);
        auto* done = new JobDoneEvent(jobSerial);
        posts.fetch_add(1, std::memory_order_release);
        QCoreApplication::postEvent(this, done);
    });
    emit started();
    return true;
}

std::function<void(const JobContext&, qint64)>& JobRunner::NextHook() {
    static std::function<void(const JobContext&, qint64)> hook;
    return hook;
}

void JobRunner::Cancel() {
    if (running)
        context->stop.store(true);
}

void JobRunner::CancelAndWait() {
    if (!running)
        return;
    context->stop.store(true);
    Finish(serial);
}

bool JobRunner::CancelAndWaitFor(int ms) {
    if (!running)
        return true;
    context->stop.store(true);
    const qint64 deadline = NowMs() + ms;
    while (!workDone.load(std::memory_order_acquire)) {
        if (NowMs() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    Finish(serial);
    return true;
}

void JobRunner::Wait() {
    if (running)
        Finish(serial);
}

bool JobRunner::event(QEvent* e) {
    // Before the event is read at all: its memory was written by a job's thread.
    posts.load(std::memory_order_acquire);
    if (e->type() != JobDoneEvent::EventType())
        return QObject::event(e);
    Finish(static_cast<const JobDoneEvent*>(e)->serial);
    return true;
}

void JobRunner::Finish(quint64 jobSerial) {
    // A completion of a job already finished by Wait or CancelAndWait, possibly followed by another job.
    if (!running || jobSerial != serial)
        return;
    thread.join();
    running = false;
    const bool stopped = context->stop.load();
    // Taken out first: finished may start the next job, which brings its own.
    std::function<void(bool)> handler = std::move(finishedHandler);
    finishedHandler = nullptr;
    if (handler)
        handler(stopped);
    emit ended();
}

qint64 JobRunner::DoneUnits() const {
    return context ? context->done.load(std::memory_order_relaxed) : 0;
}

qint64 JobRunner::TotalUnits() const {
    return context ? context->total.load(std::memory_order_relaxed) : 0;
}

bool JobRunner::Waiting() const {
    return running && context->waiting.load(std::memory_order_relaxed);
}

bool JobRunner::CancelAsked() const {
    return context && context->stop.load(std::memory_order_relaxed);
}

qint64 JobRunner::ElapsedMs() const {
    return running ? NowMs() - startedAtMs : 0;
}
