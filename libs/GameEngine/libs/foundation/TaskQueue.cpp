/*
 * MainThreadQueue collects tasks from any thread into a vector under a mutex and hands each whole
 * batch to drain, which runs it on the calling thread; post calls the wake-up hook only when the
 * queue goes from empty to non-empty. DispatchQueue owns one worker thread that pops tasks from a
 * deque in order, sleeping on a condition variable. async feeds that deque, sync blocks on a
 * promise until its task has run, and the destructor sets _stopping and joins the worker.
 */
#include "TaskQueue.h"

#include <future>

MainThreadQueue& MainThreadQueue::shared() {
    static MainThreadQueue queue;
    return queue;
}

void MainThreadQueue::post(std::function<void()> task) {
    bool first = false;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        first = _tasks.empty();
        _tasks.push_back(std::move(task));
    }
    // One wake-up per batch: the main thread drains everything at once.
    if (first)
        if (void (*wakeup)() = _wakeup.load()) wakeup();
}

size_t MainThreadQueue::drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_tasks.empty()) return 0;
        batch.swap(_tasks);
    }
    // The lock is not held while tasks run, so a task may itself call post on this queue without
    // blocking.
    for (auto& t : batch) t();
    const size_t ran = batch.size();
    // Hand the storage back for the next frame's tasks, unless new ones
    // arrived meanwhile and took fresh storage.
    batch.clear();
    std::lock_guard<std::mutex> lock(_mutex);
    if (_tasks.empty()) _tasks.swap(batch);
    return ran;
}

size_t MainThreadQueue::pending() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _tasks.size();
}

void MainThreadQueue::clear() {
    std::lock_guard<std::mutex> lock(_mutex);
    _tasks.clear();
}

DispatchQueue::DispatchQueue(std::string label) : _label(std::move(label)), _worker([this] { run(); }) {}

DispatchQueue::~DispatchQueue() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
    }
    _cv.notify_all();
    if (_worker.joinable()) _worker.join();
}

void DispatchQueue::async(std::function<void()> task) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _tasks.push_back(std::move(task));
    }
    _cv.notify_one();
}

void DispatchQueue::sync(const std::function<void()>& task) {
    // On the worker thread itself, queuing and waiting would block on a task that only this thread
    // could run, so the task runs inline instead.
    if (std::this_thread::get_id() == _worker.get_id()) {
        task();
        return;
    }
    std::promise<void> done;
    async([&] {
        task();
        done.set_value();
    });
    done.get_future().wait();
}

void DispatchQueue::run() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> lock(_mutex);
            _cv.wait(lock, [this] { return _stopping || !_tasks.empty(); });
            // _stopping alone does not end the loop; it returns only once the deque is empty, so
            // the destructor's join waits for every task already queued.
            if (_tasks.empty()) return;
            task = std::move(_tasks.front());
            _tasks.pop_front();
        }
        task();
    }
}
