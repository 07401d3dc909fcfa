#pragma once
// Helpers of the scene-graph tests: the message of a failed assertion,
// entering and leaving a node by hand, the director's touch dispatcher, and
// nodes that write their lifecycle messages to a journal.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Assert.h"
#include "CCDirector.h"
#include "CCGLView.h"
#include "CCNode.h"
#include "CCScene.h"
#include "CCTouchDispatcher.h"

using Journal = std::vector<std::string>;

// The message of the assertion f fails, or "(no assertion)".
inline std::string assertionMessage(const std::function<void()>& f) {
    try {
        f();
    } catch (const AssertionError& e) {
        return e.message();
    }
    return "(no assertion)";
}

// A case whose director draws into a view of Width x Height points; the view
// needs a GLES 2.0 context.
template <int Width, int Height>
class ViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        view = CCGLView::viewWithFrame(CGRectMake(0, 0, Width, Height));
        ASSERT_TRUE(view) << "no GLES 2.0 context";
        CCDirector::sharedDirector()->setView(view);
    }
    Ref<CCGLView> view;
};

inline CCTouchDispatcher* dispatcher() { return CCDirector::sharedDirector()->touchDispatcher(); }

// What the director does to a node that comes on stage, and that leaves it.
inline void enter(CCNode* node) {
    node->onEnter();
    node->onEnterTransitionDidFinish();
}

inline void leave(CCNode* node) {
    node->onExitTransitionDidStart();
    node->onExit();
}

// A Base (a node class) that writes "<name>.<message>" to the journal for
// each lifecycle message before passing it on.
template <class Base>
class LifecycleRecorder : public Base {
public:
    LifecycleRecorder(std::string name, Journal* journal) : name(std::move(name)), _journal(journal) {}

    void onEnter() override {
        _journal->push_back(name + ".onEnter");
        Base::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        _journal->push_back(name + ".onEnterTransitionDidFinish");
        Base::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        _journal->push_back(name + ".onExitTransitionDidStart");
        Base::onExitTransitionDidStart();
    }
    void onExit() override {
        _journal->push_back(name + ".onExit");
        Base::onExit();
    }
    void cleanup() override {
        _journal->push_back(name + ".cleanup");
        Base::cleanup();
    }

    std::string name;

private:
    Journal* _journal;
};

// A scene that writes its lifecycle messages to a journal.
class RecordingScene : public LifecycleRecorder<CCScene> {
public:
    using LifecycleRecorder::LifecycleRecorder;
    static Ref<RecordingScene> named(const std::string& name, Journal& journal) {
        Ref<RecordingScene> s(new RecordingScene(name, &journal));
        s->init();
        return s;
    }
};
