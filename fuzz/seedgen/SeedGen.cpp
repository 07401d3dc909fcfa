/*
 * Generates seed corpora for the fuzzers. `run` looks a kind name up in a fixed table and calls
 * its generator, which builds sample files in memory and writes each one into the output
 * directory. The output directory and a success flag are file-level state that `run` resets before
 * each generator. `put` and `writeSound` clear the flag on a failed write, and the ghost and live
 * generators, which take the directory themselves, fold their own result into it. Files are built
 * either through the engine's own writers (property lists, data files, images, base64) or byte by
 * byte with the little-endian helpers, zlib and libsndfile.
 */
#include "SeedGen.h"

#include <sndfile.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "CCImage.h"
#include "FileIO.h"
#include "GameEngineDataFile.h"
#include "Log.h"
#include "PropertyList.h"

namespace seedgen {
namespace {

// Output directory of the current run call; every put and writeSound path is built on it, so it
// must be set before a generator runs.
std::string gOut;
// Cleared by any failed write; run returns it as its result.
bool gOk = true;

// Writes atomically to gOut/name. A failure is reported on stderr and clears gOk but does not stop
// the generator, so the remaining seeds are still written.
void put(const std::string& name, const Bytes& bytes) {
    std::string error;
    if (!writeFileAtomically(gOut + "/" + name, bytes, &error)) {
        std::fprintf(stderr, "seedgen: %s\n", error.c_str());
        gOk = false;
    }
}
void put(const std::string& name, const std::string& text) { put(name, Bytes(text.begin(), text.end())); }

// Little-endian writers: le16 appends the low byte first, and le32 and le64 are each built from
// two halves, low half first, so le32 of 0x11223344 appends 44 33 22 11.
void le16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void le32(Bytes& b, uint32_t v) {
    le16(b, v & 0xFFFF);
    le16(b, v >> 16);
}
void le64(Bytes& b, uint64_t v) {
    le32(b, uint32_t(v));
    le32(b, uint32_t(v >> 32));
}

// zlib (windowBits 15) or gzip (31) stream of the bytes.
Bytes deflateBytes(const Bytes& raw, int windowBits) {
    // Compression level 9 with memLevel 8. The output buffer is deflateBound plus 32 spare bytes,
    // room enough for a single Z_FINISH call to end the stream, after which total_out gives its
    // real length.
    z_stream s{};
    deflateInit2(&s, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&s, uLong(raw.size())) + 32);
    s.next_in = const_cast<Bytef*>(raw.data());
    s.avail_in = uInt(raw.size());
    s.next_out = out.data();
    s.avail_out = uInt(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

Bytes textBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A dictionary with one value of every kind, nested.
Value everyKind() {
    Value d = Value::dictionary();
    d.set("name", Value("Velmoratrix"));
    d.set("unicode", Value("Gr\xC3\xBC\xC3\x9F \xE2\x9C\x93"));
    d.set("count", Value(int64_t(42)));
    d.set("negative", Value(int64_t(-7)));
    // 2^40 needs more than 32 bits, so a reader must keep 64-bit integers.
    d.set("big", Value(int64_t(1) << 40));
    d.set("ratio", Value(0.625));
    d.set("on", Value(true));
    d.set("off", Value(false));
    d.set("when", Value(Value::Date{123456789.5}));
    d.set("blob", Value(Bytes{0, 1, 2, 254, 255}));
    // The array mixes an integer, a string and a dictionary, so nested containers of mixed kinds
    // are covered.
    Value a = Value::array();
    a.push(Value(int64_t(1)));
    a.push(Value("two"));
    Value inner = Value::dictionary();
    inner.set("x", Value(1.5));
    a.push(inner);
    d.set("list", a);
    return d;
}

// Each sample is written as XML and, when the binary conversion succeeds, as a binary list too;
// the second sample is a one-string array.
void plists() {
    Value v = everyKind();
    put("every-kind.xml", PropertyList::toXML(v));
    if (auto b = PropertyList::toBinary(v)) put("every-kind.bplist", *b);
    Value arr = Value::array();
    arr.push(Value("a"));
    put("array.xml", PropertyList::toXML(arr));
    if (auto b = PropertyList::toBinary(arr)) put("array.bplist", *b);
}

// A level-like dictionary: points, Bezier handles and objects.
Value dataFileSample(DataFileType type) {
    Value d = Value::dictionary();
    Value points = Value::array();
    // Six point strings. For example, i = 1 gives "{40, 25}": x steps by 40 while y cycles through
    // 0, 25 and 50.
    for (int i = 0; i < 6; ++i) points.push(Value(stringWithFormat("{%d, %d}", i * 40, (i % 3) * 25)));
    // The type only chooses which key holds the points and which one number is added; every type
    // also gets the nested everyKind dictionary under "info".
    switch (type) {
        case DataFileType::Landscape: d.set("points", points); d.set("theme", Value(int64_t(2))); break;
        case DataFileType::Character: d.set("frames", points); d.set("fps", Value(30.0)); break;
        case DataFileType::Model: d.set("vertices", points); d.set("density", Value(1.25)); break;
    }
    d.set("info", everyKind());
    return d;
}

void dataFile(DataFileType type) {
    Value small = Value::dictionary();
    small.set("id", Value(int64_t(1)));
    // Both dictionaries are packed as the given type's data file and written under the bare names
    // "sample" and "small"; when pack gives nothing, no file is written and gOk stays as it was.
    for (auto [name, value] : {std::pair<const char*, Value>{"sample", dataFileSample(type)}, {"small", small}})
        if (auto b = GameEngineDataFile::pack(value, type)) put(name, *b);
}

void store() {
    Value d = Value::dictionary();
    d.set("music", Value(true));
    d.set("level", Value(int64_t(12)));
    d.set("volume", Value(0.75));
    d.set("name", Value("Rider"));
    d.set("date", Value(Value::Date{700000000}));
    // 2147483647, the largest 32-bit signed integer.
    d.set("runs", Value(int64_t(2147483647)));
    Value tracks = Value::dictionary();
    tracks.set("Track01", Value(31.5));
    d.set("tracks", tracks);
    put("store.xml", PropertyList::toXML(d));
    if (auto b = PropertyList::toBinary(d)) put("store.bplist", *b);
}

void appconfig() {
    Value d = Value::dictionary();
    d.set("minimumSecondsBetweenDownloads", Value(int64_t(300)));
    d.set("downloadRetryCount", Value(int64_t(3)));
    d.set("ads", Value(false));
    Value news = Value::array();
    news.push(Value("https://example.invalid/news"));
    d.set("news", news);
    put("config.xml", PropertyList::toXML(d));
    if (auto b = PropertyList::toBinary(d)) put("config.bplist", *b);
}

void newsfeed() {
    // State seed holding a date and an integer index, written in both XML and binary.
    Value state = Value::dictionary({{"GameEngineNewsFeedDateLastShown", Value(Value::Date{700000000})},
                                     {"GameEngineNewsFeedNextNewsIndex", Value(int64_t(2))}});
    put("state.xml", PropertyList::toXML(state));
    if (auto b = PropertyList::toBinary(state)) put("state.bplist", *b);
    Value action = Value::dictionary({{"Link", Value("noop")},
                                      {"TouchURL", Value("https://example.invalid/t")},
                                      {"TouchArea", Value("{{0, 0}, {960, 640}}")},
                                      {"CloseOnClick", Value(true)}});
    // One feed with one action whose TouchArea covers {{0, 0}, {960, 640}}.
    Value feed = Value::dictionary({{"Name", Value("one")},
                                    {"Image", Value("https://example.invalid/one.png")},
                                    {"ImageFileName", Value("one.png")},
                                    {"ApplicationKey", Value("oneapp")},
                                    {"Forced", Value(true)},
                                    {"Actions", Value(Value::Array{action})}});
    // This TouchArea mixes a fractional, a negative and an exponent number, for the rectangle
    // parser.
    Value news = Value::dictionary({{"ShowDelayInSeconds", Value(int64_t(300))},
                                    {"PopupDelayMilliSeconds", Value(int64_t(500))},
                                    {"Feeds", Value(Value::Array{feed})},
                                    {"TouchArea", Value("{{1.5, -2}, {3e2, 4}}")}});
    // config.xml nests the settings under "Newsfeed", while feeds.bplist holds them bare. The
    // newsfeed fuzzer tries both the root and its "Newsfeed" entry as configurations, and it
    // parses a root "TouchArea" string, which only feeds.bplist has.
    put("config.xml", PropertyList::toXML(Value::dictionary({{"Newsfeed", news}})));
    if (auto b = PropertyList::toBinary(news)) put("feeds.bplist", *b);
}

void inflate() {
    // The sentence is repeated so the compressed stream holds a back-reference, not only literals.
    Bytes text = textBytes("Velmoratrix rides over Bezier hills. Velmoratrix rides over Bezier hills.\n");
    put("text.zlib", deflateBytes(text, 15));
    put("text.gz", deflateBytes(text, 31));
    // A gzip stream of zero bytes, for the inflaters' empty-result path.
    put("empty.gz", deflateBytes({}, 31));
}

void ccz() {
    // 300 bytes of i*13 modulo 256, starting 0, 13, 26.
    Bytes raw(300);
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = uint8_t(i * 13);
    Bytes z = deflateBytes(raw, 15);
    Bytes f = textBytes("CCZ!");
    f.insert(f.end(), {0, 0, 0, 2});  // compression type 0 (zlib), version 2, big-endian
    le32(f, 0);                       // reserved
    const uint32_t n = uint32_t(raw.size());
    // 300 is 0x12C, so these bytes are 00 00 01 2C; the whole header before the zlib data is 16
    // bytes.
    for (int shift = 24; shift >= 0; shift -= 8) f.push_back(uint8_t(n >> shift));  // length, big-endian
    f.insert(f.end(), z.begin(), z.end());
    put("sample.ccz", f);
}

void base64() {
    const uint8_t bytes[] = {0, 1, 2, 3, 250, 251, 252, 253, 254, 255, 'V', 'm'};
    // A length of 12 encodes with no padding, 1 byte with two '=' and 2 bytes with one '='.
    put("bytes.b64", PropertyList::base64Encode(bytes, sizeof bytes));
    put("one.b64", PropertyList::base64Encode(bytes, 1));
    put("two.b64", PropertyList::base64Encode(bytes, 2));
    // Hand-written base64 broken by both LF and CRLF line ends.
    put("lines.b64", "AAEC\nA/r7\r\n/P3+/1Zt\n");
}

Ref<CCImage> gradient(uint32_t w, uint32_t h, bool alpha) {
    // RGBA at 4 bytes per pixel, rows stored top to bottom.
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t* p = &px[(size_t(y) * w + x) * 4];
            // With alpha, opacity rises across each row as 255*x/w; for example, w = 6 and x = 3
            // give 127. The w ? w : 1 keeps a zero width from dividing by zero.
            const uint8_t a = alpha ? uint8_t(255 * x / (w ? w : 1)) : 255;
            // Each colour is scaled by the alpha, so x = 3 at a = 127 gives red 120*127/255 = 59.
            // Results above 255 wrap when cast to a byte; for example, an opaque red of 600 at x =
            // 15 becomes 88.
            p[0] = uint8_t((x * 40) * a / 255), p[1] = uint8_t((y * 60) * a / 255), p[2] = uint8_t(120 * a / 255);
            p[3] = a;
        }
    return CCImage::imageWithPixels(w, h, std::move(px), alpha);
}

void images() {
    // Three images: 6x4 with alpha, 5x3 opaque with an odd width, and 16x8 as JPEG at quality 0.8.
    // An encoding that gives nothing writes no file.
    if (auto p = gradient(6, 4, true)->pngRepresentation()) put("alpha.png", *p);
    if (auto p = gradient(5, 3, false)->pngRepresentation()) put("opaque.png", *p);
    if (auto j = gradient(16, 8, false)->jpegRepresentation(0.8)) put("small.jpg", *j);
}

// An 18-byte header: 8 bytes with the type at byte 2, then four 16-bit words ending with width and
// height, then the depth, then a descriptor byte. The descriptor's low bits are 8 for 32-bit
// pixels, and its 0x20 bit marks top-down rows.
Bytes tgaHeader(uint8_t type, uint16_t w, uint16_t h, uint8_t depth, bool topDown) {
    Bytes b{0, 0, type, 0, 0, 0, 0, 0};
    le16(b, 0), le16(b, 0), le16(b, w), le16(b, h);
    b.push_back(depth);
    b.push_back(uint8_t((depth == 32 ? 8 : 0) | (topDown ? 0x20 : 0)));
    return b;
}

void tga() {
    for (uint8_t depth : {24, 32}) {
        Bytes raw = tgaHeader(2, 3, 2, depth, depth == 32);
        // A 3x2 image takes 18 pixel bytes at depth 24 and 24 at depth 32; only the 32-bit file is
        // top-down.
        for (int i = 0; i < 3 * 2 * depth / 8; ++i) raw.push_back(uint8_t(i * 17));
        put(stringWithFormat("true-%u.tga", depth), raw);
        // Run-length: one run of 3 pixels and a raw packet of 3.
        Bytes rle = tgaHeader(10, 3, 2, depth, false);
        // 0x82 has the high bit set and a count of 2+1 = 3, so one pixel follows and is repeated;
        // 0x02 starts a raw packet of 2+1 = 3 pixels. That makes 6 pixels in all, filling the 3x2
        // image.
        rle.push_back(0x82);
        for (int i = 0; i < depth / 8; ++i) rle.push_back(uint8_t(40 + i));
        rle.push_back(0x02);
        for (int i = 0; i < 3 * depth / 8; ++i) rle.push_back(uint8_t(i * 29));
        put(stringWithFormat("rle-%u.tga", depth), rle);
    }
    // 4x2 at 8 bits: one byte per pixel, 8 bytes in all.
    Bytes grey = tgaHeader(3, 4, 2, 8, false);
    for (int i = 0; i < 8; ++i) grey.push_back(uint8_t(i * 30));
    put("grey.tga", grey);
}

void pvr() {
    // Version 2, RGBA8888 4x4 with two mipmaps, and RGB565 2x2.
    for (auto [code, bpp, w, levels] : {std::tuple<uint32_t, uint32_t, uint32_t, int>{0x12, 32, 4, 2},
                                         {0x13, 16, 2, 1}, {0x1B, 8, 4, 1}}) {
        Bytes pixels;
        // Each level halves the width. For 0x12 at 4x4 and 32 bits, that gives 64 bytes, then 16
        // for 2x2, so 80 in all; 0x13 gives 8 bytes and 0x1B gives 16.
        for (uint32_t lw = w, l = 0; int(l) < levels; ++l, lw /= 2)
            for (uint32_t i = 0; i < lw * lw * bpp / 8; ++i) pixels.push_back(uint8_t(i * 7 + l));
        Bytes b;
        // Thirteen 32-bit words make 52 bytes, the value the first word states. The fourth word is
        // levels - 1, and pixels.size() gives the length of the data.
        le32(b, 52), le32(b, w), le32(b, w), le32(b, uint32_t(levels - 1)), le32(b, code);
        le32(b, uint32_t(pixels.size())), le32(b, bpp);
        // Per-channel masks; the fourth is set only for 32-bit data.
        le32(b, 0xFF), le32(b, 0xFF00), le32(b, 0xFF0000), le32(b, bpp == 32 ? 0xFF000000 : 0);
        b.insert(b.end(), {'P', 'V', 'R', '!'});
        le32(b, 1);
        b.insert(b.end(), pixels.begin(), pixels.end());
        put(stringWithFormat("v2-%02x.pvr", code), b);
    }
    // Version 3: RGBA8888 and A8, with a metadata block.
    for (auto [format, bpp] : {std::pair<uint64_t, uint32_t>{0x0808080861626772ULL, 32}, {0x0000000800000061ULL, 8}}) {
        Bytes b;
        le32(b, 0x03525650), le32(b, 0), le64(b, format), le32(b, 0), le32(b, 0);
        // The final 12 matches the three-word metadata block written next.
        le32(b, 4), le32(b, 4), le32(b, 1), le32(b, 1), le32(b, 1), le32(b, 2), le32(b, 12);
        le32(b, 0x03525650), le32(b, 3), le32(b, 0);  // metadata: key 3, no data
        // Two levels of a 4x4 image, 4x4 then 2x2: 80 bytes at 32 bits, 20 at 8.
        for (uint32_t i = 0; i < 4 * 4 * bpp / 8 + 2 * 2 * bpp / 8; ++i) b.push_back(uint8_t(i));
        put(stringWithFormat("v3-%u.pvr", bpp), b);
    }
}

void charmap() {
    Value d = Value::dictionary();
    d.set("version", Value(int64_t(1)));
    // firstChar 48 is '0' in ASCII; the named texture is not written by this generator.
    d.set("textureFilename", Value("digits.png"));
    d.set("itemWidth", Value(int64_t(6)));
    d.set("itemHeight", Value(int64_t(16)));
    d.set("firstChar", Value(int64_t(48)));
    put("digits.plist", PropertyList::toXML(d));
    if (auto b = PropertyList::toBinary(d)) put("digits.bplist", *b);
}

// Frames sit side by side 16 pixels apart, so x is 0, 16 and 32 for i = 0, 1 and 2; each format
// spells out the same rectangle with its own keys.
Value frame(int format, int i) {
    Value f = Value::dictionary();
    const int x = i * 16;
    switch (format) {
        case 0:
            f.set("x", Value(int64_t(x))), f.set("y", Value(int64_t(0)));
            f.set("width", Value(int64_t(16))), f.set("height", Value(int64_t(16)));
            f.set("offsetX", Value(0.0)), f.set("offsetY", Value(1.0));
            // The original height is negative while the original width is positive.
            f.set("originalWidth", Value(int64_t(18))), f.set("originalHeight", Value(int64_t(-18)));
            break;
        case 1:
        case 2:
            f.set("frame", Value(stringWithFormat("{{%d,0},{16,16}}", x)));
            f.set("offset", Value("{1,-1}"));
            // In format 2, only frame 1 is rotated, since i % 2 is 1 only there among 0 to 2.
            if (format == 2) f.set("rotated", Value(i % 2 == 1));
            f.set("sourceSize", Value("{18,18}"));
            break;
        case 3: {
            f.set("spriteOffset", Value("{0,0}"));
            f.set("spriteSize", Value("{16,16}"));
            f.set("spriteSourceSize", Value("{16,16}"));
            f.set("textureRect", Value(stringWithFormat("{{%d,0},{16,16}}", x)));
            f.set("textureRotated", Value(i == 1));
            Value aliases = Value::array();
            // Each frame gets its own alias, alias0 to alias2.
            aliases.push(Value(stringWithFormat("alias%d", i)));
            f.set("aliases", aliases);
            break;
        }
    }
    return f;
}

void spritesheet() {
    for (int format = 0; format <= 3; ++format) {
        Value frames = Value::dictionary();
        // The frames are frame0.png to frame2.png. The metadata format matches the layout frame()
        // used, and every sheet names the same sheet.png.
        for (int i = 0; i < 3; ++i) frames.set(stringWithFormat("frame%d.png", i), frame(format, i));
        Value meta = Value::dictionary();
        meta.set("format", Value(int64_t(format)));
        meta.set("textureFileName", Value("sheet.png"));
        Value d = Value::dictionary();
        d.set("frames", frames);
        d.set("metadata", meta);
        put(stringWithFormat("sheet%d.plist", format), PropertyList::toXML(d));
    }
}

void animations() {
    Value v1 = Value::dictionary();
    Value a = Value::dictionary();
    a.set("delay", Value(0.1));
    Value names = Value::array();
    for (int i = 0; i < 4; ++i) names.push(Value(stringWithFormat("frame%d.png", i)));
    // Format 1 lists frame0 to frame3 and then missing.png. Of these, frame3.png and missing.png
    // are not among the frames the spritesheet seeds define.
    names.push(Value("missing.png"));
    a.set("frames", names);
    Value anims = Value::dictionary();
    anims.set("walk", a);
    v1.set("animations", anims);
    put("format1.plist", PropertyList::toXML(v1));

    Value v2 = Value::dictionary();
    Value b = Value::dictionary();
    b.set("delayPerUnit", Value(0.05));
    b.set("loops", Value(int64_t(2)));
    b.set("restoreOriginalFrame", Value(true));
    Value frames = Value::array();
    for (int i = 0; i < 3; ++i) {
        Value f = Value::dictionary();
        f.set("spriteframe", Value(stringWithFormat("frame%d.png", i)));
        // delayUnits are 1, 2 and 3, and each frame carries its own notification dictionary.
        f.set("delayUnits", Value(double(i + 1)));
        Value note = Value::dictionary();
        note.set("step", Value(int64_t(i)));
        f.set("notification", note);
        frames.push(f);
    }
    b.set("frames", frames);
    Value anims2 = Value::dictionary();
    anims2.set("jump", b);
    Value props = Value::dictionary();
    // Only the second file carries a properties dictionary, with format 2.
    props.set("format", Value(int64_t(2)));
    v2.set("animations", anims2);
    v2.set("properties", props);
    put("format2.plist", PropertyList::toXML(v2));
}

void tmx() {
    Bytes gids;
    // Twelve gids, 1 to 4 repeating, fill the 4x3 layer: 48 bytes of little-endian words.
    for (uint32_t i = 0; i < 12; ++i) le32(gids, 1 + i % 4);
    const std::string plain = PropertyList::base64Encode(gids.data(), gids.size());
    // The same bytes are kept raw, as zlib and as gzip, and each version is then base64-encoded.
    const Bytes z = deflateBytes(gids, 15), g = deflateBytes(gids, 31);
    const std::string zlib = PropertyList::base64Encode(z.data(), z.size());
    const std::string gzip = PropertyList::base64Encode(g.data(), g.size());
    // The %s takes the orientation per file; the text holds no other % that stringWithFormat would
    // read.
    const std::string head =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<map version=\"1.0\" orientation=\"%s\" width=\"4\" height=\"3\" tilewidth=\"16\" tileheight=\"16\">\n"
        " <properties><property name=\"theme\" value=\"hills\"/></properties>\n"
        " <tileset firstgid=\"1\" name=\"tiles\" tilewidth=\"16\" tileheight=\"16\" spacing=\"1\" margin=\"1\">\n"
        "  <image source=\"tiles.png\" width=\"64\" height=\"16\"/>\n"
        "  <tile id=\"2\"><properties><property name=\"solid\" value=\"1\"/></properties></tile>\n"
        " </tileset>\n";
    const std::string tail =
        " <objectgroup name=\"things\">\n"
        "  <object name=\"start\" type=\"spawn\" x=\"8\" y=\"16\" width=\"16\" height=\"16\">\n"
        "   <properties><property name=\"bike\" value=\"2\"/></properties>\n"
        "  </object>\n"
        "  <object name=\"path\" x=\"0\" y=\"0\"><polyline points=\"0,0 16,8 32,0\"/></object>\n"
        "  <object name=\"area\" x=\"4\" y=\"4\"><polygon points=\"0,0 8,0 8,8\"/></object>\n"
        " </objectgroup>\n"
        "</map>\n";
    const struct {
        const char* name;
        const char* orientation;
        const char* attributes;
        const std::string* data;
    } layers[] = {
        {"plain.tmx", "orthogonal", "encoding=\"base64\"", &plain},
        {"zlib.tmx", "isometric", "encoding=\"base64\" compression=\"zlib\"", &zlib},
        {"gzip.tmx", "hexagonal", "encoding=\"base64\" compression=\"gzip\"", &gzip},
    };
    // Each file pairs one data encoding with one orientation, so the three files cover three of
    // each.
    for (const auto& l : layers) {
        std::string doc = stringWithFormat(head.c_str(), l.orientation);
        doc += stringWithFormat(" <layer name=\"ground\" width=\"4\" height=\"3\" opacity=\"0.5\" visible=\"1\">\n"
                                "  <data %s>%s</data>\n </layer>\n",
                                l.attributes, l.data->c_str());
        doc += tail;
        put(l.name, doc);
    }
}

// A short tone as a sound file of the given format.
bool writeSound(const std::string& name, int format, int channels, int rate, int frames) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    const std::string path = gOut + "/" + name;
    // The container and sample type come from info.format; sf_strerror(nullptr) reports why the
    // open failed.
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (f == nullptr) {
        std::fprintf(stderr, "seedgen: cannot write %s: %s\n", name.c_str(), sf_strerror(nullptr));
        return false;
    }
    std::vector<short> samples(size_t(frames) * channels);
    // A sine of amplitude 8000, stepping 0.05 radians per frame on channel 0 and 0.07 on channel
    // 1, so stereo channels differ.
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples[size_t(i) * channels + c] = short(8000 * std::sin(i * (0.05 + 0.02 * c)));
    sf_writef_short(f, samples.data(), frames);
    sf_close(f);
    return true;
}

void wav() {
    // 8-bit unsigned mono, 16-bit stereo and mono at three sample rates, and 32-bit float.
    gOk &= writeSound("mono8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, 8000, 64);
    gOk &= writeSound("stereo16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 22050, 64);
    gOk &= writeSound("mono16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, 32);
    gOk &= writeSound("float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 8000, 16);
}

void mp3() {
    // 2304 and 1152 frames are two frames and one frame of MPEG Layer III at 1152 samples each; a
    // failed open clears gOk.
    gOk &= writeSound("mono.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 1, 22050, 2304);
    gOk &= writeSound("stereo.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 2, 44100, 1152);
}

// Engine ".particle" files: a full one and a sparse one (missing keys read as 0).
void engineparticle() {
    // Keys are flat, so names like "speed.x" are single keys rather than nested dictionaries.
    Value full = Value::dictionary({{"maxParticles", Value(int64_t(32))}, {"imagePath", Value("art/dot-hd.png")},
                                    {"opacity", Value(int64_t(220))}, {"opacityMod", Value(-120.0)},
                                    {"speed.x", Value(-40.0)}, {"speedVar.y", Value(30.0)}, {"gravity.y", Value(-50.0)},
                                    {"color_r", Value(200.0)}, {"colorVar_g", Value(30.0)}, {"colorMod_b", Value(-40.0)},
                                    {"scale", Value(1.0)}, {"scaleMod", Value(-0.5)}, {"tickEmitSkip", Value(int64_t(1))},
                                    {"swapScreenSizeY", Value(int64_t(400))},
                                    {"deactivationScreenX", Value(int64_t(-1000000))}});
    put("full.particle", PropertyList::toXML(full));
    // The sparse file names "dot.png", the one frame the engineparticle fuzzer's default sheet
    // defines, while the full file names a path that sheet lacks.
    put("sparse.particle", PropertyList::toXML(Value::dictionary({{"maxParticles", Value(int64_t(4))},
                                                                   {"imagePath", Value("dot.png")}})));
}

}  // namespace

bool run(const std::string& kind, const std::string& outDir) {
    // Built once, on the first call. ghostfile and ghostrecord both go to ghosts, and the four
    // live kinds go to live; these take the directory themselves, and their result is folded into
    // gOk.
    static const std::map<std::string, std::function<void()>> kinds = {
        {"plist", plists},
        {"landscape", [] { dataFile(DataFileType::Landscape); }},
        {"character", [] { dataFile(DataFileType::Character); }},
        {"model", [] { dataFile(DataFileType::Model); }},
        {"store", store},
        {"appconfig", appconfig},
        {"newsfeed", newsfeed},
        {"inflate", inflate},
        {"ccz", ccz},
        {"base64", base64},
        {"image", images},
        {"tga", tga},
        {"pvr", pvr},
        {"charmap", charmap},
        {"spritesheet", spritesheet},
        {"animations", animations},
        {"engineparticle", engineparticle},
        {"tmx", tmx},
        {"wav", wav},
        {"mp3", mp3},
        {"ghostfile", [] { gOk = ghosts(gOut, "ghostfile") && gOk; }},
        {"ghostrecord", [] { gOk = ghosts(gOut, "ghostrecord") && gOk; }},
        {"livepacket", [] { gOk = live(gOut, "livepacket") && gOk; }},
        {"liveframe", [] { gOk = live(gOut, "liveframe") && gOk; }},
        {"lanbeacon", [] { gOk = live(gOut, "lanbeacon") && gOk; }},
        {"landatagram", [] { gOk = live(gOut, "landatagram") && gOk; }},
    };
    auto it = kinds.find(kind);
    // An unknown kind is reported and returns false before gOut or gOk is touched.
    if (it == kinds.end()) {
        std::fprintf(stderr, "seedgen: unknown kind '%s'\n", kind.c_str());
        return false;
    }
    // Both globals are reset before the generator runs, since they outlive each call.
    gOut = outDir;
    gOk = true;
    it->second();
    return gOk;
}

}  // namespace seedgen
