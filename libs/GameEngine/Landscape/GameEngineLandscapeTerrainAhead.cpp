#include "GameEngineLandscapeTerrainAhead.h"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <system_error>

#include "GameEngineLandscape.h"
#include "GameEngineLandscapeShapeBezier.h"
#include "GameEngineTriangulator.h"
#include "TaskQueue.h"

namespace {

// Cutting threads at most: a shape's strips and fill take a little longer
// than its body, so two keep up with the body thread.
constexpr unsigned kMaxCutters = 2;

// Worker threads kept from one load to the next: starting threads costs a
// load more than a quarter of a millisecond. One load at a time has them.
struct KeptQueues {
    std::mutex inUse;
    std::vector<std::unique_ptr<DispatchQueue>> queues;
};

KeptQueues& keptQueues() {
    static KeptQueues kept;
    return kept;
}

// The cores this process may run on.
unsigned usableCores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return unsigned(CPU_COUNT(&set));
    return std::thread::hardware_concurrency();
}

// How long a wait watches for a change before it sleeps: longer than a load
// of the largest level spends waiting, so a thread woken from sleep (which
// can take longer than making a shape) is the exception.
constexpr auto kWatch = std::chrono::microseconds(3000);
// Watching takes a core for each thread that waits (the loading thread, the
// body thread and the cutting threads) and two to spare.
constexpr unsigned kCoresToWatch = 2 + kMaxCutters + 2;

inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

}  // namespace

template <class Ready, class BeforeSleep>
void GameEngineLandscapeTerrainAhead::waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                                                Ready ready, BeforeSleep beforeSleep) {
    if (ready()) return;
    if (_spin) {
        const auto until = std::chrono::steady_clock::now() + kWatch;
        uint64_t seen = _changes.load(std::memory_order_relaxed);
        lock.unlock();
        for (unsigned n = 1;; ++n) {
            relax();
            if (_changes.load(std::memory_order_acquire) != seen) {
                lock.lock();
                if (ready()) return;
                seen = _changes.load(std::memory_order_relaxed);
                lock.unlock();
            }
            if (n % 64 == 0 && std::chrono::steady_clock::now() > until) break;
        }
        lock.lock();
    }
    while (!ready()) {
        beforeSleep();
        cv.wait(lock);
    }
}

GameEngineLandscapeTerrainAhead::GameEngineLandscapeTerrainAhead(GameEngineLandscape& landscape, bool makeAhead)
    : _landscape(landscape) {
    const unsigned cores = usableCores();
    _spin = cores >= kCoresToWatch;
    std::vector<std::function<void()>> jobs;
    if (makeAhead && cores >= 2) {
        jobs.emplace_back([this] { makeBodies(); });
        const unsigned cutters = std::clamp(cores - 2, 1u, kMaxCutters);
        for (unsigned i = 0; i < cutters; ++i) jobs.emplace_back([this] { cut(); });
    }
    // Without threads the load makes everything itself.
    if (!jobs.empty() && keptQueues().inUse.try_lock()) {
        KeptQueues& kept = keptQueues();
        try {
            while (kept.queues.size() < jobs.size())
                kept.queues.push_back(std::make_unique<DispatchQueue>("terrain ahead"));
            _running = jobs.size();
            for (size_t k = 0; k < jobs.size(); ++k)
                kept.queues[k]->async([this, job = std::move(jobs[k])] {
                    job();
                    const std::lock_guard<std::mutex> lock(_mutex);
                    if (--_running == 0) _jobsDone.notify_all();
                });
            _holdsQueues = true;
        } catch (const std::system_error&) {
            kept.inUse.unlock();
        }
    }
    if (!_holdsQueues) _shapesDone = _bodiesDone = true;
    _shaping = _holdsQueues;
}

GameEngineLandscapeTerrainAhead::~GameEngineLandscapeTerrainAhead() { stopAndJoin(); }

void GameEngineLandscapeTerrainAhead::stopAndJoin() {
    {
        const std::lock_guard<std::mutex> lock(_mutex);
        _stop = true;
        changed();
    }
    _shapeMade.notify_all();
    _cutReady.notify_all();
    if (!_holdsQueues) return;
    {
        // Notified under the lock, so this goes only once no job touches it.
        std::unique_lock<std::mutex> lock(_mutex);
        _jobsDone.wait(lock, [&] { return _running == 0; });
    }
    keptQueues().inUse.unlock();
    _holdsQueues = false;
}

bool GameEngineLandscapeTerrainAhead::isCurveShape(const Value& dict) {
    return dict.isDictionary() && GameEngineLandscape::nodeClassName(dict) == "GameEngineLandscapeShapeBezier";
}

void GameEngineLandscapeTerrainAhead::fail(std::exception_ptr failure) {
    const std::lock_guard<std::mutex> lock(_mutex);
    if (!_failure) _failure = failure;
}

void GameEngineLandscapeTerrainAhead::add(Value&& dict) {
    // Only this thread touches the dictionaries; a stored one keeps its
    // address while others are added.
    _dicts.push_back(std::move(dict));
    if (!_shaping) return;
    const Value& stored = _dicts.back();
    if (!isCurveShape(stored)) {
        endShapes();
        return;
    }
    // The shape's node and outline are made here, as soon as its dictionary
    // is read (handing it to another thread would cost more than making
    // it); the body thread gives it its body.
    Slot slot;
    slot.dict = &stored;
    {
        const GameEngineLandscapeShapeBezier::Deferred deferred(true);
        slot.node = _landscape.makeNode(stored);
    }
    slot.shape = dynamic_cast<GameEngineLandscapeShapeBezier*>(slot.node.get());
    // A persistent node is activated as soon as it is made, which this
    // thread does after the body thread; nothing after it may be made first.
    const bool last = slot.node && slot.node->persistant();
    {
        const std::lock_guard<std::mutex> lock(_mutex);
        _slots.push_back(std::move(slot));
        changed();
    }
    _shapeMade.notify_one();
    if (last) endShapes();
}

