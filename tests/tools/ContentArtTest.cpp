// The drawn art of the default bundle: sheets and their frame lists, the
// backgrounds, the splash images and the engine's stand-alone images.
#include <gtest/gtest.h>

#include <filesystem>

#include "BuiltBundle.h"
#include "CCImage.h"
#include "PropertyList.h"
#include "TestPaths.h"
#include "TestSupport.h"

namespace fs = std::filesystem;

namespace {

// bundle names the build's output folder; none of these tests runs the builder.
class ContentArtTest : public ::testing::Test {
protected:
    BuiltBundle bundle;
};

// python3 plistlib over every frame list of the bundle.
const char* kFrameListCheck = R"PY(
import plistlib, struct, sys, os, re, glob
bundle = sys.argv[1]
problems = []
def png_size(path):
    with open(path, 'rb') as f:
        head = f.read(24)
    return struct.unpack('>II', head[16:24])
rect = re.compile(r'^\{\{(-?\d+),(-?\d+)\},\{(\d+),(\d+)\}\}$')
names = {'': {}, '-hd': {}}
per_sheet = {}
lists = 0
for path in sorted(glob.glob(os.path.join(bundle, '*.plist'))):
    with open(path, 'rb') as f:
        d = plistlib.load(f)
    if not isinstance(d, dict) or 'frames' not in d or 'metadata' not in d:
        continue
    lists += 1
    base = os.path.basename(path)[:-len('.plist')]
    hd = '-hd' if base.endswith('-hd') else ''
    sheet = base[:-3] if hd else base
    meta = d['metadata']
    if meta.get('format') != 2: problems.append(base + ': format is not 2')
    tex = meta.get('textureFileName', '')
    if tex != sheet + '.png': problems.append(base + ': textureFileName ' + tex)
    w, h = png_size(os.path.join(bundle, sheet + hd + '.png'))
    if meta.get('size') != '{%d,%d}' % (w, h): problems.append(base + ': size ' + str(meta.get('size')))
    for v in (w, h):
        if v & (v - 1) or v > 4096: problems.append('%s: texture %dx%d is not a power of two up to 4096' % (base, w, h))
    rects = []
    for name, frame in d['frames'].items():
        m = rect.match(frame.get('frame', ''))
        if not m:
            problems.append('%s/%s: bad frame %r' % (base, name, frame.get('frame'))); continue
        x, y, fw, fh = map(int, m.groups())
        if frame.get('rotated') is not False: problems.append('%s/%s: rotated' % (base, name))
        if x < 0 or y < 0 or fw <= 0 or fh <= 0 or x + fw > w or y + fh > h:
            problems.append('%s/%s: outside the texture' % (base, name))
        for (ox, oy, ow, oh, other) in rects:
            if x < ox + ow and ox < x + fw and y < oy + oh and oy < y + fh:
                problems.append('%s: %s overlaps %s' % (base, name, other))
        rects.append((x, y, fw, fh, name))
        if name in names[hd]: problems.append('%s in %s and %s' % (name, names[hd][name], base))
        names[hd][name] = base
    per_sheet.setdefault(sheet, {})[hd] = set(d['frames'])
for sheet, kinds in per_sheet.items():
    if kinds.get('') != kinds.get('-hd'): problems.append(sheet + ': plain and -hd lists differ')
if lists < 10: problems.append('only %d frame lists' % lists)
print('\n'.join(problems) if problems else 'OK %d' % lists)
)PY";

