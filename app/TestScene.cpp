#include "TestScene.h"

#include <vector>

#include "CCActionEase.h"
#include "CCActionInterval.h"
#include "CCDirector.h"
#include "CCLayer.h"
#include "CCScene.h"
#include "CCSprite.h"
#include "CCTexture2D.h"

namespace {

Ref<CCScene> makeLayersScene() {
    CGSize size = CCDirector::sharedDirector()->winSize();
    Ref<CCScene> scene = CCScene::node();
    // Blue at the top to green at the bottom: the default gradient runs downwards.
    Ref<CCLayerGradient> gradient = CCLayerGradient::layerWithColor(ccc4(0, 0, 255, 255), ccc4(0, 255, 0, 255));
    scene->addChild(gradient);
    // Red, white and black squares, a fifth of the height, along the bottom.
    double side = size.height / 5;
    const ccColor4B colors[] = {ccc4(255, 0, 0, 255), ccc4(255, 255, 255, 255), ccc4(0, 0, 0, 255)};
    for (int i = 0; i < 3; ++i) {
        Ref<CCLayerColor> square = CCLayerColor::layerWithColor(colors[i], side, side);
        square->setPosition(CGPointMake(side * (1 + 2 * i), side));
        scene->addChild(square);
    }
    return scene;
}

// A 32 x 32 point white square (on the phones) eased from x 100 to x 400 over one second,
// centred at y 160, on black.
Ref<CCScene> makeActionsScene() {
    Ref<CCScene> scene = CCScene::node();
    scene->addChild(CCLayerColor::layerWithColor(ccc4(0, 0, 0, 255)));
    std::vector<uint8_t> white(16 * 16 * 4, 255);
    Ref<CCTexture2D> texture = makeRef<CCTexture2D>();
    texture->initWithData(white.data(), kCCTexture2DPixelFormat_RGBA8888, 16, 16, CGSizeMake(16, 16));
    Ref<CCSprite> sprite = CCSprite::spriteWithTexture(texture);
    sprite->setScale(4);  // the texture is 16 pixels, 8 points at scale 2
    sprite->setPosition(CGPointMake(100, 160));
    scene->addChild(sprite);
    sprite->runAction(CCEaseInOut::actionWithAction(CCMoveTo::actionWithDuration(1.0, CGPointMake(400, 160)), 2.0f));
    return scene;
}

}  // namespace

bool isTestSceneName(const std::string& name) { return name == "layers" || name == "actions"; }

Ref<CCScene> makeTestScene(const std::string& name) {
    if (name == "layers") return makeLayersScene();
    if (name == "actions") return makeActionsScene();
    return nullptr;
}
