/*
 * Keeps at most one leaderboard or achievement screen on show, held in a static reference that
 * shown() and closeShown() read and clear. Each show call makes a new screen, and initScreen then
 * builds the dimmed full-screen layer, the panel, the close button and the title. It counts the
 * pages, replaces any screen already shown, adds itself over the running scene, becomes the
 * controller's modal delegate and builds the first page. buildPage swaps in a fresh child node per
 * page and records each row's text alongside the drawn labels. Touches and controller keys lead to
 * close, nextPage or previousPage, and onExit gives up touches and the modal delegate role.
 */
#include "GameServiceScreen.h"

#include <algorithm>

#include "CCDirector.h"
#include "CCScene.h"
#include "CCSprite.h"
#include "CCTouchDispatcher.h"
#include "GameEngineDevice.h"
#include "GameEngineSprite9.h"
#include "LocalGameService.h"
#include "Log.h"

namespace {
// Over everything else of the scene, and first for touches.
constexpr int kScreenZ = 5000;
constexpr int kTouchPriority = -1000;
// Controller keys: A (Enter) and pause (Escape) and B (Backspace), left, right.
constexpr int kKeyA = 1, kKeyB = 2, kKeyPause = 9, kKeyLeft = 11, kKeyRight = 14;

// The one strong hold that keeps the shown screen alive after the scene holds it too; null when no
// screen is shown.
Ref<GameServiceScreen>& current() {
    static Ref<GameServiceScreen> screen;
    return screen;
}

// Edges count as inside, so a touch exactly on the border of a rectangle hits it.
bool contains(const CGRect& r, const CGPoint& p) {
    return p.x >= r.origin.x && p.x <= r.origin.x + r.size.width && p.y >= r.origin.y &&
           p.y <= r.origin.y + r.size.height;
}

// When the label cannot be made, nothing is added and null is answered, so callers may ignore the
// result.
CCLabelBMFont* addLabel(CCNode* parent, const std::string& text, const char* font, CGPoint at, CGPoint anchor,
                        ccColor3B color = ccc3(255, 255, 255)) {
    Ref<CCLabelBMFont> label = CCLabelBMFont::labelWithString(text, font);
    if (!label) return nullptr;
    label->setAnchorPoint(anchor);
    label->setPosition(at);
    label->setColor(color);
    parent->addChild(label.get());
    return label.get();
}
}  // namespace

GameServiceScreen* GameServiceScreen::shown() { return current().get(); }

// On failure the local reference is the only hold and the new screen goes away; on success
// initScreen has stored it in current(), so the same object is answered.
GameServiceScreen* GameServiceScreen::showLeaderboard(const std::string& board, std::function<void()> didFinish) {
    Ref<GameServiceScreen> screen = makeRef<GameServiceScreen>();
    if (!screen->initScreen(true, board, std::move(didFinish))) return nullptr;
    return current().get();
}

GameServiceScreen* GameServiceScreen::showAchievements(std::function<void()> didFinish) {
    Ref<GameServiceScreen> screen = makeRef<GameServiceScreen>();
    if (!screen->initScreen(false, "", std::move(didFinish))) return nullptr;
    return current().get();
}

// The reference is copied and current() cleared first, so the screen outlives its own removal and
// shown() is already null while it leaves the scene.
void GameServiceScreen::closeShown() {
    Ref<GameServiceScreen> screen = current();
    current() = nullptr;
    if (screen && screen->parent()) screen->removeFromParentAndCleanup(true);
}

