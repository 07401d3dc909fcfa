/*
 * Binds the Back button and title of the titled paged screens. The back key is routed to the Back
 * handler while the screen is visible. The title drops in from 100 points above to where it stood,
 * and rises 100 points when the screen is left.
 */
#include "LrTitledScreen.h"

#include "CCActionEase.h"
#include "CCActionInterval.h"

void LrTitledScreen::setProperty(const std::string& name, CCNode* node) {
    static const GameEngineMenuMembers members{menuMember("btnBack", &LrTitledScreen::btnBack),
                                               menuMember("lbTitle", &LrTitledScreen::lbTitle)};
    if (!members.bind(*this, name, node)) LrPagedScreen::setProperty(name, node);
}

bool LrTitledScreen::onBackKey() {
    // A hidden screen leaves the key unhandled.
    if (!visible()) return false;
    btnBackClicked(btnBack);
    return true;
}

void LrTitledScreen::slideTitleIn() {
    if (!lbTitle) return;
    const CGPoint at = lbTitle->position();
    lbTitle->setPosition(CGPoint{at.x, at.y + 100});
    lbTitle->runAction(CCEaseBackOut::actionWithAction(CCMoveBy::actionWithDuration(0.3, CGPoint{0, -100}).get()).get());
}

void LrTitledScreen::moveTitleUp(double duration) {
    if (lbTitle)
        lbTitle->runAction(CCEaseBackIn::actionWithAction(CCMoveBy::actionWithDuration(duration, CGPoint{0, 100}).get()).get());
}
