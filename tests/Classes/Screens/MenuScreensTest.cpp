// The main menu, pack and track selection in a running game scene built
// from the test bundle's menu description: the demo ride's windows, the
// back-key chain, the pack tiles' lock display and the track layers' packs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <unistd.h>

#include "AppPaths.h"
#include "Bike.h"
#include "BikeInfoManager.h"
#include "CCDirector.h"
#include "CCFileUtils.h"
#include "CCGLView.h"
#include "CCScheduler.h"
#include "CCTextureCache.h"
#include "FileIO.h"
#include "GameClasses.h"
#include "GameEngineAds.h"
#include "GameEngineAffiliate.h"
#include "GameEngineAppConfig.h"
#include "GameEngineAudio.h"
#include "GameEngineDevice.h"
#include "GameEngineMoreGamesManager.h"
#include "GameEngineMoreGamesRow.h"
#include "GameEngineStorage.h"
#include "GameEngineVideoViewController.h"
#include "GameHelper.h"
#include "LrGame.h"
#include "Log.h"
#include "LrMenu.h"
#include "LrMoreGames.h"
#include "LrPackSelect.h"
#include "LrPackSelectNode.h"
#include "LrTrackSelect.h"
#include "LrTrackSelectNode.h"
#include "LrTrackSelectPage.h"
#include "Multiplayer.h"
#include "PackUnlock.h"
#include "PropertyList.h"
#include "ScGame.h"
#include "TestPaths.h"
#include "TestSupport.h"
#include "TaskQueue.h"
#include "Track.h"
#include "TrackManager.h"
#include "TrackPack.h"

namespace {

class MenuScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        view = CCGLView::viewWithFrame(CGRect{{0, 0}, {64, 48}});
        ASSERT_TRUE(view) << "no GLES 2.0 context";
        AppPaths::setDocumentsDirectory(docs.path());
        AppPaths::setBundleDirectory(VM_TEST_BUNDLE);
        CCFileUtils::sharedFileUtils()->purgeCachedEntries();
        GameRegisterClasses();
        scene = makeRef<ScGame>();
        scene->initFromDict("menu", "ScGame");
        CCDirector::sharedDirector()->pushScene(scene.get());
        CCDirector::sharedDirector()->setNextScene();
        menu = dynamic_cast<LrMenu*>(scene->getLayerWithName("LrMenu"));
        ASSERT_TRUE(menu);
        ASSERT_TRUE(scene->isMenuActive());
        width = GameEngineDevice::Instance()->logicalScreenSize().width;
    }
    void TearDown() override {
        if (menu && menu->visible()) menu->hide();
        CCDirector::sharedDirector()->end();
    }

    // Runs the director's scheduler (actions and ticks) for the seconds in
    // frames of 1/60 s.
    static void run(double seconds) {
        CCScheduler* scheduler = CCDirector::sharedDirector()->scheduler();
        for (int i = 0; i < int(seconds * 60 + 0.5); ++i) scheduler->update(1.0 / 60);
    }

    // The more-games list shown with the configuration's entries; the row
    // of `id` in `row` (null when it is not listed).
    LrMoreGames* showMoreGames(const Value& entry, const std::string& id, GameEngineMoreGamesRow** row) {
        GameEngineMoreGamesManager::Instance();
        const std::string xml = PropertyList::toXML(
            Value::dictionary({{"MoreGames", Value::dictionary({{"Nodes", Value::array({entry})}})}}));
        GameEngineAppConfig::Instance()->parseConfiguration(Bytes(xml.begin(), xml.end()));
        auto* more = dynamic_cast<LrMoreGames*>(scene->showLayerWithNameHideLayersWithName("LrMoreGames", {"LrMenu"}));
        *row = nullptr;
        if (more)
            for (const Ref<GameEngineMoreGamesRow>& r : more->nodeMoreGames())
                if (r->entry()->appID == id) *row = r.get();
        return more;
    }

    Ref<CCGLView> view;
    TempDir docs;
    Ref<ScGame> scene;
    LrMenu* menu = nullptr;
    double width = 0;
};

TEST_F(MenuScreensTest, TheMenuShowsItsButtonsAndEveryBottomNode) {
    ASSERT_TRUE(menu->visible());
    EXPECT_EQ(menu->bottomNodes().size(), 15u);
    for (GameEngineImageButton* button : {menu->btnPlay, menu->btnOptions, menu->btnMultiplayer, menu->btnMoreGames})
        ASSERT_TRUE(button && button->visible());
    for (GameEngineImageButton* button : {menu->btnBack, menu->btnMusic, menu->btnSound, menu->btnGhost,
                                          menu->btnControl, menu->btnGooglePlus, menu->btnGooglePlusSignIn})
        ASSERT_TRUE(button && !button->visible());
    ASSERT_TRUE(menu->spLogo);
}

TEST(MenuBottomNodes, TheListEndsAtTheFirstMissingButton) {
    Ref<LrMenu> layer = makeRef<LrMenu>();
    Ref<GameEngineImageButton> a = makeRef<GameEngineImageButton>(), b = makeRef<GameEngineImageButton>(),
                               c = makeRef<GameEngineImageButton>();
    layer->btnPlay = a.get();
    layer->btnOptions = b.get();
    layer->btnMoreGames = c.get();  // btnMultiplayer stays null
    layer->initLayer();
    EXPECT_EQ(layer->bottomNodes(), (std::vector<GameEngineImageButton*>{a.get(), b.get()}));
}

