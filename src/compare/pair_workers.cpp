/*
 * Spreads the indices [0, n) of one job over threads started in the constructor, or runs them in
 * order on the calling thread when only one thread is set. run publishes the job under m_ and
 * raises generation_. Each worker takes the next piece by moving next_ under the lock, runs it
 * with the lock released, and adds the piece's size to done_. run returns only when done_ reaches
 * n_ and active_ is zero, then rethrows the exception that was kept.
 */
#include "compare/pair_workers.h"

#include <algorithm>
#include <chrono>

namespace tavrin {

int PairWorkers::resolve(int threads) {
    if (threads > 0) return threads;
    // hardware_concurrency returns 0 when it cannot tell, so the result is at least one thread.
    return std::max(1, int(std::thread::hardware_concurrency()));
}

PairWorkers::PairWorkers(int threads) : threads_(resolve(threads)) {
    if (threads_ > 1)
        for (int i = 0; i < threads_; ++i) pool_.emplace_back([this] { work(); });
}

PairWorkers::~PairWorkers() {
    {
        std::lock_guard<std::mutex> lock(m_);
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : pool_) t.join();
}

void PairWorkers::work() {
    unsigned long seen = 0;
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
        if (stop_) return;
        seen = generation_;
        ++active_;
        while (next_ < n_) {
            const size_t begin = next_;
            const size_t end = std::min(n_, begin + chunk_);
            next_ = end;
            const Job& job = *job_;
            lock.unlock();
            std::exception_ptr failed;
            try {
                job(begin, end);
            } catch (...) {
                failed = std::current_exception();
            }
            lock.lock();
            // Only the first failure is kept, and the remaining pieces still run.
            if (failed && !error_) error_ = failed;
            done_ += end - begin;
        }
        --active_;
        settle_.notify_all();
    }
}

void PairWorkers::run(size_t n, size_t chunk, const Job& job, const Tick& tick) {
    if (n == 0) return;
    chunk = std::max<size_t>(chunk, 1);
    if (pool_.empty()) {
        for (size_t begin = 0; begin < n; begin += chunk) {
            if (tick) tick(begin);
            job(begin, std::min(n, begin + chunk));
        }
        return;
    }
    // Small jobs in smaller pieces, so that every worker gets some.
    chunk = std::clamp<size_t>(n / (size_t(threads_) * 4), 1, chunk);
    // With 8 threads, n = 100 and chunk 64, the clamp gives 100 / 32 = 3 items per piece; with n
    // below 32 it gives 1.
    std::unique_lock<std::mutex> lock(m_);
    job_ = &job;
    n_ = n;
    chunk_ = chunk;
    next_ = 0;
    done_ = 0;
    error_ = nullptr;
    ++generation_;
    wake_.notify_all();
    // Every piece done and no worker still inside the job: then it may go.
    while (done_ < n_ || active_ > 0) {
        const size_t done = done_;
        lock.unlock();
        if (tick) tick(done);
        lock.lock();
        // Workers signal settle_ only when they leave a job, so the 50 ms timeout is what lets the
        // loop tick progress in between.
        settle_.wait_for(lock, std::chrono::milliseconds(50), [&] { return done_ >= n_ && active_ == 0; });
    }
    job_ = nullptr;
    n_ = 0;
    std::exception_ptr error = error_;
    error_ = nullptr;
    lock.unlock();
    if (error) std::rethrow_exception(error);
}

}  // namespace tavrin
