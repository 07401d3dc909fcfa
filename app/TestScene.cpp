#include "TestScene.h"

#include "CCDirector.h"
#include "CCLayer.h"
#include "CCScene.h"

Ref<CCScene> makeTestScene() {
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
