/*
 * Reads a touch area written as {{x, y}, {width, height}} and tests points against the stored
 * area. parseRect walks the text with Reader, which skips spaces and tabs before each token. A
 * wrong character, trailing text, a negative size or an unreadable number gives no rectangle.
 */
#include "GameEngineInterstitialNewsfeedFeedAction.h"

#include <cmath>
#include <cstdlib>

namespace {

// A cursor over the text that reads the rectangle's tokens.
struct Reader {
    const std::string& text;
    size_t at = 0;

    void blanks() {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    }
    bool expect(char c) {
        blanks();
        if (at >= text.size() || text[at] != c) return false;
        ++at;
        return true;
    }
    // A number is an optional sign followed by 1 to 32 digits or dots. strtod must use the whole
    // token, so "1.2.3" fails, and values larger than 1e6 in size are refused.
    bool number(double& out) {
        blanks();
        size_t start = at;
        if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
        size_t digits = 0;
        while (at < text.size() && ((text[at] >= '0' && text[at] <= '9') || text[at] == '.')) {
            ++at;
            ++digits;
        }
        if (digits == 0 || digits > 32) return false;
        std::string token = text.substr(start, at - start);
        char* end = nullptr;
        out = std::strtod(token.c_str(), &end);
        return end == token.c_str() + token.size() && std::isfinite(out) && std::fabs(out) <= 1e6;
    }
};

}  // namespace

std::optional<CGRect> GameEngineInterstitialNewsfeedFeedAction::parseRect(const std::string& text) {
    Reader r{text};
    double x = 0, y = 0, w = 0, h = 0;
    if (!(r.expect('{') && r.expect('{') && r.number(x) && r.expect(',') && r.number(y) && r.expect('}') &&
          r.expect(',') && r.expect('{') && r.number(w) && r.expect(',') && r.number(h) && r.expect('}') &&
          r.expect('}')))
        return std::nullopt;
    r.blanks();
    // Blanks may trail the text. For example, "{{10, 20}, {30, 40}} " parses, but "{{1,2},{3,4}}x"
    // and a width of -3 do not; a negative origin is allowed.
    if (r.at != text.size() || w < 0 || h < 0) return std::nullopt;
    return CGRect{CGPoint{x, y}, CGSize{w, h}};
}

bool GameEngineInterstitialNewsfeedFeedAction::contains(const CGPoint& p) const {
    const CGRect& r = _touchArea;
    // The lower bounds are inside and the upper bounds outside: with x at 0 and width 10, a point
    // at x 10 misses.
    return p.x >= r.origin.x && p.x < r.origin.x + r.size.width && p.y >= r.origin.y &&
           p.y < r.origin.y + r.size.height;
}