TEST(MenuDemo, AnEmptyBikeTableRidesNoDemo) {
    // A menu that read no bikes: the frames pass with the floor built and
    // no bike, where reading bike 0 of an empty table would fail.
    Ref<LrMenu> layer = makeRef<LrMenu>();
    ASSERT_EQ(layer->bikesCount(), 0);
    for (int i = 0; i < 180; ++i) layer->tick(1.0 / 60);
    EXPECT_EQ(layer->bike(), nullptr);
    EXPECT_TRUE(layer->poFloor());
}

TEST_F(MenuScreensTest, DemoBikesSpawnAndLeaveInTheirWindows) {
    CCScheduler* scheduler = CCDirector::sharedDirector()->scheduler();
    const CGPoint centre = GameEngineDevice::Instance()->logicalScreenCenter();
    // Frames of 1/60 s until the test holds (at most the seconds given); the
    // seconds taken, or -1. Each frame may first hold the bike in view.
    auto runUntil = [&](auto done, double most, bool holdBike) {
        for (int i = 1; i <= int(most * 60); ++i) {
            if (holdBike && menu->bike()) menu->bike()->setPosition(centre);
            scheduler->update(1.0 / 60);
            if (done()) return i / 60.0;
        }
        return -1.0;
    };
    for (unsigned seed : {1u, 7u, 42u}) {
        srandom(seed);
        menu->hide();
        menu->show();
        // The first bike follows 0.80 to 1.50 s after the show.
        const double first = runUntil([&] { return menu->bike() != nullptr; }, 2.0, false);
        EXPECT_GE(first, 0.80 - 1e-6) << seed;
        EXPECT_LE(first, 1.50 + 1.0 / 60) << seed;
        ASSERT_NE(menu->bike(), nullptr) << seed;
        EXPECT_FALSE(menu->firstSpawn());
        ASSERT_TRUE(menu->poFloor());

        // A crash: released 6 s later, the next one 0.50 to 1.00 s after that.
        menu->bike()->setIsCrashed(true);
        const double gone = runUntil([&] { return menu->bike() == nullptr; }, 7.0, true);
        EXPECT_NEAR(gone, 6.0, 0.05) << seed;
        EXPECT_GE(menu->delayBeforeBikeRespawn(), 0.50f - 1e-6f) << seed;
        EXPECT_LE(menu->delayBeforeBikeRespawn(), 1.00f + 1e-6f) << seed;

        // Off the right edge: the next one 1.00 to 2.80 s later.
        ASSERT_GT(runUntil([&] { return menu->bike() != nullptr; }, 1.1, false), 0) << seed;
        menu->bike()->setPosition(CGPoint{width + 150, 200});
        scheduler->update(1.0 / 60);
        EXPECT_EQ(menu->bike(), nullptr) << seed;
        EXPECT_GE(menu->delayBeforeBikeRespawn(), 1.00f - 1e-6f) << seed;
        EXPECT_LE(menu->delayBeforeBikeRespawn(), 2.80f + 1e-6f) << seed;
    }
    // Hiding releases the bike and the floor.
    menu->hide();
    EXPECT_EQ(menu->bike(), nullptr);
    EXPECT_EQ(menu->poFloor(), nullptr);
}

TEST_F(MenuScreensTest, ADemoBikeThatFailsToBuildWaitsForTheNextSpawn) {
    namespace fs = std::filesystem;
    // A bundle whose Dirt Bike model is random bytes.
    TempDir copy;
    const fs::path bundle = fs::path(copy.path()) / "bundle";
    fs::copy(VM_TEST_BUNDLE, bundle, fs::copy_options::recursive);
    std::string junk(512, '\0');
    for (size_t i = 0; i < junk.size(); ++i) junk[i] = char((i * 131 + 7) & 0xff);
    writeText((bundle / "mcDirt.model").string(), junk);
    auto useBundle = [](const std::string& dir) {
        AppPaths::setBundleDirectory(dir);
        CCFileUtils::sharedFileUtils()->purgeCachedEntries();
    };

    std::vector<std::string> models;
    for (const Ref<BikeInfo>& bike : BikeInfoManager::Instance()->bikes()) models.push_back(bike->model());
    CCScheduler* scheduler = CCDirector::sharedDirector()->scheduler();
    for (const char* model : {"mcDirt", "mcNoSuchModel"}) {
        SCOPED_TRACE(model);
        useBundle(bundle.string());
        for (const Ref<BikeInfo>& bike : BikeInfoManager::Instance()->bikes()) bike->setModel(model);
        srandom(3);
        menu->hide();
        menu->show();
        // The first spawn fails: no bike, and the next try waits 1.00 to
        // 2.80 s, as after a bike that left.
        float before = menu->delayBeforeBikeRespawn();
        bool tried = false;
        for (int i = 0; i < 100 && !tried; ++i) {
            scheduler->update(1.0 / 60);
            tried = menu->delayBeforeBikeRespawn() > before;
            before = menu->delayBeforeBikeRespawn();
        }
        ASSERT_TRUE(tried);
        EXPECT_EQ(menu->bike(), nullptr);
        EXPECT_TRUE(menu->firstSpawn());
        EXPECT_GE(menu->delayBeforeBikeRespawn(), 1.00f - 1e-6f);
        EXPECT_LE(menu->delayBeforeBikeRespawn(), 2.80f + 1e-6f);
        // Mended models: the next spawn rides, and it is the first.
        useBundle(VM_TEST_BUNDLE);
        for (size_t i = 0; i < models.size(); ++i) BikeInfoManager::Instance()->bikes()[i]->setModel(models[i]);
        for (int i = 0; i < 170 && !menu->bike(); ++i) scheduler->update(1.0 / 60);
        ASSERT_NE(menu->bike(), nullptr);
        EXPECT_FALSE(menu->firstSpawn());
    }
    menu->hide();
}

