#include "markup/ConversionThread.h"

#include "markup/MarkupText.h"

MarkupConversionThread::~MarkupConversionThread() {
    if (!worker.joinable())
        return;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        closing = true;
        waiting.clear();
    }
    wake.notify_all();
    worker.join();
}

void MarkupConversionThread::Add(int index, QString text) {
    filling.emplace_back(index, std::move(text));
    if (filling.size() >= kBatch)
        Hand();
}

void MarkupConversionThread::Hand() {
    if (filling.empty())
        return;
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

void MarkupConversionThread::Run() {
    try {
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
            for (auto& [index, text] : batch)
                text = MarkupToText(text);
            const std::lock_guard<std::mutex> lock(mutex);
            converted.push_back(std::move(batch));
        }
    } catch (...) {
        const std::lock_guard<std::mutex> lock(mutex);
        failure = std::current_exception();
    }
}

void MarkupConversionThread::Finish(const std::function<void(int index, QString& text)>& take) {
    if (!worker.joinable()) {
        // Too few to be worth a thread.
        for (auto& [index, text] : filling) {
            text = MarkupToText(text);
            take(index, text);
        }
        filling.clear();
        return;
    }
    Hand();
    {
        const std::lock_guard<std::mutex> lock(mutex);
        closing = true;
    }
    wake.notify_all();
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
    for (Batch& batch : converted)
        for (auto& [index, text] : batch)
            take(index, text);
    converted.clear();
}
