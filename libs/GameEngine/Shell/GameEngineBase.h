#pragma once
// The engine root. `Instance` brings the engine to life: on the first call it
// creates every engine service in one fixed order (the table in
// GameEngineBase.cpp) and the engine object itself, which is the game's
// subclass registered under the class name "GameEngine". The root also keeps
// two observer lists: objects told when the application becomes active, and
// objects told when the GL context was reloaded.

#include <mutex>
#include <string>
#include <vector>

#include "Ref.h"

// Observers of the application becoming active implement this.
class ApplicationDidBecomeActiveObserver {
public:
    virtual ~ApplicationDidBecomeActiveObserver() = default;
    virtual void applicationDidBecomeActive() = 0;
};

// Observers of a GL context reload implement this.
class ReloadOpenGLContextObserver {
public:
    virtual ~ReloadOpenGLContextObserver() = default;
    virtual void reloadOpenGLContext() = 0;
};

class GameEngineBase : public Object {
public:
    // The engine object, creating it and every engine service on the first call.
    static GameEngineBase* Instance();
    // The engine object when the engine has started, else null.
    static GameEngineBase* existing();
    // Logs the engine version, the game name and the store id, and warns of
    // an empty game name and of a bundle without a URL scheme.
    static void sanityCheck();

    // The names of the start-up table in the order `Instance` went through
    // them (tests check the order).
    static const std::vector<std::string>& startupJournal();

    GameEngineBase() = default;

    // Shows the game's first scene; the game's engine class must override it.
    virtual void runGame();
    // The back key; YES tells the platform the key was used.
    virtual bool onBackKey() { return true; }
    // Tells the application-active observers.
    virtual void applicationDidBecomeActive();

    // Observers are retained; each list has its own lock. A notification
    // walks a copy of the list taken under the lock, so an observer may
    // register or unregister (itself or another) while it is told.
    void registerApplicationDidBecomeActiveObserver(Object* observer);
    void unRegisterApplicationDidBecomeActiveObserver(Object* observer);
    void notifyApplicationDidBecomeActiveObservers();
    void registerReloadOpenGLContextObserver(Object* observer);
    void unRegisterReloadOpenGLContextObserver(Object* observer);
    void notifyReloadOpenGLContextObservers();

    std::vector<Ref<Object>> targetsApplicationDidBecomeActive() const;
    std::vector<Ref<Object>> targetsReloadOpenGLContext() const;

private:
    struct ObserverList {
        mutable std::recursive_mutex mutex;
        std::vector<Ref<Object>> targets;
        void add(Object* observer);
        void remove(Object* observer);
        std::vector<Ref<Object>> snapshot() const;
    };
    ObserverList _targetsApplicationDidBecomeActive;
    ObserverList _targetsReloadOpenGLContext;
};
