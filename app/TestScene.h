#pragma once
// The first scenes until the game has its own:
// - "layers": a vertical gradient over the whole window with three coloured
//   squares;
// - "actions": a white square sprite moved by a sequence of eased moves,
//   for checking that actions move things over time;
// - "text": a bitmap-font label, a TrueType label, an atlas label and a menu
//   whose "Play" item turns the background dark blue.

#include <string>

#include "Ref.h"

class CCScene;

bool isTestSceneName(const std::string& name);
// The named scene, or null for an unknown name.
Ref<CCScene> makeTestScene(const std::string& name = "layers");

// Every test scene registers its maker under its name; each scene of a later
// part lives in its own source beside this one and registers with a static
// TestSceneRegistrar.
using TestSceneMaker = Ref<CCScene> (*)();
void registerTestScene(const std::string& name, TestSceneMaker maker);
// The registered names, sorted, for the help text.
std::string testSceneNames();

struct TestSceneRegistrar {
    TestSceneRegistrar(const char* name, TestSceneMaker maker) { registerTestScene(name, maker); }
};

// The level a scene loads (--level NAME); empty when none was given.
void setTestSceneLevel(const std::string& name);
const std::string& testSceneLevel();
