// A fixed set of worker threads, each with a workspace of its own, that run
// tasks in the order they were submitted.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "run/StationComputation.hpp"

namespace korvel {

class WorkerPool {
  public:
    using Task = std::function<void(StationWorkspace&)>;

    // threads >= 1; every workspace is configured for `options`.
    WorkerPool(int threads, const RunOptions& options);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void submit(Task task);
    // Lets the running tasks finish, drops the waiting ones and joins the threads.
    void stop();

  private:
    void work(StationWorkspace& workspace);

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Task> tasks_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace korvel
