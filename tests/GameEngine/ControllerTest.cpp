/*
 * Drives the controller and accelerometer singletons the way the platform would.
 * GameControllerInput turns keyboard key names, SDL buttons and trigger axes into controller key
 * codes and hands them to GameEngineGameController. The controller marks held keys and offers each
 * press and release to the running scene's layers in child order until one returns true. It also
 * tracks which SDL pads are connected and keeps one of them, whose left stick and the lean keys
 * set the tilt that GameEngineAccelerometer reports while started. Both are shared singletons
 * whose state outlives a test, so several tests release the keys, pads and readers they used.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <utility>
#include <vector>

#include "CCAccelerometer.h"
#include "CCDirector.h"
#include "CCLayer.h"
#include "CCScene.h"
#include "GameControllerInput.h"
#include "GameEngineAccelerometer.h"
#include "GameEngineGameController.h"
#include "TestSupport.h"

namespace {

// A layer that records what the controller tells it.
class RecordingLayer : public CCLayer, public GameEngineGameControllerDelegate {
public:
    // Records the press and answers with takesKeys; a true answer stops the controller from
    // offering the key to any layer added after this one.
    bool onControllerKeyDown(int key) override {
        events.emplace_back("down", key);
        return takesKeys;
    }
    bool onControllerKeyUp(int key) override {
        events.emplace_back("up", key);
        return takesKeys;
    }
    // The tests expect this only when the first pad arrives or the last one leaves, not once per
    // pad.
    void gameControllerConnectionChanged() override { ++connectionChanges; }

    // False by default so a layer passes keys on; the fixture sets it on its second layer only.
    bool takesKeys = false;
    // Pairs of "down" or "up" with the key code, in the order they arrived; tests compare whole
    // sequences so an extra or missing event fails them.
    std::vector<std::pair<std::string, int>> events;
    int connectionChanges = 0;
};

using Events = std::vector<std::pair<std::string, int>>;

// A running scene with two listening layers, the second one taking keys.
struct SceneFixture {
    // Both layers are added before the scene is pushed, and setNextScene is called so the pushed
    // scene becomes the running one; without a running scene the controller delivers nothing.
    SceneFixture() {
        first->init();
        second->init();
        second->takesKeys = true;
        scene->addChild(first.get());
        scene->addChild(second.get());
        CCDirector::sharedDirector()->pushScene(scene.get());
        CCDirector::sharedDirector()->setNextScene();
    }
    Ref<CCScene> scene = CCScene::node();
    Ref<RecordingLayer> first = makeRef<RecordingLayer>();
    Ref<RecordingLayer> second = makeRef<RecordingLayer>();
};

// Several names share a code, so "Left" and "A" both give 11 and "Return" and "Space" both give 1;
// an empty or unknown name gives 0, which the handler treats as no controller key.
TEST(Controller, KeyboardAndControllerElementsMapToKeyCodes) {
    struct NameCase {
        const char* name;
        int code;
    };
    const NameCase names[] = {
        {"Left", 11}, {"A", 11}, {"Up", 6}, {"W", 6}, {"Down", 8}, {"S", 8},
        {"Right", 14}, {"D", 14}, {"Escape", 9}, {"Return", 1}, {"Space", 1}, {"Backspace", 2},
        {"R", 3}, {"G", 4}, {"", 0}, {"Q", 0},
    };
    for (const NameCase& c : names) EXPECT_EQ(GameControllerInput::keyForKeyName(c.name), c.code) << c.name;

    struct ButtonCase {
        int button;
        int code;
    };
    // Pad buttons reuse the keyboard's codes where they match (A and Return are 1, Start and
    // Escape are 9), while Back and the left stick press give 0.
    const ButtonCase buttons[] = {
        {SDL_CONTROLLER_BUTTON_A, 1},
        {SDL_CONTROLLER_BUTTON_B, 2},
        {SDL_CONTROLLER_BUTTON_X, 3},
        {SDL_CONTROLLER_BUTTON_Y, 4},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 5},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 7},
        {SDL_CONTROLLER_BUTTON_START, 9},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 11},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, 12},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 13},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 14},
        {SDL_CONTROLLER_BUTTON_BACK, 0},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, 0},
    };
    for (const ButtonCase& c : buttons) EXPECT_EQ(GameControllerInput::keyForButton(c.button), c.code) << c.button;

    // Only the two triggers count as keys, with the same codes as Up (6) and Down (8); any other
    // axis gives 0.
    EXPECT_EQ(GameControllerInput::keyForTriggerAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT), 6);
    EXPECT_EQ(GameControllerInput::keyForTriggerAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT), 8);
    EXPECT_EQ(GameControllerInput::keyForTriggerAxis(SDL_CONTROLLER_AXIS_LEFTX), 0);
}

TEST(Controller, KeysReachLayersUntilOneTakesThemAndRepeatsAreDropped) {
    SceneFixture f;
    auto* controller = GameEngineGameController::Instance();
    // After this second press, a single release leaves key 14 up and the layers see one "down", so
    // the repeat was neither sent nor counted.
    GameControllerInput::handleKeyName("Right", true);
    GameControllerInput::handleKeyName("Right", true);  // no release between
    EXPECT_TRUE(controller->isKeyDown(14));
    GameControllerInput::handleKeyName("Right", false);
    EXPECT_FALSE(controller->isKeyDown(14));
    GameControllerInput::handleKeyName("Q", true);  // not a controller key

    // Both layers hear the key because the first does not take it; "Q" gave code 0 and added
    // nothing.
    EXPECT_EQ(f.first->events, (Events{{"down", 14}, {"up", 14}}));
    EXPECT_EQ(f.second->events, (Events{{"down", 14}, {"up", 14}}));

    // The first layer taking the key keeps it from the second.
    f.first->takesKeys = true;
    // Sends code 1 straight to the controller, skipping the name lookup; the second layer stays at
    // 2 events because the first now returns true.
    controller->notifyKeyEvent(1, true);
    EXPECT_EQ(f.second->events.size(), 2u);
    EXPECT_EQ(f.first->events.back(), (std::pair<std::string, int>{"down", 1}));
}

TEST(Controller, PauseIsAPressAndReleaseAtOnce) {
    SceneFixture f;
    // Escape gives 9, pause, whose press sends down and up together, so 9 is never marked held and
    // the later release adds no third event.
    GameControllerInput::handleKeyName("Escape", true);
    EXPECT_FALSE(GameEngineGameController::Instance()->isKeyDown(9));
    GameControllerInput::handleKeyName("Escape", false);
    EXPECT_EQ(f.first->events, (Events{{"down", 9}, {"up", 9}}));
}

TEST(Controller, TwoKeysOfOneCodeAreCounted) {
    SceneFixture f;
    auto* controller = GameEngineGameController::Instance();
    // Left and A both give 11; the key reads up only once both are released, while the layers hear
    // one down at the first press and one up at the last release.
    GameControllerInput::handleKeyName("Left", true);
    GameControllerInput::handleKeyName("A", true);
    GameControllerInput::handleKeyName("Left", false);
    EXPECT_TRUE(controller->isKeyDown(11)) << "A still holds lean back";
    // This release finds no second holder to drop, so A alone keeps 11 held.
    GameControllerInput::handleKeyName("left", false);  // already up: nothing
    EXPECT_TRUE(controller->isKeyDown(11));
    GameControllerInput::handleKeyName("A", false);
    EXPECT_FALSE(controller->isKeyDown(11));
    EXPECT_EQ(f.first->events, (Events{{"down", 11}, {"up", 11}}));
    EXPECT_EQ(controller->connectedController(), 0) << "the keyboard is not a connected controller";
}

// Tilt is reported only after start. Left gives +kFullLeanTilt and D the negative, so both held
// cancel to 0 and dropping Left leaves -kFullLeanTilt. The stick counts only with a connected pad:
// X of 0.5 gives -0.5 × kFullLeanTilt, the same sign as D. Stick, pad and reader are reset at the
// end for later tests.
TEST(Accelerometer, LeanKeysAndTheLeftStickTiltWhileStarted) {
    SceneFixture f;
    auto* reader = GameEngineAccelerometer::Instance();
    auto* controller = GameEngineGameController::Instance();
    GameControllerInput::handleKeyName("Left", true);
    EXPECT_FLOAT_EQ(reader->getDataY(), 0.0f) << "not started";
    reader->start();
    EXPECT_FLOAT_EQ(reader->getDataY(), GameEngineAccelerometer::kFullLeanTilt);
    GameControllerInput::handleKeyName("D", true);
    EXPECT_FLOAT_EQ(reader->getDataY(), 0.0f) << "both leans cancel";
    GameControllerInput::handleKeyName("Left", false);
    EXPECT_FLOAT_EQ(reader->getDataY(), -GameEngineAccelerometer::kFullLeanTilt);
    GameControllerInput::handleKeyName("D", false);
    // A stick needs a connected controller; half right leans half forward.
    controller->gameControllerDidConnect(7);
    controller->setLeftStickX(0.5f);
    EXPECT_FLOAT_EQ(reader->getDataY(), -0.5f * GameEngineAccelerometer::kFullLeanTilt);
    controller->setLeftStickX(0);
    controller->gameControllerDidDisconnect(7);
    reader->stop();
}

// Without a SceneFixture the press is dropped before it is even marked held.
TEST(Controller, NothingHappensWithoutARunningScene) {
    auto* controller = GameEngineGameController::Instance();
    controller->notifyKeyEvent(12, true);
    EXPECT_FALSE(controller->isKeyDown(12));
}

// Layers hear only the change between no pad and some pad. The kept pad is the one connected last;
// when it leaves, the one still connected is kept instead. Disconnecting never releases keys, so
// key 3 stays held after every pad is gone, and with no pad the kept id is 0.
TEST(Controller, LayersHearOnlyWhetherAControllerIsThere) {
    SceneFixture f;
    auto* controller = GameEngineGameController::Instance();
    EXPECT_EQ(controller->leftStickX(), 0.0f);
    controller->gameControllerDidConnect(7);
    EXPECT_EQ(controller->connectedController(), kGameEngineControllerPlatform);
    EXPECT_EQ(f.first->connectionChanges, 1);
    controller->gameControllerDidConnect(8);  // one was already there
    EXPECT_EQ(f.first->connectionChanges, 1);

    controller->notifyKeyEvent(3, true);
    // One leaving while another stays: still connected, the other kept.
    controller->gameControllerDidDisconnect(7);
    EXPECT_EQ(controller->connectedController(), kGameEngineControllerPlatform);
    EXPECT_EQ(controller->controllerId(), 8);
    EXPECT_EQ(f.first->connectionChanges, 1);
    controller->gameControllerDidConnect(7);
    controller->gameControllerDidDisconnect(7);  // the kept one leaves: the other takes its place
    EXPECT_EQ(controller->controllerId(), 8);
    EXPECT_EQ(f.first->connectionChanges, 1);

    controller->gameControllerDidDisconnect(8);
    EXPECT_EQ(controller->connectedController(), kGameEngineControllerNone);
    EXPECT_EQ(controller->controllerId(), 0);
    EXPECT_EQ(f.first->connectionChanges, 2);
    EXPECT_EQ(f.second->connectionChanges, 2);
    EXPECT_TRUE(controller->isKeyDown(3));  // keys still down stay marked
    EXPECT_EQ(controller->connectedControllerLast(), kGameEngineControllerNone);
}

namespace {

// SDL's virtual game controllers stand for plugged-in pads: attaching and
// detaching one, and pressing its buttons, raise the events a real pad does.
struct VirtualPad {
    // Declares every standard axis and button so SDL exposes the device as a game controller; the
    // device index SDL_JoystickAttachVirtualEx returns is turned into the instance id that SDL's
    // events carry, or -1 when attaching fails.
    static SDL_JoystickID attach() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
        desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
        desc.name = "test pad";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        return index < 0 ? -1 : SDL_JoystickGetDeviceInstanceID(index);
    }
    // Device indexes shift as pads come and go, so the index is found again by matching the
    // instance id.
    static void detach(SDL_JoystickID id) {
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }
    // Sets the button down, then up, with an update after each, so SDL raises both a press and a
    // release event.
    static void press(SDL_JoystickID id, int button) {
        SDL_Joystick* joystick = SDL_JoystickFromInstanceID(id);
        ASSERT_TRUE(joystick);
        for (Uint8 state : {Uint8(1), Uint8(0)}) {
            SDL_JoystickSetVirtualButton(joystick, button, state);
            SDL_JoystickUpdate();
        }
    }
    // 16384 of SDL's 32767 axis range is about 0.5, the value the stick checks expect.
    static void tilt(SDL_JoystickID id, int axis, Sint16 value) {
        SDL_Joystick* joystick = SDL_JoystickFromInstanceID(id);
        ASSERT_TRUE(joystick);
        SDL_JoystickSetVirtualAxis(joystick, axis, value);
        SDL_JoystickUpdate();
    }
};

}  // namespace

// Every controller plugged in sends keys; unplugging one leaves the other
// working, and the lean follows the stick of the one kept.
TEST(Controller, ASecondControllerWorksBesideTheFirstAndGoesOnWithoutIt) {
    // start comes before any pad attaches so the connections are seen; stop ends it at the end of
    // the test.
    SceneFixture f;
    GameControllerInput::start();
    auto* controller = GameEngineGameController::Instance();
    const SDL_JoystickID first = VirtualPad::attach();
    ASSERT_GE(first, 0) << SDL_GetError();
    EXPECT_EQ(controller->connectedController(), kGameEngineControllerPlatform);
    const SDL_JoystickID second = VirtualPad::attach();
    ASSERT_GE(second, 0) << SDL_GetError();
    // The controller id is the SDL instance id plus one, and 0 means no pad.
    EXPECT_EQ(controller->controllerId(), int64_t(second) + 1) << "the latest is kept";
    EXPECT_EQ(f.first->connectionChanges, 1);

    // Both pads' buttons reach the layers: A gives 1 and B gives 2, each as a down and up pair.
    VirtualPad::press(first, SDL_CONTROLLER_BUTTON_A);
    VirtualPad::press(second, SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(f.first->events, (Events{{"down", 1}, {"up", 1}, {"down", 2}, {"up", 2}}));
    // Only the kept controller's stick leans.
    VirtualPad::tilt(first, SDL_CONTROLLER_AXIS_LEFTX, 16384);
    // The first pad's stick position stays set in SDL and is read once that pad becomes the kept
    // one.
    EXPECT_EQ(controller->leftStickX(), 0.0f);

    VirtualPad::detach(second);
    EXPECT_EQ(controller->connectedController(), kGameEngineControllerPlatform);
    EXPECT_EQ(controller->controllerId(), int64_t(first) + 1);
    EXPECT_EQ(f.first->connectionChanges, 1) << "a controller is still there";
    // 16384/32767 is about 0.50002, inside the 1e-3 tolerance.
    EXPECT_NEAR(controller->leftStickX(), 0.5f, 1e-3) << "read from where the first's stick stands";
    VirtualPad::press(first, SDL_CONTROLLER_BUTTON_X);
    // The four earlier events plus X's down and up (code 3) make six.
    EXPECT_EQ(f.first->events.size(), 6u);
    EXPECT_EQ(f.first->events.back(), (std::pair<std::string, int>{"up", 3}));

    VirtualPad::detach(first);
    EXPECT_EQ(controller->connectedController(), kGameEngineControllerNone);
    EXPECT_EQ(f.first->connectionChanges, 2);
    GameControllerInput::stop();
}

// Image names depend on both the code and the pad family; an empty name means none exists, as for
// 10, 15 and 0 in the families shown and for any code under kGameEngineControllerNone checked
// here.
TEST(Controller, ButtonImagesFollowTheControllerFamily) {
    struct Case {
        int code;
        int family;
        const char* image;
    };
    const Case cases[] = {
        {7, kGameEngineControllerPlatform, "buttonL1_iOSa.png"},
        {1, kGameEngineControllerPlatform, "buttonA_iOS.png"},
        {9, kGameEngineControllerPlatform, "buttonPause_iOS.png"},
        {10, kGameEngineControllerPlatform, ""},
        {19, kGameEngineControllerPlatform, "buttonStick_iOS.png"},
        {9, kGameEngineControllerMoga, "buttonStart_Moga.png"},
        {6, kGameEngineControllerMogaPro, "buttonR2_Moga.png"},
        {10, kGameEngineControllerASB, "buttonSelect_ASB.png"},
        {20, kGameEngineControllerASB, "buttonStick_ASB.png"},
        {7, kGameEngineControllerNone, ""},
        {15, kGameEngineControllerPlatform, ""},
        {0, kGameEngineControllerMoga, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GameEngineGameController::imageNameForButton(c.code, c.family), c.image)
            << c.code << " family " << c.family;
    }
    EXPECT_FALSE(GameEngineGameController::Instance()->getImageForButton(7));  // no controller
}

// correctReading writes out only for the two landscape sides and returns false for portrait, so
// the 9, 9 start values survive. Landscape right passes (0.25, -0.5) through; landscape left flips
// Y to 0.5 and keeps X.
TEST(Accelerometer, ReadingsAreCorrectedForTheLandscapeSide) {
    struct Case {
        int64_t orientation;
        bool read;
        float x, y;
    };
    const Case cases[] = {
        {kGameEngineOrientationLandscapeRight, true, 0.25f, -0.5f},
        {kGameEngineOrientationLandscapeLeft, true, 0.25f, 0.5f},
        {kGameEngineOrientationPortrait, false, 9, 9},
        {kGameEngineOrientationPortraitUpsideDown, false, 9, 9},
    };
    for (const Case& c : cases) {
        GameEngineAccelData out{9, 9};
        EXPECT_EQ(GameEngineAccelerometer::correctReading(0.25, -0.5, c.orientation, out), c.read);
        EXPECT_FLOAT_EQ(out.accelX, c.x);
        EXPECT_FLOAT_EQ(out.accelY, c.y);
    }
}

// start makes the reader the shared sensor's delegate and stop sets it back to null, so readings
// reach the reader only while active; the sensor asks for 60 updates a second, and reset clears
// the stored reading to 0.
TEST(Accelerometer, TakesTheSharedSensorWhileActive) {
    auto* reader = GameEngineAccelerometer::Instance();
    auto* sensor = CCAccelerometer::sharedAccelerometer();
    EXPECT_DOUBLE_EQ(sensor->updateInterval(), 1.0f / 60.0f);
    EXPECT_EQ(reader->deviceRotation(), kGameEngineOrientationLandscapeRight);
    reader->start();
    EXPECT_TRUE(reader->active());
    EXPECT_EQ(sensor->delegate(), reader);

    // The desktop window is held landscape right: readings pass unchanged.
    reader->accelerometer(sensor, CCAcceleration{0.1, 0.3, 0, 0});
    EXPECT_FLOAT_EQ(reader->getDataY(), 0.3f);
    EXPECT_FLOAT_EQ(reader->data().accelX, 0.1f);

    reader->stop();
    EXPECT_FALSE(reader->active());
    EXPECT_EQ(sensor->delegate(), nullptr);
    reader->reset();
    EXPECT_FLOAT_EQ(reader->getDataY(), 0.0f);
}

}  // namespace
