/*
 * Announces a newly unlocked bike. unlockedBike stores the bike and loads its preview image into
 * the sprite. show starts the preview at five times its size and transparent, then shrinks and
 * fades it in over 0.3 s, with the unlock sound once the shrink ends. A tap on spBack hands the
 * bike to the shop and answers kHitGarage.
 */
#include "LrSummaryNewBike.h"

#include "CCActionInstant.h"
#include "CCActionInterval.h"
#include "CCTextureCache.h"
#include "GameEngineAudio.h"
#include "GameHelper.h"

void LrSummaryNewBike::setProperty(const std::string& name, CCNode* node) {
    static const GameEngineMenuMembers members{
        menuMember("spBack", &LrSummaryNewBike::spBack),
        menuMember("spBikePreview", &LrSummaryNewBike::spBikePreview),
    };
    if (!members.bind(*this, name, node)) LrSummaryPage::setProperty(name, node);
}

void LrSummaryNewBike::show() {
    // show clears the stored bike, so unlockedBike has to be called after show for the garage tap
    // to carry a bike.
    _unlockedBike = nullptr;
    LrSummaryPage::show();
    if (!spBikePreview) return;
    spBikePreview->setScale(5.0f);
    spBikePreview->setOpacity(0);
    spBikePreview->runAction(
        CCSequence::actionOne(CCScaleTo::actionWithDuration(0.3, 1.0f).get(),
                              CCCallFunc::actionWithTarget(this, callfunc_selector(LrSummaryNewBike::playUnlockSound)).get())
            .get());
    spBikePreview->runAction(CCFadeTo::actionWithDuration(0.3, 255).get());
}

void LrSummaryNewBike::unlockedBike(BikeInfo* bike) {
    _unlockedBike = bike;
    if (!bike || !spBikePreview) return;
    if (Ref<CCTexture2D> texture = CCTextureCache::sharedTextureCache()->addImage(bike->previewImage())) {
        spBikePreview->setTexture(texture.get());
        // The texture rect is reset to the new image's full size, so a preview of a different size
        // is not cropped to the old one.
        spBikePreview->setTextureRect(CGRect{{0, 0}, texture->contentSize()});
    }
}

int32_t LrSummaryNewBike::hasHit(const CGPoint& point) {
    if (!LrTapArea::contains(spBack, point)) return kHitNone;
    if (_unlockedBike) GameHelper::Instance()->setShopProductPurchase(_unlockedBike->name());
    return kHitGarage;
}

void LrSummaryNewBike::playUnlockSound() { GameEngineAudio::Instance()->playEffectGain("unlockBike.wav", 0.3f); }
