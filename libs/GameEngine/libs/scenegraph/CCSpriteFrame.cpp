/*
 * Builds and keeps one sprite frame: a rectangle of a texture, with its rotation, trim offset and
 * untrimmed size. Each geometric value is stored twice, in texture pixels and in points, and every
 * setter and initializer that takes one form derives the other through the shared scale factor.
 * The static constructors make a fresh frame and run the matching initializer, and the two
 * point-based initializers convert to pixels and forward to the pixel-based ones. The texture is
 * either held directly or looked up by file name in the texture cache on each request.
 */
#include "CCSpriteFrame.h"

#include <cstdio>

#include "CCTexture2D.h"
#include "CCTextureCache.h"
#include "Log.h"
#include "ccTypes.h"

namespace {

// Pixels to points and back through the shared scale factor, in double
// precision.
CGRect rectToPoints(const CGRect& r) {
    // With a scale factor of 2, the pixel rect (10, 20, 64, 32) becomes (5, 10, 32, 16) in points;
    // rectToPixels reverses it.
    double s = ccSharedScaleFactor;
    return CGRectMake(r.origin.x / s, r.origin.y / s, r.size.width / s, r.size.height / s);
}
CGRect rectToPixels(const CGRect& r) {
    double s = ccSharedScaleFactor;
    return CGRectMake(r.origin.x * s, r.origin.y * s, r.size.width * s, r.size.height * s);
}
CGPoint pointToPoints(const CGPoint& p) {
    double s = ccSharedScaleFactor;
    return CGPointMake(p.x / s, p.y / s);
}
CGPoint pointToPixels(const CGPoint& p) {
    double s = ccSharedScaleFactor;
    return CGPointMake(p.x * s, p.y * s);
}
CGSize sizeToPoints(const CGSize& z) {
    double s = ccSharedScaleFactor;
    return CGSizeMake(z.width / s, z.height / s);
}

}  // namespace

Ref<CCSpriteFrame> CCSpriteFrame::frameWithTexture(CCTexture2D* texture, const CGRect& rect) {
    Ref<CCSpriteFrame> f = makeRef<CCSpriteFrame>();
    // The caller gets null rather than a half-set frame when the initializer answers false.
    return f->initWithTexture(texture, rect) ? f : nullptr;
}

Ref<CCSpriteFrame> CCSpriteFrame::frameWithTextureFilename(const std::string& filename, const CGRect& rect) {
    Ref<CCSpriteFrame> f = makeRef<CCSpriteFrame>();
    return f->initWithTextureFilename(filename, rect) ? f : nullptr;
}

Ref<CCSpriteFrame> CCSpriteFrame::frameWithTexture(CCTexture2D* texture, const CGRect& rectInPixels, bool rotated,
                                                   const CGPoint& offset, const CGSize& originalSize) {
    Ref<CCSpriteFrame> f = makeRef<CCSpriteFrame>();
    return f->initWithTexture(texture, rectInPixels, rotated, offset, originalSize) ? f : nullptr;
}

Ref<CCSpriteFrame> CCSpriteFrame::frameWithTextureFilename(const std::string& filename, const CGRect& rectInPixels,
                                                           bool rotated, const CGPoint& offset,
                                                           const CGSize& originalSize) {
    Ref<CCSpriteFrame> f = makeRef<CCSpriteFrame>();
    return f->initWithTextureFilename(filename, rectInPixels, rotated, offset, originalSize) ? f : nullptr;
}

CCSpriteFrame::CCSpriteFrame() = default;
CCSpriteFrame::~CCSpriteFrame() = default;

bool CCSpriteFrame::initWithTexture(CCTexture2D* texture, const CGRect& rect) {
    // The point rect is turned into pixels first, so the untrimmed size passed on is the pixel
    // size of the rect and the offset is zero.
    CGRect px = rectToPixels(rect);
    return initWithTexture(texture, px, false, CGPointZero, px.size);
}

bool CCSpriteFrame::initWithTextureFilename(const std::string& filename, const CGRect& rect) {
    CGRect px = rectToPixels(rect);
    return initWithTextureFilename(filename, px, false, CGPointZero, px.size);
}

bool CCSpriteFrame::initWithTexture(CCTexture2D* texture, const CGRect& rectInPixels, bool rotated,
                                    const CGPoint& offset, const CGSize& originalSize) {
    setTexture(texture);
    // Both forms are set together here so that rect() and rectInPixels() agree from the start; the
    // same holds for the offset and the original size.
    _rectInPixels = rectInPixels;
    _rect = rectToPoints(rectInPixels);
    _offsetInPixels = offset;
    _offset = pointToPoints(offset);
    _originalSizeInPixels = originalSize;
    _originalSize = sizeToPoints(originalSize);
    _rotated = rotated;
    return true;
}