TEST_F(ContentArtTest, EveryFrameListFitsItsPowerOfTwoTextureWithUniqueNames) {
    CommandResult run = runPython(kFrameListCheck, {bundle.path()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The output must start with OK, because the script reports problems in its output rather than
    // through its exit code.
    EXPECT_EQ(run.output.rfind("OK", 0), 0u) << run.output;
}

// For each of four themes, uses the first configuration whose comma-separated DeviceTypes contain
// default (case and spaces ignored). It requires four integer colour parts from 0 to 255, each
// layer's FrameName in both the plain and -hd sheet lists, the four camera scale factors in this
// exact order, and drift on the first layer. A non-integer colour part raises and gives a non-zero
// exit.
const char* kBackgroundCheck = R"PY(
import plistlib, sys, os
bundle = sys.argv[1]
problems = []
for theme in ('Blue', 'Red', 'Green', 'Black'):
    name = 'background%s.plist' % theme
    with open(os.path.join(bundle, name), 'rb') as f:
        d = plistlib.load(f)
    configs = [c for c in d['DeviceConfigurations']
               if 'default' in [t.strip().lower() for t in c['DeviceTypes'].split(',')]]
    if not configs:
        problems.append(name + ': no default configuration'); continue
    c = configs[0]
    parts = c['backgroundColor'].split(',')
    if len(parts) != 4 or not all(0 <= int(p) <= 255 for p in parts): problems.append(name + ': colour')
    for hd in ('', '-hd'):
        with open(os.path.join(bundle, c['spriteSheetName'] + hd + '.plist'), 'rb') as f:
            frames = plistlib.load(f)['frames']
        for layer in c['Layers']:
            if layer['FrameName'] not in frames: problems.append('%s: %s not in its sheet' % (name, layer['FrameName']))
    factors = [l['cameraScaleFactor'] for l in c['Layers']]
    if factors != ['{0.05, 0.02}', '{0.1, 0.05}', '{0.25, 0.12}', '{0.5, 0.25}']: problems.append(name + ': factors')
    if c['Layers'][0].get('autoScrollSpeed') != '{0.3, 0}': problems.append(name + ': clouds do not drift')
print('\n'.join(problems) if problems else 'OK')
)PY";

TEST_F(ContentArtTest, EveryBackgroundHasADefaultConfigurationAndItsFrames) {
    CommandResult run = runPython(kBackgroundCheck, {bundle.path()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // Same verdict rule as for the frame lists: problems are printed and do not change the exit
    // code.
    EXPECT_EQ(run.output.rfind("OK", 0), 0u) << run.output;
}

TEST_F(ContentArtTest, BackgroundSheetsAreSquarePowersOfTwoThatTile) {
    for (const char* theme : {"Blue", "Red", "Green", "Black"})
        for (const auto& [suffix, side] : {std::pair<std::string, uint32_t>{"", 512}, {"-hd", 1024}}) {
            const std::string file = bundle.file(std::string("background") + theme + "Sheet" + suffix + ".png");
            Ref<CCImage> image = CCImage::imageWithContentsOfFile(file);
            ASSERT_TRUE(image) << file;
            EXPECT_EQ(image->width(), side);
            EXPECT_EQ(image->height(), side);
            // Tiling left to right: the first and last columns nearly agree.
            const auto& px = image->pixels();
            // Sum of the absolute channel differences between column 0 and the last column, over
            // every row and all four channels.
            double difference = 0;
            for (uint32_t y = 0; y < side; ++y)
                for (int c = 0; c < 4; ++c)
                    difference += std::abs(int(px[(size_t(y) * side) * 4 + c]) - int(px[(size_t(y) * side + side - 1) * 4 + c]));
            // Mean difference per channel sample; a 512 sheet has 2048 samples, so its sum must
            // stay under 24576.
            EXPECT_LT(difference / (side * 4), 12.0) << file;
        }
}

TEST_F(ContentArtTest, DefaultSheetHoldsTheFixedFrames) {
    // Only the presence of each name in frames is checked here; the rectangles are covered by the
    // frame-list script.
    std::optional<Value> list = PropertyList::readFile(bundle.file("gameEngineSpriteSheetDefault.plist"));
    ASSERT_TRUE(list);
    for (const char* name : {"missingImage.png", "bird0.png", "bird1.png", "bird2.png", "bird3.png", "bird4.png",
                             "feather.png", "bridgePart.png", "flagSocket.png", "txSnow1.png", "txSnow2.png",
                             "txGrey1.png", "txGrey2.png", "txWood1.png", "txWood2.png", "txStone1.png",
                             "txStone2.png"})
        EXPECT_TRUE((*list)["frames"].contains(name)) << name;
}

TEST_F(ContentArtTest, SplashCentresHaveTheRecordedColours) {
    // Expected colours come from the content folder's splash.plist, not from the bundle, so the
    // drawn images are compared with their source record.
    std::optional<Value> colours = PropertyList::readFile(std::string(VM_CONTENT_DIR) + "/splash.plist");
    ASSERT_TRUE(colours);
    struct Case {
        const char* stem;
        const char* key;
    };
    for (const Case& c : {Case{"gameEngineDefaultScreenPuzzle_iPhoneLandscape", "puzzleCenterColor"},
                          Case{"gameEngineDefaultScreenPuzzle_iPadLandscape", "puzzleCenterColor"},
                          Case{"gameEngineDefaultScreenText_iPhoneLandscape", "textCenterColor"},
                          Case{"gameEngineDefaultScreenText_iPadLandscape", "textCenterColor"}}) {
        // rgb holds red, green and blue as integers at indexes 0 to 2.
        const Value& rgb = (*colours)[c.key];
        for (const char* suffix : {"", "-hd"}) {
            Ref<CCImage> image = CCImage::imageWithContentsOfFile(bundle.file(std::string(c.stem) + suffix + ".png"));
            ASSERT_TRUE(image) << c.stem << suffix;
            // A small solid patch around the centre.
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    // The centre uses integer halves: for a 480 by 320 image, the patch spans x
                    // 239 to 241 and y 159 to 161.
                    const size_t at = (size_t(image->height() / 2 + dy) * image->width() + image->width() / 2 + dx) * 4;
                    const uint8_t* p = &image->pixels()[at];
                    EXPECT_EQ(p[0], rgb[0].intValue()) << c.stem << suffix;
                    EXPECT_EQ(p[1], rgb[1].intValue()) << c.stem << suffix;
                    EXPECT_EQ(p[2], rgb[2].intValue()) << c.stem << suffix;
                    // The patch must also be fully opaque.
                    EXPECT_EQ(p[3], 255) << c.stem << suffix;
                }
        }
    }
}

TEST_F(ContentArtTest, StandAloneImagesHaveTheirSizesAtBothScales) {
    struct Case {
        const char* stem;
        uint32_t width, height;
    };
    // Sizes at scale 1; each -hd file must be exactly twice as large in both dimensions.
    std::vector<Case> cases = {{"gameEngineMessageBorder", 32, 32}, {"goalFlag", 40, 60}};
    for (const char* button : {"buttonA_iOS", "buttonB_iOS", "buttonX_iOS", "buttonY_iOS", "buttonPause_iOS",
                               "buttonLeft_iOS", "buttonUp_iOS", "buttonDown_iOS", "buttonRight_iOS", "buttonStick_iOS"})
        cases.push_back({button, 32, 32});
    for (const char* button : {"buttonR1_iOS", "buttonR2_iOS", "buttonL1_iOSa", "buttonL2_iOS"})
        cases.push_back({button, 40, 32});
    for (const Case& c : cases)
        for (uint32_t scale : {1u, 2u}) {
            const std::string file = bundle.file(std::string(c.stem) + (scale == 2 ? "-hd" : "") + ".png");
            Ref<CCImage> image = CCImage::imageWithContentsOfFile(file);
            ASSERT_TRUE(image) << file;
            EXPECT_EQ(image->width(), c.width * scale) << file;
            EXPECT_EQ(image->height(), c.height * scale) << file;
        }
    // The flag's pole stands up the middle with the cloth on its right; the
    // left half is empty, so the goal's bottom-centre anchor stands the pole
    // in the socket.
    Ref<CCImage> flag = CCImage::imageWithContentsOfFile(bundle.file("goalFlag.png"));
    // Alpha at (x,y) of the plain flag, using its 40-pixel width, checked above, as the row
    // stride.
    auto alpha = [&](int x, int y) { return flag->pixels()[(size_t(y) * 40 + size_t(x)) * 4 + 3]; };
    // x 20 is the middle of the 40-pixel width, and row 40 lies within the 60-pixel height.
    EXPECT_GT(alpha(20, 40), 200) << "pole";
    EXPECT_GT(alpha(30, 10), 200) << "cloth";
    EXPECT_EQ(alpha(8, 10), 0) << "left half";
    EXPECT_EQ(alpha(30, 40), 0) << "below the cloth";
}

}  // namespace
