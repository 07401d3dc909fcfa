// The garage in the game scene: its cards, selecting a bike, a locked
// card's dimming, the tuning card's arrows and bars, the social-page card's
// like, videos, and leaving.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "BikeInfoManager.h"
#include "FileIO.h"
#include "GameEngineAppConfig.h"
#include "GameEngineFacebook.h"
#include "LrShop.h"
#include "LrShopNode.h"
#include "LrShopNodeCustomize.h"
#include "LrShopNodeFacebook.h"
#include "PropertyList.h"
#include "ScreenTestSupport.h"

namespace {

class GarageTest : public ScreenTest {
protected:
    // Sets the layer the shop goes back to, shows the shop by its layer name and fetches it back.
    // A layer of another class gives null with a non-fatal failure. The default "LrGame" is the
    // race, which BackReturnsToTheRaceOrToTheOpener expects, and 40 frames of 1/60 s are about
    // 0.67 s.
    LrShop* openGarage(const std::string& after = "LrGame") {
        gh->setLayerAfterShop(after);
        scene->showMenu("LrShop");
        auto* shop = dynamic_cast<LrShop*>(scene->getLayerWithName("LrShop"));
        EXPECT_TRUE(shop);
        step(1.0 / 60, 40);  // the cards' fade-in
        return shop;
    }
    // A bike name that pageOfBike cannot place gives a negative page and so null. A card of
    // another class than Card also gives null through dynamic_cast, so callers check the result
    // before using it.
    template <class Card>
    Card* cardOf(LrShop* shop, const std::string& bike) {
        const int32_t page = shop->pageOfBike(bike);
        return page < 0 ? nullptr : dynamic_cast<Card*>(shop->bikeNodes()[size_t(page)].get());
    }
    // A tap on the middle of the card's frame, the card's page brought up first.
    void tapCard(LrShop* shop, LrShopCard* card, CCSprite* frame) {
        shop->scrollLayer()->selectPage(shop->scrollLayer()->getIndexOfPage(card));
        step(1.0 / 60, 15);  // past the selection hold-off
        // The frame's centre, (w/2, h/2) in its own space, is turned into the world point that the
        // shop's touch calls take; a 200 by 100 frame, for example, gives the local point (100,
        // 50).
        const CGSize size = frame->contentSize();
        const CGPoint at = frame->convertToWorldSpace(CGPoint{size.width / 2, size.height / 2});
        // A fatal failure here returns from tapCard only. The calling test goes on, and its next
        // expectations show what the refused touch left.
        ASSERT_TRUE(shop->ccDown(at));
        shop->ccUp(at);
    }
    // Every track gets the same best stars. The count is per track, not a total as in
    // RaceDataTest::giveStars.
    static void giveStars(int perTrack) {
        for (const Ref<Track>& track : TrackManager::Instance()->tracks()) track->setBestStars(perTrack);
    }
    // Wraps the bike conditions under "Unlocks" in a configuration plist and parses it as the app
    // configuration; the tests call it before opening the garage.
    static void configureUnlocks(const Value& unlocks) {
        std::string xml = PropertyList::toXML(Value::dictionary({{"Unlocks", unlocks}}));
        GameEngineAppConfig::Instance()->parseConfiguration(Bytes(xml.begin(), xml.end()));
    }
};

// The garage lists one card per bike in catalogue order, exactly one of them the tuning card that
// nodeCustomize returns, then the social card last, and it opens on the Dirt Bike page.
TEST_F(GarageTest, OneCardPerBikeThenTheSocialCard) {
    LrShop* shop = openGarage();
    BikeInfoManager* bikes = BikeInfoManager::Instance();
    // The one extra card is the social-page card checked below.
    ASSERT_EQ(shop->bikeNodes().size(), size_t(bikes->getBikesCount() + 1));
    EXPECT_EQ(shop->availableBikes(), bikes->getBikesCount());
    int customizable = 0;
    for (int i = 0; i < bikes->getBikesCount(); ++i) {
        LrShopCard* card = shop->bikeNodes()[size_t(i)].get();
        EXPECT_EQ(card->bikeInfo(), bikes->getBikeAt(i));
        if (dynamic_cast<LrShopNodeCustomize*>(card)) {
            ++customizable;
            EXPECT_EQ(card, static_cast<LrShopCard*>(shop->nodeCustomize()));
        }
    }
    EXPECT_EQ(customizable, 1);
    EXPECT_TRUE(dynamic_cast<LrShopNodeFacebook*>(shop->bikeNodes().back().get()));
    EXPECT_FALSE(shop->btnVideo->visible()) << "no video playback here";
    EXPECT_EQ(shop->scrollLayer()->currentScreen(), shop->pageOfBike("Dirt Bike"));
}

// A stored bike, or a bike to open on, that names no card leaves the page
// where it is; the bike to open on is cleared all the same.
TEST_F(GarageTest, NamesOfNoBikeLeaveThePage) {
    LrShop* shop = openGarage();
    const int32_t page = shop->pageOfBike("Girls Bike");
    // Page 0 is where the garage opens, so a page above 0 is needed for "stays where it is" to
    // mean anything.
    ASSERT_GT(page, 0);
    shop->scrollLayer()->selectPage(page);
    GameEngineStorage::Instance()->setValueForKeyStringValue("SelectedBike", std::string("No Such Bike"));
    gh->setShopProductPurchase(std::string("Nor This One"));
    // show() looks up both names. Neither names a card, so the selected page stands, and the
    // pending purchase is cleared all the same.
    shop->show();
    EXPECT_EQ(shop->scrollLayer()->currentScreen(), page);
    EXPECT_FALSE(gh->shopProductPurchase());
}

TEST_F(GarageTest, ALockedCardDimsItsMetConditionsAndItsLocks) {
    // Girls Bike asks for 10 stars: 5 given leave it locked.
    configureUnlocks(Value::dictionary(
        {{"Girls Bike", Value::dictionary({{"0", Value::dictionary({{"Type", "Stars"}, {"RequiredStars", 10}})},
                                           {"1", Value::dictionary({{"Type", "Stars"}, {"RequiredStars", 2}})}})}}));
    // 3 + 2 = 5 stars on the first two tracks: the 10-star condition has 10 − 5 = 5 left, and the
    // 2-star one is met.
    tracks->tracks()[0]->setBestStars(3);
    tracks->tracks()[1]->setBestStars(2);
    LrShop* shop = openGarage();
    auto* card = cardOf<LrShopNode>(shop, "Girls Bike");
    ASSERT_TRUE(card && card->lbUnlock1 && card->spLock1);
    ASSERT_FALSE(card->bikeInfo()->isUnlocked());
    EXPECT_FALSE(card->btnSelect->visible());
    EXPECT_FALSE(card->btnActive->visible());
    EXPECT_TRUE(card->spLocked->visible());
    // Two conditions sit halfway between the authored rows.
    EXPECT_EQ(card->lbUnlock1->position().y, (140 + 120) / 2);
    // The rows are authored at 140, 120 and 100, so the two lines sit at 130 and 110, and the
    // third label is hidden.
    EXPECT_EQ(card->lbUnlock2->position().y, (120 + 100) / 2);
    EXPECT_FALSE(card->lbUnlock3->visible());
    EXPECT_EQ(card->lbUnlock1->string(), "Collect 10 stars, 5 left");
    EXPECT_TRUE(card->spLock1->visible());
    EXPECT_TRUE(card->spUnlock2->visible()) << "two stars are there";
    EXPECT_EQ(card->spPreviewLocked->opacity(), 255);
    EXPECT_EQ(card->spPreviewUnlocked->opacity(), 0);
    EXPECT_EQ(card->lbUnlock1->opacity(), 255) << "an unmet condition stays bright";
    // The met condition's line and the locks dim to kDim; the unmet line and the bike name stay at
    // the full 255.
    EXPECT_EQ(card->lbUnlock2->opacity(), LrShopNode::kDim);
    EXPECT_EQ(card->spLock1->opacity(), LrShopNode::kDim);
    EXPECT_EQ(card->lbBikeName->opacity(), 255);
    EXPECT_EQ(card->lbBikeName->string(), "Girls Bike");

    // A tap on a locked card does nothing.
    tapCard(shop, card, card->spPreviewLocked);
    // The selection stays on Dirt Bike, the bike selected when the garage opened.
    EXPECT_EQ(BikeInfoManager::Instance()->selectedBike()->name(), "Dirt Bike");
}

TEST_F(GarageTest, ATapMovesTheActiveBadgeAndStoresTheBike) {
    // Three stars on every track meet the bundle's condition for Girls Bike, so its card can be
    // selected.
    giveStars(3);
    LrShop* shop = openGarage();
    auto* dirt = cardOf<LrShopNode>(shop, "Dirt Bike");
    auto* girls = cardOf<LrShopNode>(shop, "Girls Bike");
    ASSERT_TRUE(dirt && girls);
    ASSERT_TRUE(girls->bikeInfo()->isUnlocked());
    EXPECT_TRUE(dirt->btnActive->visible());
    EXPECT_TRUE(girls->btnSelect->visible());
    // One condition sits in the middle row.
    EXPECT_EQ(girls->lbUnlock1->position().y, 120);

    // tapCard aims at the middle of the given sprite; the locked preview serves as the target on
    // an unlocked card too.
    tapCard(shop, girls, girls->spPreviewLocked);
    EXPECT_EQ(BikeInfoManager::Instance()->selectedBike(), girls->bikeInfo());
    // The choice is also written to storage under "SelectedBike", which the next opening reads.
    EXPECT_EQ(GameEngineStorage::Instance()->getStringValueForKey("SelectedBike"), "Girls Bike");
    EXPECT_TRUE(girls->btnActive->visible());
    EXPECT_FALSE(girls->btnSelect->visible());
    EXPECT_TRUE(dirt->btnSelect->visible());
    EXPECT_FALSE(dirt->btnActive->visible());
    // The refresh does not blank the cards.
    EXPECT_EQ(dirt->lbBikeName->opacity(), 255);

    // The next visit opens on the stored bike.
    scene->hideLayerWithName("LrShop");
    // Reopened after the hide, the shop turns to the stored bike's page rather than to Dirt Bike.
    shop = openGarage();
    EXPECT_EQ(shop->scrollLayer()->currentScreen(), shop->pageOfBike("Girls Bike"));
}

TEST_F(GarageTest, TheTuningCardStepsClampsAndStoresItsModifiers) {
    LrShop* shop = openGarage();
    LrShopNodeCustomize* card = shop->nodeCustomize();
    ASSERT_TRUE(card && card->arrowRight1);
    BikeInfo* special = card->bikeInfo();
    ASSERT_TRUE(special->isUnlocked());
    GameEngineStorage* store = GameEngineStorage::Instance();

    // Not the selected bike: a tap selects it, the arrows stay out of reach.
    EXPECT_TRUE(card->btnSelect->visible());
    // The tuning card's bike is not yet selected here, so the tap only selects it.
    tapCard(shop, card, card->spPreviewLocked);
    EXPECT_EQ(BikeInfoManager::Instance()->selectedBike(), special);
    EXPECT_TRUE(card->btnActive->visible());
    // The same tap did not also step the speed: it is still 1.
    EXPECT_EQ(special->modifierSpeed(), 1);

    // Selected: a tap on right arrow 1 reaches it through the card.
    step(1.0 / 60, 40);
    // The arrow's position is in the card's space, so the card converts it to the world point that
    // ccDown takes.
    const CGPoint arrow = card->convertToWorldSpace(card->arrowRight1->position());
    ASSERT_TRUE(shop->ccDown(arrow));
    shop->ccUp(arrow);
    EXPECT_EQ(special->modifierSpeed(), 2);
    EXPECT_EQ(store->getIntValueForKey("ModifierSpeed"), 2);
    EXPECT_TRUE(card->arrowRight1->disabled()) << "disabled again after the forwarded tap";
    // Speed 2 lights the first two segments, j = 0 and 1, and leaves the rest off; the on and off
    // sprites of one segment never show together.
    for (int j = 0; j < LrShopNodeCustomize::kSegments; ++j) {
        EXPECT_EQ(card->spOn(0, j)->visible(), j < 2) << j;
        EXPECT_EQ(card->spOff(0, j)->visible(), j >= 2) << j;
    }
    // The segments of a bar are 10 points apart along x.
    EXPECT_EQ(card->spOn(0, 1)->position().x - card->spOn(0, 0)->position().x, 10);

    // Limits hold and every press still stores.
    struct Case {
        void (LrShopNodeCustomize::*arrow)(Object*);
        int32_t start, end;
        const char* key;
    };
    for (const Case& c : {Case{&LrShopNodeCustomize::arrowRight1Clicked, 10, 10, "ModifierSpeed"},
                          Case{&LrShopNodeCustomize::arrowLeft1Clicked, 1, 1, "ModifierSpeed"},
                          Case{&LrShopNodeCustomize::arrowRight2Clicked, 10, 10, "ModifierBreak"},
                          Case{&LrShopNodeCustomize::arrowLeft3Clicked, 1, 1, "ModifierAgility"},
                          Case{&LrShopNodeCustomize::arrowLeft3Clicked, 5, 4, "ModifierAgility"}}) {
        special->setModifierSpeed(c.start), special->setModifierBrake(c.start), special->setModifierAgility(c.start);
        // 77 is neither a start nor an end value, so the check passes only if the press wrote the
        // key, even when the value did not move.
        store->setValueForKeyIntValue(c.key, 77);
        (card->*c.arrow)(nullptr);
        EXPECT_EQ(store->getIntValueForKey(c.key), c.end) << c.key << " from " << c.start;
    }
    // The base bike: back from the first bike does nothing.
    special->setModifierRealBike("Dirt Bike");
    card->arrowLeft4Clicked(nullptr);
    EXPECT_EQ(special->modifierRealBike(), "Dirt Bike");
    // From Dirt Bike, right steps to the next bike, Girls Bike, and stores its name.
    card->arrowRight4Clicked(nullptr);
    EXPECT_EQ(store->getStringValueForKey("ModifierRealBike"), "Girls Bike");
}

// Girls Bike's only condition is a like. The tap on the social card records the like at once, but
// the cards redraw only on applicationDidBecomeActive, and the page's address reaches the URL
// opener, here a script.
TEST_F(GarageTest, ALikeTicksTheConditionOnReturnAndReachesTheOpener) {
    configureUnlocks(Value::dictionary(
        {{"Girls Bike", Value::dictionary({{"0", Value::dictionary({{"Type", "LikeFacebook"}})}})}}));
    TempDir out;
    const std::string recorder = out.file("record.sh"), log = out.file("urls.txt");
    // The script appends its first argument and a newline to urls.txt, so one opened address reads
    // back as that address plus "\n".
    writeText(recorder, "#!/bin/sh\necho \"$1\" >> '" + log + "'\n");
    // owner_all includes the execute bit that running the script needs.
    std::filesystem::permissions(recorder, std::filesystem::perms::owner_all);
    // The game is handed the script as its URL opener through this variable; the overwrite flag 1
    // replaces any value already set.
    setenv("VELMORATRIX_URL_OPENER", recorder.c_str(), 1);

    LrShop* shop = openGarage();
    auto* girls = cardOf<LrShopNode>(shop, "Girls Bike");
    auto* social = dynamic_cast<LrShopNodeFacebook*>(shop->bikeNodes().back().get());
    ASSERT_TRUE(girls && social && social->spPreview);
    EXPECT_EQ(girls->lbUnlock1->string(), "Like us on Facebook");
    EXPECT_TRUE(girls->spLock1->visible());
    EXPECT_FALSE(social->spLikeIcon->visible());

    tapCard(shop, social, social->spPreview);
    // Cleared right after the tap so that later tests do not reach the recorder.
    unsetenv("VELMORATRIX_URL_OPENER");
    EXPECT_TRUE(GameEngineStorage::Instance()->getBoolValueForKey("LikedQuorvantis"));
    // The cards redraw when the player comes back to the game.
    EXPECT_FALSE(social->spLikeIcon->visible());
    // Simulates the return to the game: the like condition is now met, and the social card shows
    // its like icon.
    GameEngineFacebook::Instance()->applicationDidBecomeActive();
    EXPECT_TRUE(girls->spUnlock1->visible()) << "ticked on return";
    EXPECT_FALSE(girls->spLock1->visible());
    EXPECT_TRUE(girls->btnSelect->visible());
    EXPECT_TRUE(social->spLikeIcon->visible());
    // The opener runs on its own; wait for its line.
    std::string urls;
    // Up to 500 polls 10 ms apart, about 5 s in all; the loop ends at the first read that finds
    // text.
    for (int i = 0; i < 500 && urls.empty(); ++i) {
        if (std::optional<Bytes> bytes = readFileBytes(log)) urls.assign(bytes->begin(), bytes->end());
        if (urls.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(urls, "https://social.example.org/quorvantis\n");
    // A tap beside the card answers nothing.
    EXPECT_EQ(social->hasHit(CGPoint{-1000, -1000}), LrShopCard::kHitNone);
}

// An observer that unregisters itself, or another, when told.
struct LikeObserver : Object, GameEngineFacebookLikeObserver {
    // The number of facebookLikeChanged calls received.
    int told = 0;
    // The observer that this one unregisters each time it is told; null for none.
    Object* drop = nullptr;
    void facebookLikeChanged() override {
        ++told;
        if (drop) GameEngineFacebook::Instance()->unRegisterFacebookLikeChangedObserver(drop);
    }
};

// Registering a twice keeps one entry, so three observers are listed. On notification, a is told
// and leaves, and b is told and removes c. Taken off before its turn, c is not told, so only b
// remains. A like made by initiateLike reaches b only on applicationDidBecomeActive.
TEST(SocialPage, ObserversAreToldFromACopyAndOnce) {
    TempDir docs;
    AppPaths::setDocumentsDirectory(docs.path());
    GameEngineFacebook* facebook = GameEngineFacebook::Instance();
    Ref<LikeObserver> a = makeRef<LikeObserver>(), b = makeRef<LikeObserver>(), c = makeRef<LikeObserver>();
    a->drop = a.get();  // leaves while told
    b->drop = c.get();  // takes a later one off before its turn
    facebook->registerFacebookLikeChangedObserver(a.get());
    facebook->registerFacebookLikeChangedObserver(a.get());
    facebook->registerFacebookLikeChangedObserver(b.get());
    facebook->registerFacebookLikeChangedObserver(c.get());
    EXPECT_EQ(facebook->observerCount(), 3u) << "registering twice keeps one entry";
    facebook->notifyFacebookLikeChangedObservers();
    EXPECT_EQ(a->told, 1);
    EXPECT_EQ(b->told, 1);
    EXPECT_EQ(c->told, 0);
    EXPECT_EQ(facebook->observerCount(), 1u);
    EXPECT_FALSE(facebook->hasLiked("Quorvantis"));
    // /bin/true as the opener succeeds and opens nothing, so initiateLike can report success.
    setenv("VELMORATRIX_URL_OPENER", "/bin/true", 1);
    EXPECT_TRUE(facebook->initiateLike("Quorvantis"));
    unsetenv("VELMORATRIX_URL_OPENER");
    EXPECT_TRUE(facebook->hasLiked("Quorvantis"));
    EXPECT_EQ(b->told, 1) << "not told at the tap";
    facebook->applicationDidBecomeActive();
    EXPECT_EQ(b->told, 2) << "told when the game is active again";
}

// Three finished videos on three pages (Experior, Special Bike and the social card) bring the
// total to 3, and an unfinished one (false) counts nothing. Experior's own key counts its video,
// while Special Bike's own key stays at 0 after a video on its card.
TEST_F(GarageTest, VideosCountForABikeOnlyOnItsOwnCard) {
    LrShop* shop = openGarage();
    GameEngineStorage* store = GameEngineStorage::Instance();
    shop->scrollLayer()->selectPage(shop->pageOfBike("Experior"));
    shop->videoFinished(false);
    EXPECT_EQ(store->getIntValueForKey("VideosWatched"), 0);
    shop->videoFinished(true);
    EXPECT_EQ(store->getIntValueForKey("VideosWatchedKey_Experior"), 1);
    shop->scrollLayer()->selectPage(shop->pageOfBike("Special Bike"));
    shop->videoFinished(true);
    // The last page, size − 1, is the social card.
    shop->scrollLayer()->selectPage(int32_t(shop->bikeNodes().size()) - 1);
    shop->videoFinished(true);
    EXPECT_EQ(store->getIntValueForKey("VideosWatched"), 3);
    EXPECT_EQ(store->getIntValueForKey("VideosWatchedKey_Special Bike"), 0);
}

TEST_F(GarageTest, BackReturnsToTheRaceOrToTheOpener) {
    LrShop* shop = openGarage("LrGame");
    EXPECT_TRUE(scene->isMenuActive());
    // Back answers true at once, but the menu closes only after the click animation: still active
    // after 0.2 s, gone after 0.4 s.
    EXPECT_TRUE(shop->onBackKey());
    step(0.1, 2);
    EXPECT_TRUE(scene->isMenuActive()) << "after the click animation only";
    step(0.1, 2);
    EXPECT_FALSE(scene->isMenuActive());
    EXPECT_FALSE(scene->isLayerShown("LrShop"));
    EXPECT_FALSE(shop->onBackKey()) << "hidden";

    // Back to a screen of the menu by controller key 2.
    shop = openGarage("LrStats");
    // Opened with LrStats as the layer after the shop, controller key 2 returns to that layer, and
    // the menu stays active.
    EXPECT_TRUE(shop->onControllerKeyDown(2));
    step(0.1, 4);
    EXPECT_FALSE(scene->isLayerShown("LrShop"));
    EXPECT_TRUE(scene->isLayerShown("LrStats"));
    EXPECT_TRUE(scene->isMenuActive());
}

}  // namespace
