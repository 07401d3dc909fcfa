/*
 * Binds the card's named sprites, label and badges from the menu layout, handing unknown names to
 * the shop card, then fills the card from the bike info. setUpBikeCard and showBadges both read
 * _bikeInfo, so it must be set before either runs; cardHit tests taps against the locked frame
 * only.
 */
#include "LrBikeCard.h"

#include "BikeInfoManager.h"
#include "CCTextureCache.h"
#include "LrTapArea.h"

void LrBikeCard::setProperty(const std::string& name, CCNode* node) {
    using C = LrBikeCard;
    static const GameEngineMenuMembers members{
        menuMember("spPreviewLocked", &C::spPreviewLocked), menuMember("spPreviewUnlocked", &C::spPreviewUnlocked),
        menuMember("spBikePreview", &C::spBikePreview),     menuMember("spLocked", &C::spLocked),
        menuMember("lbBikeName", &C::lbBikeName),           menuMember("btnSelect", &C::btnSelect),
        menuMember("btnActive", &C::btnActive),
    };
    // Names this table does not bind fall through, so the base card's members bind through the
    // same call.
    if (!members.bind(*this, name, node)) LrShopCard::setProperty(name, node);
}

void LrBikeCard::updateBikePreview() {
    // An empty preview path, like a failed load below, leaves the sprite's current texture in
    // place.
    if (!spBikePreview || !_bikeInfo || _bikeInfo->previewImage().empty()) return;
    if (Ref<CCTexture2D> texture = CCTextureCache::sharedTextureCache()->addImage(_bikeInfo->previewImage())) {
        spBikePreview->setTexture(texture.get());
        spBikePreview->setTextureRect(CGRect{{0, 0}, texture->contentSize()});
    }
}

void LrBikeCard::setUpBikeCard() {
    updateBikePreview();
    setScale(1.0f);
    if (lbBikeName && _bikeInfo) lbBikeName->setString(_bikeInfo->name());
    setTouchEnabled(true);
    _shouldAnimate = true;
    if (btnActive) btnActive->setDisabled(true);
    if (btnSelect) btnSelect->setDisabled(true);
}

void LrBikeCard::showBadges() {
    // With no bike info both flags are false, so the lock shows and both badges hide.
    const bool unlocked = _bikeInfo && _bikeInfo->isUnlocked();
    const bool selected = _bikeInfo && BikeInfoManager::Instance()->selectedBike() == _bikeInfo.get();
    if (btnActive) unlocked && selected ? btnActive->show() : btnActive->hide();
    if (btnSelect) unlocked && !selected ? btnSelect->show() : btnSelect->hide();
    if (spLocked) spLocked->setVisible(!unlocked);
}

bool LrBikeCard::cardHit(const CGPoint& point) const { return LrTapArea::contains(spPreviewLocked, point); }