TEST_F(MenuScreensTest, BackKeyChain) {
    // Options open: the key only closes the panel.
    menu->showOptions();
    ASSERT_TRUE(menu->optionsVisible());
    EXPECT_TRUE(menu->onBackKey());
    EXPECT_FALSE(menu->optionsVisible());
    EXPECT_TRUE(menu->visible());
    // Controller key 2 with the panel open goes to the buttons (Back), not
    // the chain: the panel closes after the click animation.
    menu->showOptions();
    EXPECT_TRUE(menu->onControllerKeyDown(2));
    run(0.4);
    EXPECT_FALSE(menu->optionsVisible());
    EXPECT_TRUE(menu->visible());
    // Main buttons on the main menu: the exit request, still YES.
    EXPECT_TRUE(menu->onBackKey());
    EXPECT_TRUE(menu->visible());

    // On pack selection the chain reaches its Back: the menu returns.
    menu->play();
    auto* packs = dynamic_cast<LrPackSelect*>(scene->getLayerWithName("LrPackSelect"));
    ASSERT_TRUE(packs && packs->visible());
    EXPECT_TRUE(menu->onBackKey());
    run(0.4);
    EXPECT_FALSE(packs->visible());
    EXPECT_TRUE(menu->visible());

    // On a pack's track selection: back to pack selection.
    menu->play();
    TrackPack* first = TrackManager::Instance()->trackPacks().front().get();
    TrackManager::Instance()->setSelectedTrackPack(first);
    packs->startGameWithSelectedTrack();
    GameEngineMenuLayer* tracks = scene->getLayerWithName(first->className());
    ASSERT_TRUE(tracks && tracks->visible());
    EXPECT_TRUE(menu->onBackKey());
    run(0.4);
    EXPECT_FALSE(tracks->visible());
    EXPECT_TRUE(packs->visible());
    // An invisible track selection declines.
    EXPECT_FALSE(tracks->onBackKey());

    // Outside menu mode the race layer answers.
    scene->setIsMenuActive(false);
    auto* game = dynamic_cast<LrGame*>(scene->getLayerWithName("LrGame"));
    ASSERT_TRUE(game);
    EXPECT_EQ(menu->onBackKey(), game->onBackKey());
}

void configureApp(const Value& config) {
    const std::string xml = PropertyList::toXML(config);
    GameEngineAppConfig::Instance()->parseConfiguration(Bytes(xml.begin(), xml.end()));
}

TEST_F(MenuScreensTest, TheShownMenuWatchesTheBannerForItsLogo) {
    GameEngineAds* ads = GameEngineAds::Instance();
    auto watching = [&] {
        for (const Ref<Object>& o : ads->notifyTargets())
            if (o.get() == menu) return true;
        return false;
    };
    ASSERT_TRUE(menu->spLogo);
    const CGPoint at = menu->spLogo->initialPosition();
    // Registering tells the menu at once: no banner, the logo's own height.
    EXPECT_TRUE(watching());
    EXPECT_EQ(menu->logoOffset(), 150);
    menu->hide();
    EXPECT_FALSE(watching());

    // A banner on the main menu only: the logo rests 50 points lower.
    configureApp(Value::dictionary({{"Ads", Value::dictionary({{"AdmobID", "unit-1"},
                                                               {"ShowAlways", true},
                                                               {"ShowLocations", "MainMenu"}})}}));
    menu->show();
    run(0.5);
    EXPECT_TRUE(ads->adsVisible());
    EXPECT_EQ(menu->logoOffset(), 200);
    EXPECT_NEAR(menu->spLogo->position().y, at.y - 50, 1e-6);
    // The banner goes while the menu shows: the logo moves up at once.
    ads->setLocation("Pause");
    EXPECT_EQ(menu->logoOffset(), 150);
    EXPECT_NEAR(menu->spLogo->position().y, at.y, 1e-6);
    ads->setLocation("MainMenu");
    EXPECT_NEAR(menu->spLogo->position().y, at.y - 50, 1e-6);
    // Hidden, it no longer follows the banner.
    menu->hide();
    ads->setLocation("Pause");
    EXPECT_EQ(menu->logoOffset(), 200);
    configureApp(Value::dictionary());
}

// The logo frame by frame through the first half second of a show: it comes
// down from above its place and rests at its height (50 points lower under
// a banner) from the slide's end on, never passing below it.
void expectLogoSlidesToItsRest(LrMenu* menu, double rest) {
    ASSERT_TRUE(menu->visible() && menu->spLogo);
    EXPECT_GT(menu->spLogo->position().y, rest + 100) << "it starts above its place";
    CCScheduler* scheduler = CCDirector::sharedDirector()->scheduler();
    for (int frame = 1; frame <= 30; ++frame) {
        scheduler->update(1.0 / 60);
        SCOPED_TRACE("frame " + std::to_string(frame));
        const double y = menu->spLogo->position().y;
        EXPECT_GE(y, rest - 1e-6);
        if (frame >= 19) EXPECT_NEAR(y, rest, 1e-6);  // the 0.3 s slide has ended
    }
}

