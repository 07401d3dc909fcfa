// The main menu asks the interstitial campaigns for its "Menu" visit each
// time it shows and lets them go each time it hides, as a framework of the
// test's own records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppPaths.h"
#include "CCDirector.h"
#include "CCFileUtils.h"
#include "CCGLView.h"
#include "GameClasses.h"
#include "GameEngineAppConfig.h"
#include "GameEngineInterstitial.h"
#include "GameEngineInterstitialBase.h"
#include "GameEngineStorage.h"
#include "LrMenu.h"
#include "PropertyList.h"
#include "ScGame.h"
#include "TestPaths.h"
#include "TestSupport.h"

namespace {

// Always ready; records what the campaigns ask of it.
class RecordingFramework : public GameEngineInterstitialBase {
public:
    RecordingFramework() {
        _name = "Recorder";
        _frameworkEnabled = true;
    }
    std::vector<std::string> calls;
    bool interstitialAvailable() override { return true; }
    void show() override { calls.push_back("show"); }
    void hide() override { calls.push_back("hide"); }
};

TEST(MenuInterstitial, TheMenuVisitsOnEveryShowAndHidesWhenItGoes) {
    Ref<CCGLView> view = CCGLView::viewWithFrame(CGRect{{0, 0}, {64, 48}});
    ASSERT_TRUE(view) << "no GLES 2.0 context";
    TempDir docs;
    AppPaths::setDocumentsDirectory(docs.path());
    AppPaths::setBundleDirectory(VM_TEST_BUNDLE);
    CCFileUtils::sharedFileUtils()->purgeCachedEntries();
    // One campaign on the menu, served by the recorder (exempt from the
    // disable that having no banner brings).
    Value campaign = Value::dictionary({{"Name", "MenuAds"},
                                        {"Locations", "Menu"},
                                        {GameEngineInterstitial::kIgnoreAdsDisabledKey, true},
                                        {"Mediation", Value::array({Value::dictionary({{"Framework", "Recorder"}})})}});
    const std::string xml = PropertyList::toXML(
        Value::dictionary({{"Interstitial", Value::dictionary({{"Campaigns", Value::array({campaign})}})}}));
    GameEngineAppConfig::Instance()->parseConfiguration(Bytes(xml.begin(), xml.end()));
    Ref<RecordingFramework> recorder = makeRef<RecordingFramework>();
    GameEngineInterstitial* interstitial = GameEngineInterstitial::Instance();
    interstitial->addInterstitial(recorder.get());

    GameRegisterClasses();
    Ref<ScGame> scene = makeRef<ScGame>();
    scene->initFromDict("menu", "ScGame");
    CCDirector::sharedDirector()->pushScene(scene.get());
    CCDirector::sharedDirector()->setNextScene();
    auto* menu = dynamic_cast<LrMenu*>(scene->getLayerWithName("LrMenu"));
    ASSERT_TRUE(menu && menu->visible());
    GameEngineStorage* store = GameEngineStorage::Instance();

    // Shown: one visit of "Menu" on this layer at z 100, handed to the recorder.
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"show"}));
    EXPECT_EQ(interstitial->tag(), std::optional<std::string>("Menu"));
    EXPECT_EQ(interstitial->layer(), menu);
    EXPECT_EQ(interstitial->z(), 100);
    EXPECT_EQ(store->getIntValueForKey("VideoAdCount_Menu", 0), 1);

    // Play leaves for the pack selection: the visit ends.
    menu->play();
    ASSERT_FALSE(menu->visible());
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"show", "hide"}));
    EXPECT_EQ(interstitial->tag(), std::nullopt);
    EXPECT_EQ(interstitial->layer(), nullptr);
    EXPECT_EQ(interstitial->z(), -1);

    // Back on the menu: a second visit.
    scene->showLayerWithNameHideLayersWithName("LrMenu", {"LrPackSelect"});
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"show", "hide", "show"}));
    EXPECT_EQ(interstitial->layer(), menu);
    EXPECT_EQ(store->getIntValueForKey("VideoAdCount_Menu", 0), 2);

    menu->hide();
    CCDirector::sharedDirector()->end();
}

}  // namespace
