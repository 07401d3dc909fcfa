#pragma once
// Work handed between threads: the main-thread queue, drained once per frame
// by the director and, while no frames are drawn, by the run loop as work
// arrives (or by a test), and serial dispatch queues over a worker thread.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class MainThreadQueue {
public:
    static MainThreadQueue& shared();
    // Queues work for the main thread; callable from any thread. When the
    // queue was empty, the wake-up function (if set) is called, on the
    // posting thread, so a main thread asleep between frames drains it.
    void post(std::function<void()> task);
    // The function that wakes the main thread's run loop; null for none.
    void setWakeup(void (*wakeup)()) { _wakeup.store(wakeup); }
    // Runs the tasks queued so far, in order; returns how many ran. Tasks
    // queued while draining wait for the next call. The director drains once
    // a frame, so an empty queue costs a lock and no allocation, and the
    // queue's storage is reused from frame to frame.
    size_t drain();
    size_t pending() const;
    // Drops every queued task (between tests).
    void clear();

private:
    mutable std::mutex _mutex;
    std::vector<std::function<void()>> _tasks;
    std::atomic<void (*)()> _wakeup{nullptr};
};

class DispatchQueue {
public:
    explicit DispatchQueue(std::string label);
    // Runs what is queued, then stops the worker.
    ~DispatchQueue();
    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;

    void async(std::function<void()> task);
    // Runs the task on the queue and waits for it.
    void sync(const std::function<void()>& task);
    const std::string& label() const { return _label; }

private:
    void run();
    std::string _label;
    std::mutex _mutex;
    std::condition_variable _cv;
    std::deque<std::function<void()>> _tasks;
    bool _stopping = false;
    std::thread _worker;
};