// Main menu, pack selection, Back: frames run until the menu shows again.
void returnFromPackSelection(ScGame* scene, LrMenu* menu) {
    menu->play();
    auto* packs = dynamic_cast<LrPackSelect*>(scene->getLayerWithName("LrPackSelect"));
    ASSERT_TRUE(packs && packs->visible() && !menu->visible());
    EXPECT_TRUE(packs->onBackKey());
    CCScheduler* scheduler = CCDirector::sharedDirector()->scheduler();
    for (int frame = 0; frame < 60 && !menu->visible(); ++frame) scheduler->update(1.0 / 60);
    ASSERT_TRUE(menu->visible());
}

const Value kBannerOnTheMainMenu = Value::dictionary(
    {{"Ads", Value::dictionary({{"AdmobID", "unit-1"}, {"ShowAlways", true}, {"ShowLocations", "MainMenu"}})}});

TEST_F(MenuScreensTest, TheLogoSlidesToItsRestOnEveryShowWithABannerOrWithout) {
    ASSERT_TRUE(menu->spLogo);
    const double at = menu->spLogo->initialPosition().y;
    {
        SCOPED_TRACE("first show");
        expectLogoSlidesToItsRest(menu, at);
    }
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("return " + std::to_string(round));
        returnFromPackSelection(scene.get(), menu);
        expectLogoSlidesToItsRest(menu, at);
    }
    // The banner shows on the main menu only: it appears as the menu
    // returns, during the slide, which then ends 50 points lower.
    configureApp(kBannerOnTheMainMenu);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("return with a banner " + std::to_string(round));
        returnFromPackSelection(scene.get(), menu);
        EXPECT_TRUE(GameEngineAds::Instance()->adsVisible());
        expectLogoSlidesToItsRest(menu, at - 50);
    }
    // The banner goes during the slide: it ends at the logo's own height.
    returnFromPackSelection(scene.get(), menu);
    configureApp(Value::dictionary());
    EXPECT_FALSE(GameEngineAds::Instance()->adsVisible());
    expectLogoSlidesToItsRest(menu, at);
}

// A banner already up when the game starts: the very first show slides
// the logo to its place under the banner.
class MenuBannerAtStartTest : public MenuScreensTest {
protected:
    void SetUp() override {
        configureApp(kBannerOnTheMainMenu);
        MenuScreensTest::SetUp();
    }
    void TearDown() override {
        MenuScreensTest::TearDown();
        configureApp(Value::dictionary());
    }
};

TEST_F(MenuBannerAtStartTest, TheFirstShowSlidesTheLogoUnderTheBanner) {
    ASSERT_TRUE(menu->spLogo);
    EXPECT_TRUE(GameEngineAds::Instance()->adsVisible());
    expectLogoSlidesToItsRest(menu, menu->spLogo->initialPosition().y - 50);
}

// A match whose roles the test sets as a coin toss would; what it sends goes
// nowhere.
class ScriptedMatch : public Multiplayer {
public:
    void connectAs(bool server) {
        setUniqueID(server ? 2 : 1);
        forceState(kStateMatchmaking);
        receive(10000, uint8_t(server ? 1 : 2));
    }
    // A packet of the type with an optional one-byte payload.
    void receive(int type, int payload = -1) {
        uint8_t packet[16] = {0, 0, 0, 0, uint8_t(type), uint8_t(type >> 8), 0, 0, uint8_t(payload < 0 ? 0 : 4)};
        if (payload >= 0) packet[12] = uint8_t(payload);
        receivePacket(packet, payload < 0 ? 12 : 16);
    }

protected:
    bool transportSend(const uint8_t*, size_t, bool) override { return true; }
};

