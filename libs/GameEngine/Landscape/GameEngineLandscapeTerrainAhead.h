#pragma once
// Makes a level's leading curve terrain while the level file is still being
// read. The loading thread hands over each node dictionary as the reader
// finishes it (add) and, while they are curve shapes, makes each one's node
// and outline right there; a body thread gives each its body and fixtures,
// in level order, and cutting threads work out the strips and fill. Shapes
// stop being made ahead at the first dictionary of any other kind, or after
// a shape that turns out persistent, so the physics world sees its bodies
// made in the same order as a load without this. The loading thread then
// takes each shape as it is ready (takeNext) and makes its drawing (GL).
//
// Only the body thread changes the physics world until it is done (takeNext
// answers Done): meanwhile the loading thread reads, makes shape outlines,
// drawing nodes and nodes that touch the world only when activated. The
// cutting threads read only the shape and dictionary they were handed, which
// nothing changes until the loading thread takes the shape.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

#include "GameEngineLandscapeShapeBezierGeometry.h"
#include "Ref.h"
#include "Value.h"

class GameEngineLandscape;
class GameEngineLandscapeNode;
class GameEngineLandscapeShapeBezier;

class GameEngineLandscapeTerrainAhead {
public:
    // Without makeAhead, or with fewer than two cores, nothing is made
    // ahead: the dictionaries are only collected.
    GameEngineLandscapeTerrainAhead(GameEngineLandscape& landscape, bool makeAhead);
    // Stops and joins every thread; the shapes made ahead and not taken are
    // dropped (their bodies go with them).
    ~GameEngineLandscapeTerrainAhead();
    GameEngineLandscapeTerrainAhead(const GameEngineLandscapeTerrainAhead&) = delete;
    GameEngineLandscapeTerrainAhead& operator=(const GameEngineLandscapeTerrainAhead&) = delete;

    // Loading thread, while the file is read: the next node dictionary (a
    // leading curve shape's node is made here, its body left to the body
    // thread). What making it throws is thrown here.
    void add(Value&& dict);
    // Loading thread: the reader starts the list over. Everything made ahead
    // is dropped and nothing more is; the dictionaries are collected anew.
    void restart();
    // Loading thread, once the file is read: the next shape made ahead, in
    // level order, once the body thread has made its body and its strips
    // and fill are worked out (the loading thread cuts them itself when no
    // cutting thread has begun). node is null for a dictionary taken ahead
    // of which no node could be made, as createNode gives; dict is the
    // shape's dictionary. Done once the body thread has stopped short of it;
    // NotReady only without wait. An exception thrown while making a shape
    // ahead is thrown here.
    enum class Take { Taken, NotReady, Done };
    Take takeNext(Ref<GameEngineLandscapeNode>& node, std::unique_ptr<GameEngineLandscapeShapeBezierGeometry>& worked,
                  const Value*& dict, bool wait);
    // Loading thread, once the file is read: the dictionaries so far (all
    // of them), which stay in place until finish.
    size_t dictCount() const { return _dicts.size(); }
    const Value& dictAt(size_t i) const { return _dicts[i]; }
    // Whether a dictionary names the plain curve shape class, the one made
    // ahead.
    static bool isCurveShape(const Value& dict);
    // Loading thread, once the file is read: joins every thread and hands
    // over the dictionaries, in level order. The shapes made ahead and not
    // taken are dropped.
    std::vector<Value> finish();

private:
    enum class Cut { None, Queued, Cutting, Done };
    struct Slot {
        Ref<GameEngineLandscapeNode> node;
        GameEngineLandscapeShapeBezier* shape = nullptr;
        const Value* dict = nullptr;
        bool bodied = false;  // the body thread is done with it
        Cut cut = Cut::None;
        std::unique_ptr<GameEngineLandscapeShapeBezierGeometry> worked;
    };

    // No more shapes are made ahead (loading thread).
    void endShapes();
    void makeBodies();
    void cut();
    // Works out one slot's strips and fill (any thread; the caller marks it
    // Cutting, under the lock).
    void cutSlot(Slot& slot);
    void fail(std::exception_ptr failure);
    // Marks a change a waiting thread may be looking for (under the lock).
    void changed() { _changes.fetch_add(1, std::memory_order_release); }
    // Waits, the lock held, until ready() holds. With cores to spare, a
    // thread first watches for changes for a while without sleeping: a
    // handover between threads that sleep can take longer than making a
    // shape. beforeSleep runs (under the lock) each time it goes to sleep.
    template <class Ready, class BeforeSleep>
    void waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, Ready ready,
                   BeforeSleep beforeSleep);
    template <class Ready>
    void waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, Ready ready) {
        waitUntil(lock, cv, ready, [] {});
    }
    void stopAndJoin();

    GameEngineLandscape& _landscape;
    std::mutex _mutex;
    std::condition_variable _shapeMade;  // the body thread waits for the next shape
    std::condition_variable _cutReady;   // the cutting threads wait for a shape
    std::condition_variable _slotReady;  // the loading thread waits for a shape made and cut
    std::deque<Value> _dicts;  // an element keeps its address while others are added
    std::deque<Slot> _slots;   // the dictionaries taken ahead, from the first on
    std::deque<size_t> _toCut;
    size_t _taken = 0;             // slots the loading thread has taken
    bool _shaping = false;         // add() makes the leading shapes (loading thread only)
    bool _shapesDone = false;      // no more shapes come
    bool _bodiesDone = false;      // the body thread makes no more
    bool _stop = false;
    std::exception_ptr _failure;
    bool _holdsQueues = false;  // the kept worker threads run this load's jobs
    size_t _running = 0;        // jobs not yet returned
    std::condition_variable _jobsDone;
    bool _spin = false;         // waits watch before they sleep
    std::atomic<uint64_t> _changes{0};
};
