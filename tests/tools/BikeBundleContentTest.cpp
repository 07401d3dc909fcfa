// The default bundle holds everything the bike table and the race name: each
// bike's model with every image it puts on its bodies, its preview, its sounds
// and particle lists, the Girls Bike's skins at the size of the parts they
// dress, exhausts inside the frame drawing, the race's stand-alone images and
// the tutorial hints inside their touch areas.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "AppPaths.h"
#include "BikeInfoManager.h"
#include "CCFileUtils.h"
#include "FileIO.h"
#include "GameEngineDataFile.h"
#include "PropertyList.h"
#include "TestPaths.h"
#include "TestSupport.h"

namespace {

// The bundle folder is a sibling named bundle beside the folder VM_TEST_BUNDLE points to.
std::string bundleDir() { return std::string(VM_TEST_BUNDLE) + "/../bundle"; }
// A name counts as present only when its bytes can be read.
bool inBundle(const std::string& name) { return readFileBytes(bundleDir() + "/" + name).has_value(); }

struct Size {
    double w = 0, h = 0;
};

// Frame sizes (points) of the default sheet at one scale.
std::map<std::string, Size> sheetFrames(const std::string& list, double scale) {
    // Returns an empty map, after one failed expectation, when the list cannot be read; callers
    // then fail every lookup.
    std::map<std::string, Size> out;
    std::optional<Value> plist = PropertyList::readFile(bundleDir() + "/" + list);
    EXPECT_TRUE(plist) << list;
    if (!plist) return out;
    for (const auto& [name, frame] : (*plist)["frames"].asDictionary()) {
        int x = 0, y = 0, w = 0, h = 0;
        // Parses the "{{x,y},{w,h}}" frame string; fields that do not parse stay 0. Dividing by
        // scale gives points, so a 64x32 pixel frame in the -hd list at scale 2 becomes 32x16.
        std::sscanf(frame["frame"].stringValue().c_str(), "{{%d,%d},{%d,%d}}", &x, &y, &w, &h);
        out[name] = {w / scale, h / scale};
    }
    return out;
}

// Reads width and height from the PNG header, where they are big-endian 32-bit values at bytes 16
// and 20. A missing or shorter-than-24-byte file gives 0x0, which the tutorial test rejects.
Size pngSize(const std::string& name) {
    std::optional<Bytes> bytes = readFileBytes(bundleDir() + "/" + name);
    if (!bytes || bytes->size() < 24) return {};
    auto be = [&](size_t at) {
        return double((uint32_t((*bytes)[at]) << 24) | (uint32_t((*bytes)[at + 1]) << 16) |
                      (uint32_t((*bytes)[at + 2]) << 8) | uint32_t((*bytes)[at + 3]));
    };
    return {be(16), be(20)};
}

class BikeBundleContent : public ::testing::Test {
protected:
    // Each test gets a fresh documents folder, the real bundle, and a purged file-lookup cache, so
    // paths resolved under earlier folders are not reused.
    void SetUp() override {
        AppPaths::setDocumentsDirectory(docs.path());
        AppPaths::setBundleDirectory(bundleDir());
        CCFileUtils::sharedFileUtils()->purgeCachedEntries();
    }
    TempDir docs;
};

TEST_F(BikeBundleContent, EveryNameOfTheBikeTableIsInTheBundle) {
    const std::map<std::string, Size> frames = sheetFrames("gameEngineSpriteSheetDefault.plist", 1);
    const std::map<std::string, Size> framesHD = sheetFrames("gameEngineSpriteSheetDefault-hd.plist", 2);
    BikeInfoManager* manager = BikeInfoManager::Instance();
    ASSERT_EQ(manager->getBikesCount(), 15);
    std::map<std::string, Size> dirtParts;
    for (int32_t i = 0; i < manager->getBikesCount(); ++i) {
        BikeInfo* bike = manager->getBikeAt(i);
        SCOPED_TRACE(bike->name());
        // The model and every image it dresses its bodies with.
        std::optional<Bytes> bytes = readFileBytes(bundleDir() + "/" + bike->model() + ".model");
        ASSERT_TRUE(bytes) << bike->model();
        std::optional<Value> model = GameEngineDataFile::unpack(*bytes, DataFileType::Model);
        ASSERT_TRUE(model);
        // Images point at their body by index, so this map turns that index back into the body's
        // name.
        std::map<int64_t, std::string> bodyNames;
        for (size_t b = 0; b < (*model)["body"].size(); ++b)
            bodyNames[int64_t(b)] = (*model)["body"][b]["name"].stringValue();
        for (const Value& image : (*model)["image"].asArray()) {
            const std::string file = image["file"].stringValue();
            EXPECT_TRUE(frames.count(file) && framesHD.count(file)) << file;
            // An index that is not in the model gets an empty name inserted, so such an image
            // matches none of the body checks below.
            const std::string body = bodyNames[image["body"].intValue()];
            // Only mcDirt's part sizes are kept; the Girls Bike check after the loop compares
            // against them.
            if (frames.count(file) && bike->model() == "mcDirt") dirtParts[body] = frames.at(file);
            // The exhaust leaves from inside the frame drawing.
            if (body == "bodyFrame" && frames.count(file)) {
                // The emitter point sits d from the centre at angle a, taken on the opposite side.
                // For d = 10 and a = 0 it lands at (-10, 0).
                const double a = bike->emitterAngleDFromCenter() * M_PI / 180, d = bike->emitterDistanceFromCenter();
                const double ex = -d * std::cos(a), ey = -d * std::sin(a);
                // The image centre is multiplied by 8 before the comparison. The check passes when
                // the exhaust point lies within half the frame's width and height of that centre.
                const double cx = image["center"]["x"].doubleValue() * 8, cy = image["center"]["y"].doubleValue() * 8;
                const Size s = frames.at(file);
                EXPECT_LE(std::fabs(ex - cx), s.w / 2);
                EXPECT_LE(std::fabs(ey - cy), s.h / 2);
            }
        }
        // This lambda is called at once to give a const flag telling whether any body is named
        // bodyRearFork.
        const bool hasFork = [&] {
            for (auto& [n, name] : bodyNames)
                if (name == "bodyRearFork") return true;
            return false;
        }();
        // Only bikes with a nonzero rear-fork angle offset need that body.
        if (bike->rearForkAngleOffset() != 0) {
            EXPECT_TRUE(hasFork);
        }
        // Skins, preview, sounds, particle lists.
        for (const std::string& skin : {bike->frameBody(), bike->frameHead(), bike->frameWheelFront(),
                                        bike->frameWheelRear(), bike->frameSuspensionFront(),
                                        bike->frameSuspensionRear()})
            if (!skin.empty()) {
                EXPECT_TRUE(frames.count(skin) && framesHD.count(skin)) << skin;
            }
        const std::string preview = bike->previewImage();
        EXPECT_TRUE(inBundle(preview)) << preview;
        // The -hd twin replaces the last four characters, so "x.png" must have an "x-hd.png"
        // beside it.
        EXPECT_TRUE(inBundle(preview.substr(0, preview.size() - 4) + "-hd.png")) << preview;
        for (const std::string& sound : {bike->audioIdle(), bike->audioEngine(), bike->audioBikeCrash1(),
                                         bike->audioBikeCrash2(), bike->audioBikeCrash3()})
            EXPECT_TRUE(inBundle(sound)) << sound;
        std::vector<std::string> particles;
        // The future list is assigned second, so a bike flagged both ways is checked only against
        // the future particles.
        if (bike->isRocket()) particles = {"particleRocketHi.plist", "particleRocketLo.plist"};
        if (bike->isFuture()) particles = {"particleFuture.plist", "particleFutureLo.plist"};
        for (const std::string& list : particles) {
            std::optional<Value> p = PropertyList::readFile(bundleDir() + "/" + list);
            ASSERT_TRUE(p) << list;
            EXPECT_EQ((*p)["duration"].doubleValue(), -1.0) << list;  // emits until stopped
            EXPECT_GT((*p)["maxParticles"].intValue(), 0) << list;
            EXPECT_TRUE(inBundle((*p)["textureFileName"].stringValue())) << list;
        }
    }
    // The Girls Bike's skins keep the anchors of the parts they replace.
    ASSERT_TRUE(dirtParts.count("bodyFrame") && dirtParts.count("bdHead"));
    // Sizes come from the 1x sheet on both sides. A skin differing by a single point from its
    // mcDirt part fails.
    for (auto [skin, part] : {std::pair{"frameGirl.png", "bodyFrame"}, std::pair{"headGirl.png", "bdHead"}}) {
        ASSERT_TRUE(frames.count(skin)) << skin;
        EXPECT_EQ(frames.at(skin).w, dirtParts[part].w) << skin;
        EXPECT_EQ(frames.at(skin).h, dirtParts[part].h) << skin;
    }
    // The race's own frames, images and sounds.
    for (const char* frame : {"flagSocket.png", "txSnow1.png", "txSnow2.png", "txGrey1.png", "txGrey2.png",
                              "txWood1.png", "txWood2.png", "txStone1.png", "txStone2.png"})
        EXPECT_TRUE(frames.count(frame)) << frame;
    // The race's stand-alone files are checked only for readable bytes, not for their content.
    for (const char* file :
         {"goalFlag.png", "particleSmokeExhaust.png", "onGravel.wav", "brake1.wav", "air2.wav", "snowScrape.wav",
          "rocketLoad.wav", "rocket.wav", "impactGravel.wav", "bodyImpact1.wav", "bodyImpact2.wav", "bodyImpact3.wav",
          "bodyImpact4.wav", "bones1.wav", "bones2.wav", "bones3.wav", "bones4.wav", "bones5.wav", "grunt1.wav",
          "grunt2.wav", "grunt3.wav", "grunt4.wav", "femalePain1.wav", "femalePain2.wav", "femalePain3.wav",
          "metalstress.wav", "parachuteOpen.wav", "finished.wav", "applauseGoal.wav"})
        EXPECT_TRUE(inBundle(file)) << file;
}

TEST_F(BikeBundleContent, TutorialHintsSitInsideTheirTouchAreas) {
    // Placed as the race places them (centres from their own sizes), on the
    // smallest screen width; each must lie inside its touch rectangle.
    const double W = 480;
    // Containment includes shared edges: a hint touching its area's border still counts as inside.
    struct Rect {
        double x0, y0, x1, y1;
        bool inside(const Rect& r) const { return x0 >= r.x0 && y0 >= r.y0 && x1 <= r.x1 && y1 <= r.y1; }
    };
    // Builds the rectangle of size s centred on (cx, cy).
    auto at = [](double cx, double cy, Size s) { return Rect{cx - s.w / 2, cy - s.h / 2, cx + s.w / 2, cy + s.h / 2}; };
    const Size accel = pngSize("tutorialLeanAccel.png"), brake = pngSize("tutorialLeanBrake.png");
    const Size back = pngSize("tutorialLeanBack.png"), fore = pngSize("tutorialLeanFore.png");
    for (const Size& s : {accel, brake, back, fore}) ASSERT_GT(s.w * s.h, 0);
    // For a 100x50 hint the centre is (420, 35), giving x 370..470 and y 10..60, which is inside x
    // 340..480 and y 0..80.
    EXPECT_TRUE(at(W - accel.w / 2 - 10, accel.h / 2 + 10, accel).inside({W - 140, 0, W, 80}));
    // The brake hint is stacked under the accel hint with a 20-point gap, so both heights decide
    // whether it stays within y 80..240.
    EXPECT_TRUE(at(W - brake.w / 2 - 10, brake.h / 2 + accel.h + 20, brake).inside({W - 140, 80, W, 240}));
    EXPECT_TRUE(at(back.w / 2 + 10, back.h / 2 + 10, back).inside({0, 0, 80, 140}));
    // The fore hint uses the back hint's height for its vertical centre, so both images together
    // must fit the 140-point area.
    EXPECT_TRUE(at(1.5 * fore.w + 20, back.h / 2 + 10, fore).inside({80, 0, 200, 140}));
    for (const char* tilt : {"tutorialTilt.png", "tutorialAccel.png", "tutorialBrake.png"}) {
        const Size s = pngSize(tilt);
        // Each tilt image must fit half the 480 width less 20 points, and at most 140 high.
        EXPECT_TRUE(s.w > 0 && s.w <= W / 2 - 20 && s.h <= 140) << tilt;
        // The -hd file name replaces the last four characters; its pixel width must be exactly
        // twice the 1x width.
        EXPECT_EQ(pngSize(std::string(tilt).replace(std::string(tilt).size() - 4, 4, "-hd.png")).w, s.w * 2) << tilt;
    }
}

}  // namespace