TEST_F(MenuScreensTest, TheMenuListensToTheMatchWhileShownAndTheNextScreensTakeItOn) {
    Ref<ScriptedMatch> match = makeRef<ScriptedMatch>();
    GameEngineMultiplayer::installInstance(match);
    menu->hide();
    menu->show();
    EXPECT_EQ(match->delegate(), menu);

    // A guest's connection acts as Play: the lobby follows the click and
    // listens from then on.
    match->connectAs(false);
    ASSERT_TRUE(match->isClient());
    EXPECT_TRUE(menu->visible());
    run(0.35);
    auto* packs = dynamic_cast<LrPackSelect*>(scene->getLayerWithName("LrPackSelect"));
    ASSERT_TRUE(packs && packs->visible());
    EXPECT_FALSE(menu->visible());
    EXPECT_EQ(match->delegate(), packs);
    EXPECT_EQ(packs->lbTitle->string(), "Multiplayer Lobby");
    // The match ends: the main menu returns and listens again.
    match->matchEnded();
    EXPECT_TRUE(menu->visible());
    EXPECT_FALSE(packs->visible());
    EXPECT_EQ(match->delegate(), menu);

    // The host picks a pack: its track selection listens; a tapped track
    // waits in a box while the guest takes the configuration.
    match->connectAs(true);
    run(0.35);
    ASSERT_TRUE(packs->visible());
    EXPECT_EQ(packs->lbTitle->string(), "Select Stage");
    TrackPack* first = TrackManager::Instance()->trackPacks().front().get();
    TrackManager::Instance()->setSelectedTrackPack(first);
    packs->startGameWithSelectedTrack();
    auto* select = dynamic_cast<LrTrackSelect*>(scene->getLayerWithName(first->className()));
    ASSERT_TRUE(select && select->visible());
    EXPECT_EQ(match->delegate(), select);
    select->startGameWithSelectedTrack();
    ASSERT_TRUE(select->messageView());
    EXPECT_EQ(match->multiplayerState(), GameEngineMultiplayer::kStateConfiguration);
    EXPECT_TRUE(scene->isMenuActive());
    // A tap on the box closes the match and goes back to the main menu once.
    select->ccUp(GameEngineDevice::Instance()->logicalScreenCenter());
    EXPECT_EQ(select->messageView(), nullptr);
    EXPECT_FALSE(match->isConnected());
    EXPECT_TRUE(select->touchLocked()) << "one way back, under way";
    run(0.35);
    EXPECT_TRUE(menu->visible());
    EXPECT_FALSE(select->visible());
    EXPECT_FALSE(packs->visible());

    // Again, and this time the guest is ready: the start leaves the menus.
    match->connectAs(true);
    run(0.35);
    packs->startGameWithSelectedTrack();
    select->startGameWithSelectedTrack();
    ASSERT_TRUE(select->messageView());
    match->receive(GameEngineMultiplayer::kPacketStartGame);
    EXPECT_EQ(select->messageView(), nullptr);
    EXPECT_FALSE(select->visible());
    EXPECT_FALSE(scene->isMenuActive());
    EXPECT_EQ(match->delegate(), dynamic_cast<LrGame*>(scene->getLayerWithName("LrGame"))) << "the race listens";

    match->close();
    GameEngineMultiplayer::installInstance(Ref<GameEngineMultiplayer>());
}

TEST_F(MenuScreensTest, GhostButtonStepsAndStoresItsType) {
    menu->showOptions();
    struct Case {
        int stored, next;
    };
    // A stored type outside 0..2 shows no ghost image; the next press gives 0.
    for (Case c : {Case{0, 1}, Case{1, 2}, Case{2, 0}, Case{7, 0}, Case{-1, 0}}) {
        GameHelper::Instance()->setGhostType(c.stored);
        menu->updateGhostButton();
        EXPECT_EQ(menu->btnGhost->imageTexture() != nullptr, c.stored >= 0 && c.stored <= 2) << c.stored;
        menu->btnGhostClicked(menu->btnGhost);
        EXPECT_EQ(GameEngineStorage::Instance()->getIntValueForKey("ghostType", -5), c.next) << c.stored;
        EXPECT_EQ(menu->btnGhost->imageTexture(),
                  CCTextureCache::sharedTextureCache()->addImage(LrMenu::kGhostImages[c.next]).get());
    }
}

TEST_F(MenuScreensTest, PackTilesShowLocksConditionsAndStars) {
    menu->play();
    auto* packs = dynamic_cast<LrPackSelect*>(scene->getLayerWithName("LrPackSelect"));
    ASSERT_TRUE(packs);
    const auto& allPacks = TrackManager::Instance()->trackPacks();
    ASSERT_GE(allPacks.size(), 2u);
    // Every pack, then the garage teaser and the like tile.
    EXPECT_EQ(packs->scrollLayer()->totalScreens(), int32_t(allPacks.size()) + 2);
    LrPackSelectNode* first = packs->packNodes()[0].get();
    LrPackSelectNode* second = packs->packNodes()[1].get();
    EXPECT_EQ(first->lbStarText->string(), "0/" + std::to_string(allPacks[0]->possibleStars()));
    EXPECT_FALSE(first->spLocked->visible());
    EXPECT_EQ(first->spPreview, first->spPreviewUnlocked);

    // The second pack wants stars: give all but one.
    PackUnlock* condition = allPacks[1]->unlock1();
    ASSERT_TRUE(condition);
    const int64_t required = (*condition->getDictionary())["RequiredStars"].intValue();
    ASSERT_GT(required, 1);
    int64_t left = required - 1;
    for (const Ref<Track>& track : allPacks[0]->tracks()) {
        const int64_t s = std::min<int64_t>(left, 3);
        track->setBestStars(int32_t(s));
        left -= s;
    }
    ASSERT_EQ(left, 0);
    packs->update();
    EXPECT_TRUE(second->spLocked->visible());
    EXPECT_EQ(second->spPreview, second->spPreviewLocked);
    EXPECT_FALSE(second->spPreviewUnlocked->visible());
    EXPECT_TRUE(second->lbUnlock1->visible());
    EXPECT_EQ(second->lbUnlock1->string(), "Collect " + std::to_string(required) + " stars, 1 left");
    EXPECT_TRUE(second->spLock1->visible());
    EXPECT_FALSE(second->spUnlock1->visible());
    EXPECT_EQ(first->lbStarText->string(),
              std::to_string(required - 1) + "/" + std::to_string(allPacks[0]->possibleStars()));

    // A tap on the locked tile shakes it and keeps the screen.
    packs->scrollLayer()->selectPage(1);
    run(0.2);
    const CGPoint centre = GameEngineDevice::Instance()->logicalScreenCenter();
    ASSERT_EQ(second->hasHit(centre), 1);
    packs->ccUp(centre);
    EXPECT_TRUE(packs->touchLocked());
    run(0.05);
    EXPECT_LT(second->rotation(), 0);
    run(0.5);
    EXPECT_FALSE(packs->touchLocked());
    EXPECT_NEAR(second->rotation(), 0, 1e-3);
    EXPECT_TRUE(packs->visible());
    // The last star unlocks it: lines gone, lock gone.
    allPacks[0]->tracks().back()->setBestStars(allPacks[0]->tracks().back()->bestStars() + 1);
    packs->update();
    EXPECT_FALSE(second->spLocked->visible());
    EXPECT_FALSE(second->lbUnlock1->visible());
}

