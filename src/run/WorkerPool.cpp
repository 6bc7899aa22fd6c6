#include "run/WorkerPool.hpp"

namespace korvel {

WorkerPool::WorkerPool(int threads, const RunOptions& options) {
    for (int k = 0; k < threads; ++k)
        workspaces_.push_back(std::make_unique<StationWorkspace>(options));
    for (int k = 0; k < threads; ++k) {
        threads_.emplace_back([this, k] { work(*workspaces_[static_cast<std::size_t>(k)]); });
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
