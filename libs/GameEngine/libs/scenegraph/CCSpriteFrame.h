#pragma once
// A rectangle of a texture as a sprite shows it: possibly stored turned by
// 90 degrees and trimmed of transparent borders. Values are kept in points
// and in texture pixels (pixels = points x ccSharedScaleFactor).
//
// A frame made from a texture file name holds only the name and asks the
// texture cache for the texture each time, so the cache may free it.

#include <string>

#include "Geometry.h"
#include "Ref.h"

class CCTexture2D;

class CCSpriteFrame : public Object {
public:
    // rect in points, not rotated, no offset, untrimmed size = rect size.
    static Ref<CCSpriteFrame> frameWithTexture(CCTexture2D* texture, const CGRect& rect);
    static Ref<CCSpriteFrame> frameWithTextureFilename(const std::string& filename, const CGRect& rect);
    // All values in pixels.
    static Ref<CCSpriteFrame> frameWithTexture(CCTexture2D* texture, const CGRect& rectInPixels, bool rotated,
                                               const CGPoint& offset, const CGSize& originalSize);
    static Ref<CCSpriteFrame> frameWithTextureFilename(const std::string& filename, const CGRect& rectInPixels,
                                                       bool rotated, const CGPoint& offset,
                                                       const CGSize& originalSize);

    CCSpriteFrame();
    ~CCSpriteFrame() override;

    bool initWithTexture(CCTexture2D* texture, const CGRect& rect);
    bool initWithTextureFilename(const std::string& filename, const CGRect& rect);
    bool initWithTexture(CCTexture2D* texture, const CGRect& rectInPixels, bool rotated, const CGPoint& offset,
                         const CGSize& originalSize);
    bool initWithTextureFilename(const std::string& filename, const CGRect& rectInPixels, bool rotated,
                                 const CGPoint& offset, const CGSize& originalSize);

    // A fresh frame of the same values, texture and file name.
    Ref<CCSpriteFrame> copy() const;
    std::string description() const override;

    // The frame's texture; for a frame made from a file name, the texture
    // cache's texture of that name (loaded again when it was purged).
    Ref<CCTexture2D> texture() const;
    void setTexture(CCTexture2D* texture);
    const std::string& textureFilename() const { return _textureFilename; }

    const CGRect& rect() const { return _rect; }
    void setRect(const CGRect& rect);  // also sets rectInPixels
    const CGRect& rectInPixels() const { return _rectInPixels; }
    void setRectInPixels(const CGRect& rectInPixels);  // also sets rect
    bool rotated() const { return _rotated; }
    void setRotated(bool rotated) { _rotated = rotated; }
    const CGPoint& offset() const { return _offset; }
    void setOffset(const CGPoint& offset);  // also sets offsetInPixels
    const CGPoint& offsetInPixels() const { return _offsetInPixels; }
    void setOffsetInPixels(const CGPoint& offsetInPixels);  // also sets offset
    const CGSize& originalSize() const { return _originalSize; }
    void setOriginalSize(const CGSize& size) { _originalSize = size; }
    const CGSize& originalSizeInPixels() const { return _originalSizeInPixels; }
    void setOriginalSizeInPixels(const CGSize& size) { _originalSizeInPixels = size; }

    // Whether the frame's rectangle lies within the texture. A frame that
    // does not (a damaged sprite sheet) is logged the first time it is
    // checked; it still draws, with whatever the texture gives there.
    bool checkFitsTexture(const CCTexture2D* texture) const;

protected:
    CGRect _rect;
    CGRect _rectInPixels;
    bool _rotated = false;
    CGPoint _offset;
    CGPoint _offsetInPixels;
    CGSize _originalSize;
    CGSize _originalSizeInPixels;
    Ref<CCTexture2D> _texture;
    std::string _textureFilename;
    mutable bool _reportedOutsideTexture = false;
};
