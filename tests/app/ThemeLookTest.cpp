// The four track themes seen mid-race: one default track of each, ridden
// headless with the throttle held, screenshot four seconds into the run. No
// two themes share the sky's or the ground's mean colour, and the two
// together differ clearly between every two themes. The shots are kept in theme-looks/ below the
// test's working folder for a person to look at.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <iostream>
#include <thread>

#include "CCImage.h"
#include "TestPaths.h"
#include "TestSupport.h"

namespace {

struct Look {
    const char* theme;
    const char* level;
};
// One Beginner track per theme.
const Look kLooks[] = {{"Wood", "k01"}, {"Snow", "k12"}, {"Desert", "k33"}, {"Ocean", "k04"}};

struct Mean {
    double r = 0, g = 0, b = 0;
};

// The mean colour of the rows [y0, y1) (screenshot pixels from the top).
Mean meanOfRows(const CCImage& image, uint32_t y0, uint32_t y1) {
    Mean m;
    for (uint32_t y = y0; y < y1; ++y)
        for (uint32_t x = 0; x < image.width(); ++x) {
            const uint8_t* p = &image.pixels()[(size_t(y) * image.width() + x) * 4];
            m.r += p[0], m.g += p[1], m.b += p[2];
        }
    const double n = double(y1 - y0) * image.width();
    return Mean{m.r / n, m.g / n, m.b / n};
}

double distance(const Mean& a, const Mean& b) { return std::hypot(a.r - b.r, a.g - b.g, a.b - b.b); }

std::ostream& operator<<(std::ostream& os, const Mean& m) {
    return os << "(" << int(m.r) << ", " << int(m.g) << ", " << int(m.b) << ")";
}

TEST(ThemeLook, EachThemeLooksDistinctMidRace) {
    TempDir dir;
    const std::string kept = "theme-looks";
    std::error_code ec;
    std::filesystem::create_directories(kept, ec);

    // Two rides at a time, each in its own documents folder. The run starts
    // at frame 90 with the throttle held; the shot is four seconds later,
    // when the bike is well under way.
    CommandResult results[4];
    auto ride = [&](int i) {
        const std::string docs = dir.file(kLooks[i].level);
        std::filesystem::create_directories(docs);
        writeText(docs + "/input.txt", "90 key-down Up\n330 screenshot " + docs + "/shot.png\n");
        results[i] = runCommand({VM_PROGRAM, "--fixed-step", "--seed", "1", "--level", kLooks[i].level, "--bike",
                                 "Dirt Bike", "--input", docs + "/input.txt", "--frames", "331", "--documents", docs});
    };
    for (int i = 0; i < 4; i += 2) {
        std::thread other(ride, i + 1);
        ride(i);
        other.join();
    }

    Mean sky[4], ground[4];
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(kLooks[i].theme);
        ASSERT_EQ(results[i].exitCode, 0) << results[i].output;
        const std::string shot = dir.file(kLooks[i].level) + "/shot.png";
        const std::string keep = kept + "/" + kLooks[i].theme + "-" + kLooks[i].level + ".png";
        std::filesystem::copy_file(shot, keep, std::filesystem::copy_options::overwrite_existing, ec);
        Ref<CCImage> image = CCImage::imageWithContentsOfFile(shot);
        ASSERT_TRUE(image);
        ASSERT_EQ(image->width(), 1136u);
        ASSERT_EQ(image->height(), 640u);
        // The sky: the band under the HUD; the ground: the bottom quarter,
        // well below the bike.
        sky[i] = meanOfRows(*image, 100, 220);
        ground[i] = meanOfRows(*image, 480, 640);
        std::cout << kLooks[i].theme << " " << kLooks[i].level << ": sky " << sky[i] << ", ground " << ground[i]
                  << " (" << std::filesystem::absolute(keep).string() << ")\n";
    }
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j) {
            SCOPED_TRACE(std::string(kLooks[i].theme) + " and " + kLooks[j].theme);
            const double skies = distance(sky[i], sky[j]), grounds = distance(ground[i], ground[j]);
            // No two themes share a sky or a ground, and together they set
            // the two looks clearly apart (two night skies may be close in
            // colour when their grounds are far apart).
            EXPECT_GT(skies, 20) << sky[i] << " " << sky[j];
            EXPECT_GT(grounds, 20) << ground[i] << " " << ground[j];
            EXPECT_GT(std::hypot(skies, grounds), 80) << "sky " << skies << ", ground " << grounds;
        }
}

}  // namespace