// With no running scene this fails before closeShown, so a screen already shown stays up.
bool GameServiceScreen::initScreen(bool leaderboard, const std::string& board, std::function<void()> didFinish) {
    CCScene* scene = CCDirector::sharedDirector()->runningScene();
    if (!scene) {
        VMLog("GameServiceScreen: no scene to show the screen on");
        return false;
    }
    const CGSize screen = GameEngineDevice::Instance()->logicalScreenSize();
    if (!initWithColor(ccColor4B{0, 0, 0, 150}, float(screen.width), float(screen.height))) return false;
    closeShown();
    _leaderboard = leaderboard;
    _board = board;
    _didFinish = std::move(didFinish);

    // For a 480 by 320 logical screen: w = min(440, 460) = 440, h = min(290, 304) = 290, and the
    // panel origin is (20, 15).
    const double w = std::min(440.0, screen.width - 20), h = std::min(290.0, screen.height - 16);
    _panelRect = CGRect{CGPoint{(screen.width - w) / 2, (screen.height - h) / 2}, CGSize{w, h}};
    const CGPoint centre{screen.width / 2, screen.height / 2};
    if (Ref<GameEngineSprite9> panel = GameEngineSprite9::spriteWithFile(kPanelImage, 16, 16)) {
        panel->setPosition(centre);
        panel->scale9(_panelRect.size);
        addChild(panel.get());
    }
    if (Ref<CCSprite> closeButton = CCSprite::spriteWithFile(kCloseImage)) {
        CGSize s = closeButton->contentSize();
        // The button sits 6 points inside the panel's top-right corner, and its hit area reaches 6
        // points past the sprite on every side.
        CGPoint at{_panelRect.origin.x + w - s.width / 2 - 6, _panelRect.origin.y + h - s.height / 2 - 6};
        closeButton->setPosition(at);
        addChild(closeButton.get(), 2);
        _closeRect = CGRect{CGPoint{at.x - s.width / 2 - 6, at.y - s.height / 2 - 6},
                            CGSize{s.width + 12, s.height + 12}};
    } else {
        // Without the close image, a 44 by 44 hit square in the panel's top-right corner still
        // closes the screen.
        _closeRect = CGRect{CGPoint{_panelRect.origin.x + w - 44, _panelRect.origin.y + h - 44}, CGSize{44, 44}};
    }

    LocalGameService* service = LocalGameService::Instance();
    std::string title = "Achievements";
    if (leaderboard) {
        const LocalLeaderboardDefinition* def = service->leaderboardDefinition(board);
        title = def && !def->title.empty() ? def->title : board;
        // Ceiling division: 17 scores at 8 per page give (17 + 7) / 8 = 3 pages; no scores give 0,
        // raised to 1, so the page arithmetic never divides by zero.
        int rows = int(service->rankedScores(board).size());
        _pageCount = std::max(1, (rows + kLeaderboardRowsPerPage - 1) / kLeaderboardRowsPerPage);
    } else {
        int rows = int(service->achievementDefinitions().size());
        _pageCount = std::max(1, (rows + kAchievementRowsPerPage - 1) / kAchievementRowsPerPage);
    }
    addLabel(this, title, kTitleFont, CGPoint{centre.x, _panelRect.origin.y + h - 22}, CGPoint{0.5, 0.5},
             ccc3(255, 226, 140));

    setTouchMode(1);
    setTouchPriority(kTouchPriority);
    setTouchEnabled(true);
    scene->addChild(this, kScreenZ);
    // Stored only after every step that could fail, so a failed init never leaves a half-built
    // screen in current().
    current() = Ref<GameServiceScreen>(this);
    GameEngineGameController::setModalDelegate(this);
    buildPage();
    VMLog("GameServiceScreen: showing %s", leaderboard ? board.c_str() : "achievements");
    return true;
}

