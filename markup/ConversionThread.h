#pragma once

#include <QString>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// Converts the texts that need the markup parser on a thread of its own while the caller reads on, so that reading
// a file and parsing its markup share two cores. Used from one thread; a few texts are converted on it at Finish.
class MarkupConversionThread {
public:
    MarkupConversionThread() = default;
    // Stops and waits for the thread; texts not yet taken are dropped.
    ~MarkupConversionThread();
    MarkupConversionThread(const MarkupConversionThread&) = delete;
    MarkupConversionThread& operator=(const MarkupConversionThread&) = delete;

    // Whether text is worth handing over: it holds tags, which only the parser reads. Anything else MarkupToText
    // converts quickly where it is.
    static bool NeedsParser(const QString& text) { return text.contains(u'<'); }
    // Hands text over, to be known by index.
    void Add(int index, QString text);
    // Waits for every text added and hands each converted one to take, in the order added. Rethrows what the
    // conversion threw.
    void Finish(const std::function<void(int index, QString& text)>& take);

private:
    using Batch = std::vector<std::pair<int, QString>>;
    // Texts handed over at a time: few enough that a small load stays on the caller's thread.
    static constexpr size_t kBatch = 512;

    void Hand();
    void Run();

    Batch filling; // the caller's own
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Batch> waiting; // to convert
    std::vector<Batch> converted;
    bool closing = false;
    std::exception_ptr failure;
    std::thread worker;
};