TEST_F(MenuScreensTest, LastSelectedPackPicksThePage) {
    struct Case {
        const char* stored;
        int page;
    };
    const auto& allPacks = TrackManager::Instance()->trackPacks();
    const int shopPage = int(allPacks.size());
    const std::string secondName = allPacks[1]->name();
    for (Case c : {Case{"shop", shopPage}, Case{secondName.c_str(), 1}, Case{"No Such Pack", 0}}) {
        GameEngineStorage::Instance()->setValueForKeyStringValue("lastSelectedPack", std::string(c.stored));
        menu->play();
        auto* packs = dynamic_cast<LrPackSelect*>(scene->getLayerWithName("LrPackSelect"));
        ASSERT_TRUE(packs);
        EXPECT_EQ(packs->scrollLayer()->currentScreen(), c.page) << c.stored;
        scene->showLayerWithNameHideLayersWithName("LrMenu", {"LrPackSelect"});
    }
}

TEST_F(MenuScreensTest, EachTrackLayerShowsThePackOfItsClass) {
    const auto& allPacks = TrackManager::Instance()->trackPacks();
    ASSERT_GE(allPacks.size(), 2u);
    // The first pack is selected when the second pack's layer is made: the
    // layer still shows the second pack.
    TrackManager::Instance()->setSelectedTrackPack(allPacks[0].get());
    auto* second = dynamic_cast<LrTrackSelect*>(scene->preLoadLayerWithName(allPacks[1]->className()));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->trackPack(), allPacks[1].get());
    EXPECT_EQ(second->className(), allPacks[1]->className());
    EXPECT_EQ(second->layerName(), "LrTrackSelect");
    EXPECT_EQ(second->trackSelectPages().size(), allPacks[1]->tracks().size() + 1);
    // A class no pack names shows the selected pack.
    auto* spare = dynamic_cast<LrTrackSelect*>(scene->preLoadLayerWithName("LrTrackSelect13"));
    ASSERT_TRUE(spare);
    EXPECT_EQ(spare->trackPack(), allPacks[0].get());

    // Tiles show the best stars, grey for the rest; tracks never lock.
    Track* track = allPacks[1]->tracks().front().get();
    track->setStars(0);
    track->setBestStars(2);
    scene->showLayerWithName(allPacks[1]->className());
    LrTrackSelectNode* tile = second->trackSelectPages().front()->trackNodes().front().get();
    EXPECT_EQ(tile->spLocked, nullptr);
    auto* cache = CCTextureCache::sharedTextureCache();
    EXPECT_EQ(tile->spStarOn1->texture(), cache->addImage(LrTrackSelectNode::kStarOn).get());
    EXPECT_EQ(tile->spStarOn2->texture(), cache->addImage(LrTrackSelectNode::kStarOn).get());
    EXPECT_EQ(tile->spStarOn3->texture(), cache->addImage(LrTrackSelectNode::kStarOff).get());
    EXPECT_FALSE(second->spLoad->visible());

    // The garage stays for packs without a required bike; Back from a
    // locked start sequence animates but does not switch.
    const CGPoint centre = GameEngineDevice::Instance()->logicalScreenCenter();
    run(0.3);
    second->ccUp(centre);
    EXPECT_TRUE(second->touchLocked());
    EXPECT_TRUE(second->spLoad->visible());
    EXPECT_EQ(TrackManager::Instance()->selectedTrack(), track);
    second->onBackKey();
    run(0.2);
    EXPECT_TRUE(second->visible());
}

TEST(MoreGamesRow, TrailerIdsAndImageNamesFromOutsideAreChecked) {
    struct Case {
        const char* id;
        bool ok;
    };
    for (Case c : {Case{"dQw4w9WgXcQ", true}, Case{"a_b-C9", true}, Case{"", false}, Case{"a/b", false},
                   Case{"x?autoplay=0", false}, Case{"a b", false}, Case{"..", false}})
        EXPECT_EQ(GameEngineMoreGamesRow::isSafeTrailerId(c.id), c.ok) << c.id;
    EXPECT_TRUE(GameEngineMoreGamesRow::isSafeTrailerId(std::string(64, 'a')));
    EXPECT_FALSE(GameEngineMoreGamesRow::isSafeTrailerId(std::string(65, 'a')));

    Ref<GameEngineMoreGamesNode> entry = makeRef<GameEngineMoreGamesNode>();
    entry->iTunesPath = "app/id1";
    entry->trailerPath = "../../x";
    GameEngineMoreGamesRow row(entry.get());
    EXPECT_EQ(row.trailerAddress(), "");
    entry->trailerPath = "abc_1";
    EXPECT_NE(row.trailerAddress().find("abc_1"), std::string::npos);
}

