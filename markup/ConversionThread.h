#pragma once

#include <QString>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Converts texts from markup on a thread of its own while the caller reads on, so that reading a file and parsing
// its markup share two cores. Used from one thread, which gets every converted text back through take, on its own
// thread, while it adds more and at Finish. The stored text handed over is let go just before its converted text is
// taken: a caller that kept a share of it then holds the only one, and can write the text into it (TakeInto). A few
// texts are converted on the caller's thread.
// Puts text into kept's memory when it fits there and kept is its only holder, else hands text over: texts read one
// after another stay one after another, which a scan over them all is faster for. The unused end is given back.
void TakeInto(QString& kept, QString& text);

class MarkupConversionThread {
public:
    using Take = std::function<void(int index, QString& text)>;

    explicit MarkupConversionThread(Take take) : take(std::move(take)) {}
    // Stops and waits for the thread; texts not yet taken are dropped.
    ~MarkupConversionThread();
    MarkupConversionThread(const MarkupConversionThread&) = delete;
    MarkupConversionThread& operator=(const MarkupConversionThread&) = delete;

    // Hands text over, to be known by index; texts converted meanwhile are taken. Rethrows what the conversion threw.
    void Add(int index, QString text);
    // Waits for every text added and takes the rest, in the order added. Rethrows what the conversion threw.
    void Finish();

private:
    struct Item {
        int index;
        QString stored;
        QString text;
    };
    using Batch = std::vector<Item>;
    // Texts handed over at a time: few enough that a small load stays on the caller's thread.
    static constexpr size_t kBatch = 512;

    void Hand();
    void TakeConverted();
    void Run();

    Take take;
    Batch filling; // the caller's own
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Batch> waiting; // to convert
    std::deque<Batch> converted;
    bool closing = false;
    std::exception_ptr failure;
    std::thread worker;
};
