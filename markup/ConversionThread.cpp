/*
 * Moves batches of stored markup from the caller to one worker thread and the converted texts
 * back. Add fills a batch that only the caller touches; Hand queues it in waiting, Run converts it
 * into converted, and TakeConverted passes the results to take. The mutex guards both queues,
 * closing and failure, while conversion and take run outside it. One worker and first-in,
 * first-out queues keep the order of adding.
 */
#include "markup/ConversionThread.h"

#include "markup/MarkupText.h"

#include <algorithm>

void TakeInto(QString& kept, QString& text) {
    const qsizetype size = text.size();
    // Writing in place is allowed only to a sole holder; with a shared string, resize would
    // allocate a copy and gain nothing.
    if (kept.isDetached() && size <= kept.capacity()) {
        kept.resize(size);
        std::copy_n(text.constData(), size, kept.data());
        // Shrunk where it lies; the end is freed, not moved.
        if (kept.capacity() - size >= 8)
            kept.squeeze();
        return;
    }
    kept = std::move(text);
    // Kept for as long as the message is loaded: no room for the markup's letters.
    kept.squeeze();
}

MarkupConversionThread::~MarkupConversionThread() {
    if (!worker.joinable())
        return;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        closing = true;
        // Dropping the queue limits the wait to the batch being converted.
        waiting.clear();
    }
    wake.notify_all();
    worker.join();
}

void MarkupConversionThread::Add(int index, QString text) {
    filling.push_back(Item{index, std::move(text), QString()});
    if (filling.size() < kBatch)
        return;
    Hand();
    TakeConverted();
}

void MarkupConversionThread::Hand() {
    if (filling.empty())
        return;
    // The thread starts with the first batch handed over, so a load below 512 texts that goes
    // straight to Finish never creates one.
    if (!worker.joinable())
        worker = std::thread([this] { Run(); });
    {
        const std::lock_guard<std::mutex> lock(mutex);
        waiting.push_back(std::move(filling));
    }
    wake.notify_one();
    filling = Batch();
    filling.reserve(kBatch);
}

void MarkupConversionThread::TakeConverted() {
    std::deque<Batch> ready;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        // A conversion that failed ends the load now, not after the whole file was read.
        if (failure)
            std::rethrow_exception(failure);
        // Swapping empties the shared queue at once, so the worker is not held up while take runs.
        ready.swap(converted);
    }
    for (Batch& batch : ready)
        for (Item& item : batch) {
            item.stored = QString();
            take(item.index, item.text);
        }
}

void MarkupConversionThread::Run() {
    try {
        MarkupReader reader;
        for (;;) {
            Batch batch;
            {
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [this] { return closing || !waiting.empty(); });
                if (waiting.empty())
                    return; // closing, and everything handed over is done
                batch = std::move(waiting.front());
                waiting.pop_front();
            }
            for (Item& item : batch)
                item.text = MarkupToText(item.stored, &reader);
            const std::lock_guard<std::mutex> lock(mutex);
            converted.push_back(std::move(batch));
        }
    } catch (...) {
        const std::lock_guard<std::mutex> lock(mutex);
        failure = std::current_exception();
    }
}

void MarkupConversionThread::Finish() {
    if (!worker.joinable()) {
        // Too few to be worth a thread.
        MarkupReader reader;
        for (Item& item : filling) {
            item.text = MarkupToText(item.stored, &reader);
            item.stored = QString();
            take(item.index, item.text);
        }
        filling.clear();
        return;
    }
    // The last partial batch must be queued before closing is set, because the worker leaves once
    // it sees closing with nothing waiting.
    Hand();
    {
        const std::lock_guard<std::mutex> lock(mutex);
        closing = true;
    }
    wake.notify_all();
    worker.join();
    // After the join no other thread touches failure, so it is read without the lock.
    if (failure)
        std::rethrow_exception(failure);
    TakeConverted();
}