// A tap on a row's trailer button stops the music, hands the trailer
// page's player to the browser (the page itself is black with the player
// 240 pixels high across it) and, the controller closed, restarts the
// menu's soundtrack.
TEST_F(MenuScreensTest, ATrailerOpensItsPlayerAndThenTheSoundtrackPlaysAgain) {
    EXPECT_EQ(GameEngineVideoViewController::pageForAddress("https://v.example/embed/x"),
              "<html><head><style type=\"text/css\">iframe {position:absolute; top:50%; margin-top:-130px;} "
              "body {background-color:#000; margin:0;}</style></head><body><iframe width=\"100%\" height=\"240px\" "
              "src=\"https://v.example/embed/x?autoplay=1\" frameborder=\"0\" allowfullscreen></iframe></body></html>");

    TempDir dir;
    const std::string opened = dir.file("opened.txt");
    writeText(dir.file("opener.sh"), "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened + "'\n");
    std::filesystem::permissions(dir.file("opener.sh"), std::filesystem::perms::owner_all);
    setenv("VELMORATRIX_URL_OPENER", dir.file("opener.sh").c_str(), 1);
    GameEngineMoreGamesRow* row = nullptr;
    LrMoreGames* more = showMoreGames(
        Value::dictionary({{"ID", "trailer"}, {"iTunesPath", "https://apps.example.org/app/t/id79"},
                           {"header", "Trailer"}, {"enabled", true}, {"trailerPath", "abc_1"},
                           {"imageHD", "watchTrailer.png"}, {"imageSD", "watchTrailer.png"}}),
        "trailer", &row);
    ASSERT_TRUE(more && row && row->spriteGetIt() && row->preview());

    GameEngineAudio* audio = GameEngineAudio::Instance();
    audio->playBackgroundMusic("other.mp3", true);
    audio->setBackgroundMusicVolume(0.5f);
    const CGPoint buy = row->spriteGetIt()->position();
    const double trailerLeft = buy.x + row->spriteGetIt()->contentSize().width / 2;
    EXPECT_TRUE(row->handleTouch(CGPoint{trailerLeft + 10, row->preview()->position().y}));
    EXPECT_EQ(audio->backgroundMusicFile(), "soundtrack.mp3");
    EXPECT_FLOAT_EQ(audio->backgroundMusicVolume(), 1.0f);
    std::optional<Bytes> bytes;
    for (int i = 0; i < 200 && !(bytes = readFileBytes(opened)); ++i) usleep(25000);
    unsetenv("VELMORATRIX_URL_OPENER");
    ASSERT_TRUE(bytes) << "the player's address never reached the opener";
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), row->trailerAddress() + "?autoplay=1\n");
    more->hide();
}

// A row whose store button image does not load has an empty store area:
// its trailer area starts at the row's left edge, so a tap there plays the
// trailer; without a trailer the tap does nothing.
TEST_F(MenuScreensTest, ARowWithoutItsStoreButtonStillPlaysItsTrailer) {
    TempDir bare;
    AppPaths::setBundleDirectory(bare.path());
    CCFileUtils::sharedFileUtils()->purgeCachedEntries();
    CCTextureCache::sharedTextureCache()->removeAllTextures();
    std::filesystem::copy_file(std::string(VM_TEST_BUNDLE) + "/watchTrailer.png", AppPaths::documentPath("p.png"));
    setenv("VELMORATRIX_URL_OPENER", "/nonexistent/opener", 1);
    Ref<GameEngineMoreGamesNode> entry = makeRef<GameEngineMoreGamesNode>();
    entry->appID = "bare";
    entry->iTunesPath = "https://apps.example.org/app/b/id81";
    entry->trailerPath = "abc_1";
    entry->imageHD = entry->imageSD = "p.png";
    Ref<CCLayer> layer = CCLayer::node();
    Ref<GameEngineMoreGamesRow> row = makeRef<GameEngineMoreGamesRow>(entry.get());
    ASSERT_TRUE(row->addToLayer(layer.get()));
    ASSERT_FALSE(row->spriteGetIt());
    ASSERT_TRUE(row->preview());
    row->setYPosition(200);

    GameEngineAudio* audio = GameEngineAudio::Instance();
    audio->playBackgroundMusic("other.mp3", true);
    EXPECT_FALSE(row->handleTouch(CGPoint{10, 300})) << "above the row";
    EXPECT_EQ(audio->backgroundMusicFile(), "other.mp3");
    EXPECT_TRUE(row->handleTouch(CGPoint{10, 200}));
    EXPECT_EQ(audio->backgroundMusicFile(), "soundtrack.mp3") << "the trailer played and closed";
    entry->trailerPath = std::nullopt;
    EXPECT_FALSE(row->handleTouch(CGPoint{10, 200}));
    row->removeFromLayer();
    unsetenv("VELMORATRIX_URL_OPENER");
    AppPaths::setBundleDirectory(VM_TEST_BUNDLE);
    CCFileUtils::sharedFileUtils()->purgeCachedEntries();
}