void GameServiceScreen::buildPage() {
    // The old page's labels all hang from this one node, so removing it clears the whole page
    // before the new one is drawn.
    if (_pageNode) _pageNode->removeFromParentAndCleanup(true);
    Ref<CCNode> node = CCNode::node();
    addChild(node.get(), 1);
    _pageNode = node.get();
    _rowTexts.clear();

    LocalGameService* service = LocalGameService::Instance();
    const double left = _panelRect.origin.x + 18, right = _panelRect.origin.x + _panelRect.size.width - 18;
    const double top = _panelRect.origin.y + _panelRect.size.height - 52;
    if (_leaderboard) {
        std::vector<LocalScore> scores = service->rankedScores(_board);
        const double rowH = 26;
        // Page 2 with 8 rows per page lists scores 16 to 23; a short last page stops at the end of
        // the list.
        size_t first = size_t(_page) * kLeaderboardRowsPerPage;
        if (scores.empty()) addLabel(node.get(), "No scores yet", kFont, CGPoint{(left + right) / 2, top - 40}, {0.5, 0.5});
        for (size_t i = first; i < scores.size() && i < first + kLeaderboardRowsPerPage; ++i) {
            const LocalScore& s = scores[i];
            double y = top - double(i - first) * rowH;
            // The local player's rows get a gold band, a lighter colour and the "> " prefix in
            // rowTexts.
            bool mine = s.playerID == service->localPlayer().playerID;
            if (mine) {
                // The band is 8 wider than the text span and 4 shorter than the row, centred on
                // the row's y.
                Ref<CCLayerColor> mark = CCLayerColor::layerWithColor(ccColor4B{255, 200, 60, 90},
                                                                      float(right - left + 8), float(rowH - 4));
                mark->setPosition(CGPoint{left - 4, y - (rowH - 4) / 2});
                node->addChild(mark.get());
            }
            ccColor3B color = mine ? ccc3(255, 236, 150) : ccc3(255, 255, 255);
            addLabel(node.get(), std::string("#").append(std::to_string(s.rank)), kFont, CGPoint{left, y}, {0, 0.5}, color);
            addLabel(node.get(), s.name, kFont, CGPoint{left + 56, y}, {0, 0.5}, color);
            addLabel(node.get(), s.formattedValue, kFont, CGPoint{right, y}, {1, 0.5}, color);
            _rowTexts.push_back(std::string(mine ? "> " : "") + "#" + std::to_string(s.rank) + " " + s.name + " " +
                                s.formattedValue);
        }
    } else {
        const auto& defs = service->achievementDefinitions();
        const double rowH = 44;
        size_t first = size_t(_page) * kAchievementRowsPerPage;
        for (size_t i = first; i < defs.size() && i < first + kAchievementRowsPerPage; ++i) {
            const LocalAchievementDescription& d = defs[i];
            std::optional<LocalAchievement> a = service->achievement(d.identifier);
            bool done = a && a->percentComplete >= 100.0;
            // Achievement rows are 44 apart and start 6 below the top, leaving room for two text
            // lines each.
            double y = top - 6 - double(i - first) * rowH;
            if (!d.image.empty())
                if (Ref<CCSprite> icon = CCSprite::spriteWithFile(d.image)) {
                    icon->setPosition(CGPoint{left + 16, y});
                    // Scales the icon to 32 points high; the max keeps a zero-height image from
                    // dividing by zero.
                    icon->setScale(float(32.0 / std::max(1.0, double(icon->contentSize().height))));
                    if (!done) icon->setOpacity(110);
                    node->addChild(icon.get());
                }
            const std::string& text = done ? d.achievedDescription : d.unachievedDescription;
            addLabel(node.get(), d.title, kFont, CGPoint{left + 40, y + 8}, {0, 0.5},
                     done ? ccc3(255, 236, 150) : ccc3(255, 255, 255));
            addLabel(node.get(), text, kFont, CGPoint{left + 40, y - 9}, {0, 0.5}, ccc3(200, 208, 220));
            if (done)
                if (Ref<CCSprite> mark = CCSprite::spriteWithFile(kDoneImage)) {
                    mark->setPosition(CGPoint{right - 14, y});
                    node->addChild(mark.get());
                }
            _rowTexts.push_back(d.title + ": " + text + (done ? " [done]" : ""));
        }
    }
    // The indicator is 1-based, as "2/3", and only appears when there is more than one page.
    if (_pageCount > 1)
        addLabel(node.get(), std::to_string(_page + 1) + "/" + std::to_string(_pageCount), kFont,
                 CGPoint{(left + right) / 2, _panelRect.origin.y + 14}, {0.5, 0.5}, ccc3(200, 208, 220));
}

void GameServiceScreen::nextPage() {
    // Wraps around: on page 2 of 3 the next page is 0.
    _page = (_page + 1) % _pageCount;
    buildPage();
}

void GameServiceScreen::previousPage() {
    // Adds _pageCount before subtracting, so page 0 of 3 goes to (0 + 3 - 1) % 3 = 2 instead of a
    // negative index.
    _page = (_page + _pageCount - 1) % _pageCount;
    buildPage();
}

void GameServiceScreen::close() {
    // The did-finish action may call closeShown and drop current()'s hold, so this local hold
    // keeps the screen alive until close returns.
    Ref<GameServiceScreen> keep(this);
    // Moved out and cleared so a second close cannot run the action twice.
    std::function<void()> didFinish = std::move(_didFinish);
    _didFinish = nullptr;
    if (didFinish)
        didFinish();
    else if (current().get() == this)
        closeShown();
}

bool GameServiceScreen::ccTouchBegan(CCTouch* touch, CCEvent*) {
    CGPoint p = GameEngineDevice::Instance()->convertTouchToLogical(touch->locationInView());
    // The close rectangle lies inside the panel, so it is tested first; touches outside the panel
    // are taken but do nothing.
    if (contains(_closeRect, p))
        close();
    else if (contains(_panelRect, p))
        nextPage();
    return true;  // modal: nothing below hears the touch
}

bool GameServiceScreen::onControllerKeyDown(int key) {
    switch (key) {
        case kKeyPause:
        case kKeyB: close(); break;
        case kKeyRight:
        case kKeyA: nextPage(); break;
        case kKeyLeft: previousPage(); break;
        default: break;
    }
    // Every key is answered true, mapped or not.
    return true;
}

bool GameServiceScreen::onControllerKeyUp(int) { return true; }

void GameServiceScreen::onExit() {
    setTouchEnabled(false);
    // Cleared only while it is still this screen, so a delegate set since then stays in place.
    if (GameEngineGameController::modalDelegate() == this) GameEngineGameController::setModalDelegate(nullptr);
    CCLayerColor::onExit();
}
