/*
 * Builds a full-screen dimming colour layer with a stretched border box and a text label, both
 * centred on the screen; the factory returns null only when the colour layer fails to initialise.
 */
#include "GameEngineMessageView.h"

#include "GameEngineDevice.h"

Ref<GameEngineMessageView> GameEngineMessageView::messageViewWithHeader(const std::string& header,
                                                                       const std::string& text) {
    Ref<GameEngineMessageView> view = makeRef<GameEngineMessageView>();
    return view->initWithHeader(header, text) ? view : nullptr;
}

bool GameEngineMessageView::initWithHeader(const std::string& header, const std::string& text) {
    (void)header;
    GameEngineDevice* device = GameEngineDevice::Instance();
    const CGSize screen = device->logicalScreenSize();
    // Alpha 64 of 255 dims what lies beneath.
    if (!initWithColor(ccColor4B{0, 0, 0, 64}, float(screen.width), float(screen.height))) return false;
    const CGPoint centre = device->logicalScreenCenter();
    // Border and label are optional: if one cannot be made it is left out and initialisation still
    // succeeds.
    Ref<GameEngineSprite9> border = GameEngineSprite9::spriteWithFile(kBorderImage, 10, 10);
    if (border) {
        border->setPosition(centre);
        // Stretched once to the size held at this point, 200 by 50 by default.
        border->scale9(_size);
        border->setOpacity(200);
        addChild(border.get());
        _border = border.get();
    }
    Ref<CCLabelBMFont> label = CCLabelBMFont::labelWithString(text, kFont, float(screen.width), 1);
    if (label) {
        label->setColor(ccc3(255, 255, 255));
        label->setPosition(centre);
        addChild(label.get());
        _title = label.get();
    }
    return true;
}

GameEngineMessageView::~GameEngineMessageView() = default;