// The store button opens the entry's store page as an affiliate link of the
// type "MOREGAMES": its load starts (here against a closed port, so it
// fails and opens nothing), with the plain store link as its fallback.
TEST_F(MenuScreensTest, AMoreGamesStoreTapGoesThroughTheAffiliateLink) {
    setenv("VELMORATRIX_STORE_ADDRESS", "http://127.0.0.1:1", 1);
    setenv("VELMORATRIX_URL_OPENER", "/nonexistent/opener", 1);
    GameEngineMoreGamesRow* row = nullptr;
    LrMoreGames* more = showMoreGames(
        Value::dictionary({{"ID", "store"}, {"iTunesPath", "https://apps.example.org/us/app/s/id80"},
                           {"header", "Store"}, {"enabled", true}, {"imageHD", "watchTrailer.png"},
                           {"imageSD", "watchTrailer.png"}}),
        "store", &row);
    ASSERT_TRUE(more && row && row->spriteGetIt() && row->preview());

    GameEngineAffiliate* affiliate = GameEngineAffiliate::Instance();
    EXPECT_TRUE(row->handleTouch(CGPoint{20, row->preview()->position().y}));
    EXPECT_TRUE(affiliate->redirectInProgress());
    ASSERT_TRUE(affiliate->iTunesFallbackURL());
    EXPECT_EQ(*affiliate->iTunesFallbackURL(), GameEngineAffiliate::getNonAffiliateLinkFor(*row->entry()->iTunesPath, std::nullopt));
    for (int i = 0; i < 2000 && affiliate->redirectInProgress(); ++i) {
        MainThreadQueue::shared().drain();
        usleep(5000);
    }
    EXPECT_FALSE(affiliate->redirectInProgress()) << "the failed load frees the next tap";
    unsetenv("VELMORATRIX_STORE_ADDRESS");
    unsetenv("VELMORATRIX_URL_OPENER");
    more->hide();
}

// A configuration entry whose image names are not plain file names is
// listed all the same, without a preview (and no image to fetch) and with
// a log line.
TEST_F(MenuScreensTest, AMoreGamesEntryWithABadImageNameIsListedWithoutAPreview) {
    LogCapture log;
    GameEngineMoreGamesManager::Instance();
    const Value entry = Value::dictionary({{"ID", "odd"}, {"iTunesPath", "https://apps.example.org/app/odd/id77"},
                                           {"header", "Odd"}, {"enabled", true}, {"imageHD", "../gamedata.plist"},
                                           {"imageSD", "a b.png"}});
    const std::string xml = PropertyList::toXML(
        Value::dictionary({{"MoreGames", Value::dictionary({{"Nodes", Value::array({entry})}})}}));
    GameEngineAppConfig::Instance()->parseConfiguration(Bytes(xml.begin(), xml.end()));
    ASSERT_TRUE(GameEngineMoreGamesManager::Instance()->getNodeWithID("odd"));
    EXPECT_EQ(log.count("GameEngineMoreGames: no preview for 'odd'"), 2u);

    auto* more = dynamic_cast<LrMoreGames*>(scene->showLayerWithNameHideLayersWithName("LrMoreGames", {"LrMenu"}));
    ASSERT_TRUE(more);
    ASSERT_EQ(more->nodeMoreGames().size(), 1u);
    const GameEngineMoreGamesRow& row = *more->nodeMoreGames()[0];
    EXPECT_FALSE(row.preview());
    EXPECT_EQ(row.image(), "");
    more->hide();
}

// A missing or damaged "moreGames.plist" (or one that is no dictionary)
// lists nothing; a downloaded preview that does not decode is removed, so
// that the next show fetches it again, and its row stays without a preview.
TEST_F(MenuScreensTest, ADamagedMoreGamesListIsEmptyAndAnUndecodablePreviewIsRemoved) {
    TempDir other;
    AppPaths::setBundleDirectory(other.path());
    for (const char* text : {"", "<plist><dict><key>Nodes</key><array><dict>", "<plist><array/></plist>"}) {
        if (*text) writeText(other.file("moreGames.plist"), text);
        EXPECT_TRUE(makeRef<GameEngineMoreGamesManager>()->gameNodes().empty()) << text;
    }
    AppPaths::setBundleDirectory(VM_TEST_BUNDLE);

    LogCapture log;
    GameEngineMoreGamesManager::Instance();
    writeText(AppPaths::documentPath("broken.png"), "not an image");
    const Value entry = Value::dictionary({{"ID", "broken"}, {"iTunesPath", "https://apps.example.org/app/b/id78"},
                                           {"header", "Broken"}, {"enabled", true}, {"imageHD", "broken.png"},
                                           {"imageSD", "broken.png"}});
    const std::string xml = PropertyList::toXML(
        Value::dictionary({{"MoreGames", Value::dictionary({{"Nodes", Value::array({entry})}})}}));
    GameEngineAppConfig::Instance()->parseConfiguration(Bytes(xml.begin(), xml.end()));
    auto* more = dynamic_cast<LrMoreGames*>(scene->showLayerWithNameHideLayersWithName("LrMoreGames", {"LrMenu"}));
    ASSERT_TRUE(more);
    ASSERT_EQ(more->nodeMoreGames().size(), 1u);
    EXPECT_FALSE(more->nodeMoreGames()[0]->preview());
    EXPECT_FALSE(fileExists(AppPaths::documentPath("broken.png")));
    EXPECT_TRUE(log.contains("GameEngineMoreGames: removing undecodable image 'broken.png'"));
    more->hide();
}

}  // namespace
