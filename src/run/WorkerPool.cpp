#include "run/WorkerPool.hpp"

namespace korvel {

// Each thread builds its own workspace: the tables are a few megabytes, and
// built one after the other on the calling thread they held up the start of
// a run on many cores (and their memory is then first touched by the thread
// that uses it).
WorkerPool::WorkerPool(int threads, const RunOptions& options) {
    for (int k = 0; k < threads; ++k) {
        threads_.emplace_back([this, options] {
            const auto workspace = std::make_unique<StationWorkspace>(options);
            work(*workspace);
        });
    }
}

WorkerPool::~WorkerPool() {
    stop();
}

void WorkerPool::submit(Task task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    ready_.notify_one();
}

void WorkerPool::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        tasks_.clear();
    }
    ready_.notify_all();
    for (auto& t : threads_) {
        if (t.joinable())
            t.join();
    }
    threads_.clear();
}

void WorkerPool::work(StationWorkspace& workspace) {
    for (;;) {
        Task task;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
            if (stopping_)
                return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task(workspace);
    }
}

}  // namespace korvel