void GameEngineLandscapeTerrainAhead::endShapes() {
    _shaping = false;
    {
        const std::lock_guard<std::mutex> lock(_mutex);
        _shapesDone = true;
        changed();
    }
    _shapeMade.notify_one();
}

void GameEngineLandscapeTerrainAhead::restart() {
    stopAndJoin();
    // Only this thread is left: the shapes made so far go, bodies and all.
    _slots.clear();
    _toCut.clear();
    _dicts.clear();
    _failure = nullptr;
    _shapesDone = _bodiesDone = true;
    _shaping = false;
}

GameEngineLandscapeTerrainAhead::Take GameEngineLandscapeTerrainAhead::takeNext(
    Ref<GameEngineLandscapeNode>& node, std::unique_ptr<GameEngineLandscapeShapeBezierGeometry>& worked,
    const Value*& dict, bool wait) {
    if (_shaping) endShapes();  // the file is read: no more shapes come
    std::unique_lock<std::mutex> lock(_mutex);
    const size_t i = _taken;
    const auto bodied = [&] { return (i < _slots.size() && _slots[i].bodied) || _bodiesDone; };
    if (!wait && !bodied()) return Take::NotReady;
    waitUntil(lock, _slotReady, bodied);
    if (i >= _slots.size() || !_slots[i].bodied) {
        if (_failure) {
            std::exception_ptr failure = _failure;
            _failure = nullptr;
            std::rethrow_exception(failure);
        }
        return Take::Done;
    }
    Slot& slot = _slots[i];
    if (slot.cut == Cut::Queued) {
        // No cutting thread has begun on it: cut it here rather than wait.
        _toCut.erase(std::find(_toCut.begin(), _toCut.end(), i));
        slot.cut = Cut::Cutting;
        lock.unlock();
        cutSlot(slot);
        lock.lock();
    }
    if (!wait && slot.cut == Cut::Cutting) return Take::NotReady;
    waitUntil(lock, _slotReady, [&] { return slot.cut != Cut::Cutting; });
    ++_taken;
    node = std::move(slot.node);
    worked = std::move(slot.worked);
    dict = slot.dict;
    return Take::Taken;
}

std::vector<Value> GameEngineLandscapeTerrainAhead::finish() {
    stopAndJoin();
    _slots.clear();
    _toCut.clear();
    if (_failure) {
        std::exception_ptr failure = _failure;
        _failure = nullptr;
        std::rethrow_exception(failure);
    }
    std::vector<Value> dicts;
    dicts.reserve(_dicts.size());
    for (Value& d : _dicts) dicts.push_back(std::move(d));
    _dicts.clear();
    return dicts;
}

void GameEngineLandscapeTerrainAhead::makeBodies() {
    for (size_t i = 0;; ++i) {
        Slot* slot = nullptr;
        {
            std::unique_lock<std::mutex> lock(_mutex);
            waitUntil(lock, _shapeMade, [&] { return _stop || i < _slots.size() || _shapesDone; });
            if (_stop || i >= _slots.size()) break;
            slot = &_slots[i];
        }
        bool toCut = false;
        if (slot->shape && slot->shape->bodyPending()) {
            try {
                slot->shape->finishBody();
            } catch (...) {
                fail(std::current_exception());
                break;
            }
            toCut = slot->shape->drawingPending();
        }
        {
            const std::lock_guard<std::mutex> lock(_mutex);
            slot->bodied = true;
            slot->cut = toCut ? Cut::Queued : Cut::Done;
            if (toCut) _toCut.push_back(i);
            changed();
        }
        if (toCut) _cutReady.notify_one();
        _slotReady.notify_all();
    }
    {
        const std::lock_guard<std::mutex> lock(_mutex);
        _bodiesDone = true;
        changed();
    }
    _cutReady.notify_all();
    _slotReady.notify_all();
}

void GameEngineLandscapeTerrainAhead::cut() {
    // Outlines repeated within the level are cut once on this thread.
    const GameEngineTriangulator::RepeatScope repeats;
    for (;;) {
        Slot* slot = nullptr;
        {
            std::unique_lock<std::mutex> lock(_mutex);
            waitUntil(lock, _cutReady, [&] { return _stop || !_toCut.empty() || _bodiesDone; });
            if (_stop || _toCut.empty()) break;
            slot = &_slots[_toCut.front()];
            _toCut.pop_front();
            slot->cut = Cut::Cutting;
        }
        cutSlot(*slot);
    }
}

void GameEngineLandscapeTerrainAhead::cutSlot(Slot& slot) {
    std::unique_ptr<GameEngineLandscapeShapeBezierGeometry> worked;
    try {
        worked = slot.shape->workOutDrawing(*slot.dict);
    } catch (...) {
        worked = nullptr;  // the loading thread works them out itself
    }
    {
        const std::lock_guard<std::mutex> lock(_mutex);
        slot.worked = std::move(worked);
        slot.cut = Cut::Done;
        changed();
    }
    _slotReady.notify_all();
}
