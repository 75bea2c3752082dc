#pragma once
// Worker threads for the pair comparisons of a comparison run. The comparators are
// safe to call from several threads at once (each keeps its scratch per thread), so
// the pairs of a block are spread over the workers while the calling (user-interface)
// thread waits, handles waiting events and moves the progress bar. The caller stores
// each pair's result by its index and writes the lines afterwards in pair order, so a
// results file does not depend on the number of threads.
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tavrin {

class PairWorkers {
public:
    // `threads` 0 means one per core. With 1 everything runs on the calling thread.
    explicit PairWorkers(int threads);
    ~PairWorkers();
    PairWorkers(const PairWorkers&) = delete;
    PairWorkers& operator=(const PairWorkers&) = delete;

    int threads() const { return threads_; }

    // Calls job(begin, end) for consecutive pieces of [0, n) of at most `chunk` items,
    // on the workers, and tick(done) on the calling thread between pieces (one
    // thread) or about every 50 ms while it waits. An exception thrown by the job is
    // thrown here once every piece has ended.
    using Job = std::function<void(size_t begin, size_t end)>;
    using Tick = std::function<void(size_t done)>;
    void run(size_t n, size_t chunk, const Job& job, const Tick& tick);

    // The number of threads meant by a thread setting: 0 (or less) is one per core.
    static int resolve(int threads);

private:
    void work();

    int threads_;
    std::vector<std::thread> pool_;
    std::mutex m_;
    std::condition_variable wake_;   // workers: a new job or the end
    std::condition_variable settle_; // caller: progress or the job's end
    bool stop_ = false;
    unsigned long generation_ = 0;
    // The current job, read by the workers under m_.
    const Job* job_ = nullptr;
    size_t n_ = 0, chunk_ = 1, next_ = 0, done_ = 0;
    int active_ = 0;
    std::exception_ptr error_;
};

}  // namespace tavrin
