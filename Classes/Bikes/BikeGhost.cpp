// The ghost form of the bike: three sprites of the default sprite sheet that
// a ghost player poses (frame, front wheel, rear wheel), looking like the
// bike its ghost file names.
#include <cmath>

#include "Bike.h"
#include "BikeInfo.h"
#include "BikeInfoManager.h"
#include "GameEngineMath.h"
#include "GameEnginePhysicModel.h"
#include "GameEnginePhysicModelValues.h"
#include "GameEngineSpriteSheet.h"
#include "Log.h"

namespace {

// The sprite the bike's model shows for one of its bodies: the image's frame
// (or the bike's skin frame in its place), anchor and draw order, as the
// model places it on the riding bike. Null when the sheet lacks the frame.
Ref<CCSprite> ghostSprite(GameEngineSpriteSheet* sheet, const Value& model, const std::string& bodyName,
                          const std::string& skinFrame) {
    const Value& bodies = model["body"];
    int64_t bodyIndex = -1;
    for (size_t i = 0; bodies.isArray() && i < bodies.asArray().size(); ++i)
        if (bodies[i]["name"].stringValue() == bodyName) bodyIndex = int64_t(i);
    const Value* image = nullptr;
    const Value& images = model["image"];
    for (size_t i = 0; bodyIndex >= 0 && images.isArray() && i < images.asArray().size(); ++i)
        if (images[i].isDictionary() && images[i]["body"].intValue() == bodyIndex) {
            image = &images[i];
            break;
        }
    std::string frame = skinFrame;
    if (frame.empty() && image) {
        frame = (*image)["file"].stringValue();
        if (size_t slash = frame.find_last_of('/'); slash != std::string::npos) frame.erase(0, slash + 1);
        for (size_t at; (at = frame.find("-hd")) != std::string::npos;) frame.erase(at, 3);
    }
    if (frame.empty() || !sheet->containsFrameName(frame)) return nullptr;
    float z = 0;
    b2Vec2 center = b2Vec2_zero;
    if (image) {
        GameEnginePhysicModelValues in(*image);
        center = in.point("center");
        z = in.number("renderOrder");
        if (in.bad()) center = b2Vec2_zero, z = 0;
    }
    Ref<CCSprite> sprite = sheet->spriteWithFrame(frame, CGPointZero, z > -1e9f && z < 1e9f ? int64_t(z) : 0);
    if (sprite && (center.x != 0 || center.y != 0)) {
        // The anchor the model gives the riding bike's sprite (see the model's
        // images): the body's centre inside the image, in metres.
        const CGSize size = sheet->getSizeForFrame(frame);
        const float hw = float(size.width) * 0.125f * 0.5f;
        const float hh = float(size.height) * 0.125f * 0.5f;
        GameEngineMath* m = GameEngineMath::Instance();
        sprite->setAnchorPoint(CGPoint{m->scaleValueWithSource(-center.x, -hw, hw, 0, 1),
                                       m->scaleValueWithSource(-center.y, -hh, hh, 0, 1)});
    }
    return sprite;
}

}  // namespace

void Bike::setGhostConfiguration(const Value& configuration) {
    const std::string name = configuration["Bike"].stringValue();
    BikeInfo* info = BikeInfoManager::Instance()->getBikeWithName(name);
    GameEngineSpriteSheet* sheet = GameEngineSpriteSheet::defaultSpriteSheet();
    if (!info || !sheet) {
        if (!name.empty()) VMLog("Bike: no ghost look for the bike '%s'", name.c_str());
        return;
    }
    // The model's data only: no bodies are built.
    Ref<GameEnginePhysicModel> model = GameEnginePhysicModel::modelFromFile(info->model(), false);
    static const Value kNoModel;
    const Value& data = model ? model->data() : kNoModel;
    auto replace = [&](Ref<CCSprite>& slot, const std::string& body, const std::string& skin) {
        if (slot) slot->removeFromParentAndCleanup(true);
        slot = ghostSprite(sheet, data, body, skin);
    };
    replace(_spGhostBody, "bodyFrame", info->frameBody());
    replace(_spGhostWheelRear, "bodyRearWheel", info->frameWheelRear());
    replace(_spGhostWheelFront, "bodyFrontWheel", info->frameWheelFront());
    updateGhostAppearance();
}