bool CCSpriteFrame::initWithTextureFilename(const std::string& filename, const CGRect& rectInPixels, bool rotated,
                                            const CGPoint& offset, const CGSize& originalSize) {
    // The held texture is dropped so that texture() falls through to the cache lookup by file
    // name.
    _texture = nullptr;
    _textureFilename = filename;
    _rectInPixels = rectInPixels;
    _rect = rectToPoints(rectInPixels);
    _offsetInPixels = offset;
    _offset = pointToPoints(offset);
    _originalSizeInPixels = originalSize;
    _originalSize = sizeToPoints(originalSize);
    _rotated = rotated;
    return true;
}

Ref<CCSpriteFrame> CCSpriteFrame::copy() const {
    Ref<CCSpriteFrame> f = makeRef<CCSpriteFrame>();
    // Initializing from the file name and then setting the texture carries over both references;
    // the copy's outside-texture flag starts cleared, so it logs on its own first failed check.
    f->initWithTextureFilename(_textureFilename, _rectInPixels, _rotated, _offsetInPixels, _originalSizeInPixels);
    f->setTexture(_texture);
    return f;
}

std::string CCSpriteFrame::description() const {
    char buf[512];
    // The rect is printed in points while the offset is printed in pixels.
    std::snprintf(buf, sizeof buf, "<%s = %p | Texture=%s, Rect = (%.2f,%.2f,%.2f,%.2f)> rotated:%d offset=(%.2f,%.2f)",
                  className().c_str(), static_cast<const void*>(this),
                  _textureFilename.empty() ? "(null)" : _textureFilename.c_str(), _rect.origin.x, _rect.origin.y,
                  _rect.size.width, _rect.size.height, int(_rotated), _offsetInPixels.x, _offsetInPixels.y);
    return buf;
}

Ref<CCTexture2D> CCSpriteFrame::texture() const {
    // A held texture wins over the file name; without either the answer is null.
    if (_texture) return _texture;
    if (!_textureFilename.empty()) return CCTextureCache::sharedTextureCache()->addImage(_textureFilename);
    return nullptr;
}

void CCSpriteFrame::setTexture(CCTexture2D* texture) {
    // Assigning only on a change skips reassigning the reference when the same texture is set
    // again.
    if (_texture.get() != texture) _texture = texture;
}

void CCSpriteFrame::setRect(const CGRect& rect) {
    _rect = rect;
    // Setting either form rewrites the other, so the last setter called decides both.
    _rectInPixels = rectToPixels(rect);
}

void CCSpriteFrame::setRectInPixels(const CGRect& rectInPixels) {
    _rectInPixels = rectInPixels;
    _rect = rectToPoints(rectInPixels);
}

void CCSpriteFrame::setOffset(const CGPoint& offset) {
    _offset = offset;
    _offsetInPixels = pointToPixels(offset);
}

void CCSpriteFrame::setOffsetInPixels(const CGPoint& offsetInPixels) {
    _offsetInPixels = offsetInPixels;
    _offset = pointToPoints(offsetInPixels);
}

bool CCSpriteFrame::checkFitsTexture(const CCTexture2D* texture) const {
    // With no texture there is nothing to check against, so the frame counts as fitting.
    if (!texture) return true;
    const CGSize size = texture->contentSizeInPixels();
    // A rotated frame lies on its side in the texture.
    const double w = _rotated ? _rectInPixels.size.height : _rectInPixels.size.width;
    // For example, a rotated rect (0, 0, 30, 100) in a 128 x 64 texture takes up 100 x 30 pixels
    // and fits, while the same rect unrotated would need a height of 100 and fail.
    const double h = _rotated ? _rectInPixels.size.width : _rectInPixels.size.height;
    const CGRect& r = _rectInPixels;
    const bool fits = r.origin.x >= 0 && r.origin.y >= 0 && w >= 0 && h >= 0 && r.origin.x + w <= size.width &&
                      r.origin.y + h <= size.height;
    // The mutable flag lets this const check log only once for each frame, however often it runs.
    if (!fits && !_reportedOutsideTexture) {
        _reportedOutsideTexture = true;
        VMLog("scenegraph: CCSpriteFrame: rect {{%g, %g}, {%g, %g}} lies outside its texture '%s' (%g x %g pixels)",
              r.origin.x, r.origin.y, r.size.width, r.size.height,
              _textureFilename.empty() ? "(no file)" : _textureFilename.c_str(), size.width, size.height);
    }
    return fits;
}
