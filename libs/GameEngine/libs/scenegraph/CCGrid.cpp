/*
 * Builds and draws the meshes of grid effects. initWithSize sets the step from the texture's
 * content size, attaches the texture to a new grabber and calls calculateVertexPoints, which fills
 * the vertices, texture coordinates and 16-bit triangle indices. In a frame, beforeDraw saves the
 * director's projection and redirects drawing into the texture; afterDraw restores it and calls
 * blit to draw the texture through the vertices that effects may have moved. reuse copies the
 * current vertices into the reference set while the reuse count is positive, and the base class's
 * mesh methods throw, so only CCGrid3D and CCTiledGrid3D can be built and drawn.
 */
#include "CCGrid.h"

#include <GLES2/gl2.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Assert.h"
#include "CCCamera.h"
#include "CCDirector.h"
#include "CCGLProgram.h"
#include "CCGLView.h"
#include "CCGrabber.h"
#include "CCNode.h"
#include "CCShaderCache.h"
#include "CCTexture2D.h"
#include "ccGLStateCache.h"
#include "mat4.h"
#include "matrix.h"

namespace {
// 16-bit indices limit the meshes.
constexpr double kMaxGrid3DVertices = 65536;
// 16384 tiles of four vertices make 65536 vertices, so the highest index is 4 * 16383 + 3 = 65535,
// the top of a 16-bit index.
constexpr double kMaxTiledGrid3DTiles = 16384;

// Rejects fractional sizes and positions such as 2.5.
bool isWhole(double v) { return std::floor(v) == v; }
}  // namespace

// --- CCGridBase --------------------------------------------------------------------

CCGridBase::~CCGridBase() = default;

bool CCGridBase::initWithSize(const CGSize& gridSize, CCTexture2D* texture, bool flippedTexture) {
    VM_ASSERT(texture, "Grid needs a texture");
    // A grid without columns or rows is allowed: it has no cells, so its
    // effects have nothing to move and its blit draws nothing.
    VM_ASSERT(isWhole(gridSize.width) && isWhole(gridSize.height) && gridSize.width >= 0 && gridSize.height >= 0,
              "Grid size must be whole numbers of at least 0");
    _active = false;
    _reuseGrid = 0;
    _gridSize = gridSize;
    _texture = texture;
    _isTextureFlipped = flippedTexture;
    const CGSize size = texture->contentSize();
    // For example, a content size of 480x320 and a 10x8 grid give a step of (48, 40).
    _step = CGPoint{size.width / gridSize.width, size.height / gridSize.height};
    _grabber = makeRef<CCGrabber>();
    // grab throws CCException when the framebuffer is incomplete, so that failure leaves init by
    // exception, not by returning false.
    _grabber->grab(_texture);
    _shaderProgram = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTexture);
    // Must come after _step, _texture and _isTextureFlipped are set, because the mesh is built
    // from all three.
    calculateVertexPoints();
    return true;
}

bool CCGridBase::initWithSize(const CGSize& gridSize) {
    CCDirector* director = CCDirector::sharedDirector();
    const CGSize winPixels = director->winSizeInPixels();
    // For example, a 960x640 window becomes a 1024x1024 texture, while winPixels is passed below
    // as its content size.
    const uint64_t width = ccNextPowerOfTwo(uint64_t(winPixels.width));
    const uint64_t height = ccNextPowerOfTwo(uint64_t(winPixels.height));

    CCTexture2DPixelFormat format = kCCTexture2DPixelFormat_RGBA8888;
    size_t bytesPerPixel = 4;
    // A 16-bit colour view gets an RGB565 texture of 2 bytes per pixel to match it.
    if (director->view() && director->view()->pixelFormat() == kEAGLColorFormatRGB565) {
        format = kCCTexture2DPixelFormat_RGB565;
        bytesPerPixel = 2;
    }
    // Checked before allocating, so a zero size gives false instead of an empty texture.
    if (width == 0 || height == 0) return false;
    // The zeroed pixels are needed only while initWithData runs, so they are freed right after it,
    // whether it succeeds or not.
    void* data = std::calloc(size_t(width) * size_t(height), bytesPerPixel);
    if (!data) return false;
    auto texture = makeRef<CCTexture2D>();
    const bool made = texture->initWithData(data, format, width, height, winPixels);
    std::free(data);
    if (!made) return false;
    return initWithSize(gridSize, texture, false);
}

std::string CCGridBase::description() const {
    char text[160];
    // The dimensions are truncated to long for printing, for example "Dimensions = 10x8".
    std::snprintf(text, sizeof text, "<%s = %p | Dimensions = %ldx%ld>", className().c_str(),
                  static_cast<const void*>(this), long(_gridSize.width), long(_gridSize.height));
    return text;
}

void CCGridBase::setActive(bool active) {
    _active = active;
    if (!active) {
        CCDirector* director = CCDirector::sharedDirector();
        director->setProjection(director->projection());
    }
}

// Only swaps the reference: the grabber stays attached to the old texture and the mesh is not
// rebuilt.
void CCGridBase::setTexture(CCTexture2D* texture) { _texture = texture; }

// The grabber may be set to null, and beforeDraw and afterDraw then skip the capture and leave the
// current framebuffer bound.
void CCGridBase::setGrabber(CCGrabber* grabber) { _grabber = grabber; }

void CCGridBase::setIsTextureFlipped(bool flipped) {
    if (_isTextureFlipped == flipped) return;
    _isTextureFlipped = flipped;
    // Texture coordinates depend on the flip flag, so the whole mesh is built again.
    calculateVertexPoints();
}

void CCGridBase::set2DProjection() {
    const CGSize winPixels = CCDirector::sharedDirector()->winSizeInPixels();
    // Truncated to whole pixels, for example 480.6 * 2 gives 961.
    const float width = float(int(winPixels.width * ccSharedScaleFactor));
    const float height = float(int(winPixels.height * ccSharedScaleFactor));
    glViewport(0, 0, GLsizei(width), GLsizei(height));
    kmGLMatrixMode(kmGLModeProjection);
    kmGLLoadIdentityCurrent();
    kmMat4 ortho;
    // The origin is at the bottom-left with one unit per pixel, so mesh positions in pixels map
    // straight onto the window.
    kmMat4MakeOrtho(&ortho, 0, width, 0, height, -1, 1);
    kmGLMultiplyCurrent(&ortho);
    kmGLMatrixMode(kmGLModeModelView);
    kmGLLoadIdentityCurrent();
    ccGLMarkProjectionDirty();
}

void CCGridBase::beforeDraw() {
    // Saved first, because set2DProjection replaces the projection and afterDraw must set this one
    // back.
    _directorProjection = CCDirector::sharedDirector()->projection();
    set2DProjection();
    if (_grabber) _grabber->beforeRender(_texture);
}

void CCGridBase::afterDraw(CCNode* target) {
    // The capture ends first, so the restored projection and the blit act on the caller's
    // framebuffer.
    if (_grabber) _grabber->afterRender(_texture);
    CCDirector::sharedDirector()->setProjection(_directorProjection);
    // The camera is applied about the anchor point by moving to it, applying the camera and moving
    // back, so the view turns around the anchor rather than the origin.
    if (target->camera()->dirty()) {
        const CGPoint& offset = target->anchorPointInPoints();
        kmGLTranslateCurrent(float(offset.x), float(offset.y), 0);
        target->camera()->locate();
        kmGLTranslateCurrent(float(-offset.x), float(-offset.y), 0);
    }
    // Unit 0 is the unit that updateUniforms points the program's sampler at.
    if (_texture) ccGLBindTextureUnit0(_texture->name());
    blit();
}

// CCGridBase itself can be created, but these three throw CCException, so initWithSize on a bare
// base throws at calculateVertexPoints.
void CCGridBase::blit() { throw CCException("GridBase", "Abstract class needs implementation"); }

void CCGridBase::reuse() { throw CCException("GridBase", "Abstract class needs implementation"); }

void CCGridBase::calculateVertexPoints() { throw CCException("GridBase", "Abstract class needs implementation"); }

// Divides by the full texture size, which can exceed the content size: with content height 640 on
// a 1024-high texture, py 640 gives v = 0.625 unflipped, and flipped gives py 0 at v = 0.625 and
// py 640 at v = 0.
void CCGridBase::texCoordFor(float px, float py, float* u, float* v) const {
    const float width = float(_texture->pixelsWide());
    const float height = float(_texture->pixelsHigh());
    const float contentHeight = float(_texture->contentSizeInPixels().height);
    *u = px / width;
    *v = _isTextureFlipped ? (contentHeight - py) / height : py / height;
}

namespace {
template <class Grid>
Ref<Grid> makeGrid(const CGSize& gridSize, CCTexture2D* texture, bool flipped) {
    auto grid = makeRef<Grid>();
    // A false init gives null, while exceptions from init pass through to the caller.
    if (!grid->initWithSize(gridSize, texture, flipped)) return nullptr;
    return grid;
}

template <class Grid>
Ref<Grid> makeWindowGrid(const CGSize& gridSize) {
    auto grid = makeRef<Grid>();
    if (!grid->initWithSize(gridSize)) return nullptr;
    return grid;
}

void checkPosition(const CGPoint& pos, double maxX, double maxY) {
    // The bounds are inclusive, so the vertices of a 10x8 grid run from 0 to 10 and from 0 to 8.
    VM_ASSERT_FN(isWhole(pos.x) && isWhole(pos.y), "grid position", "Numbers must be integers");
    VM_ASSERT_FN(pos.x >= 0 && pos.y >= 0 && pos.x <= maxX && pos.y <= maxY, "grid position",
                 "Position (%g, %g) is outside the grid", pos.x, pos.y);
}
}  // namespace

// --- CCGrid3D ----------------------------------------------------------------------

Ref<CCGrid3D> CCGrid3D::gridWithSize(const CGSize& gridSize, CCTexture2D* texture, bool flippedTexture) {
    return makeGrid<CCGrid3D>(gridSize, texture, flippedTexture);
}

Ref<CCGrid3D> CCGrid3D::gridWithSize(const CGSize& gridSize) { return makeWindowGrid<CCGrid3D>(gridSize); }

size_t CCGrid3D::indexOf(const CGPoint& pos) const {
    checkPosition(pos, _gridSize.width, _gridSize.height);
    // Column by column: with 8 rows, vertex (2, 3) is element 2 * 9 + 3 = 21.
    return size_t(pos.x) * (rows() + 1) + size_t(pos.y);
}

ccVertex3F CCGrid3D::vertex(const CGPoint& pos) const { return _vertices[indexOf(pos)]; }

ccVertex3F CCGrid3D::originalVertex(const CGPoint& pos) const { return _originalVertices[indexOf(pos)]; }

void CCGrid3D::setVertex(const CGPoint& pos, const ccVertex3F& vertex) { _vertices[indexOf(pos)] = vertex; }

void CCGrid3D::blit() {
    ccGLEnableVertexAttribsCached(kCCVertexAttribFlag_Position | kCCVertexAttribFlag_TexCoords);
    _shaderProgram->use();
    _shaderProgram->setUniformsForBuiltins();
    // Client memory is passed straight to GL: 3 floats per vertex and 2 per texture coordinate.
    glVertexAttribPointer(kCCVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, 0, _vertices.data());
    glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, _texCoordinates.data());
    // Six indices per cell, so a grid without cells draws zero elements.
    glDrawElements(GL_TRIANGLES, GLsizei(_indices.size()), GL_UNSIGNED_SHORT, _indices.data());
    ++ccDrawCallCount;
}

void CCGrid3D::reuse() {
    // Each positive count makes the deformed mesh the new starting point once; at 0 the original
    // mesh stays.
    if (_reuseGrid > 0) {
        _originalVertices = _vertices;
        --_reuseGrid;
    }
}

void CCGrid3D::calculateVertexPoints() {
    const unsigned w = columns(), h = rows();
    // Checked in double so large sizes cannot wrap: 255x255 gives 256 * 256 = 65536 vertices and
    // passes, while 256x255 gives 65792 and fails.
    VM_ASSERT((w + 1.0) * (h + 1.0) <= kMaxGrid3DVertices, "Grid of %ux%u has too many vertices", w, h);
    const size_t vertexCount = size_t(w + 1) * (h + 1);
    _vertices.assign(vertexCount, ccVertex3F{});
    _texCoordinates.assign(vertexCount * 2, 0.f);
    _indices.assign(size_t(w) * h * 6, 0);

    for (unsigned x = 0; x < w; ++x) {
        for (unsigned y = 0; y < h; ++y) {
            // Neighbouring cells compute their shared corner from the same numbers, so writing it
            // twice stores the same value.
            const float x1 = float(x * _step.x), x2 = float((x + 1) * _step.x);
            const float y1 = float(y * _step.y), y2 = float((y + 1) * _step.y);
            // a, b, c and d are the bottom-left, bottom-right, top-right and top-left corners;
            // cell (0, 0) of an 8-row grid uses 0, 9, 10 and 1.
            const uint16_t a = uint16_t(x * (h + 1) + y);
            const uint16_t b = uint16_t((x + 1) * (h + 1) + y);
            const uint16_t c = uint16_t((x + 1) * (h + 1) + (y + 1));
            const uint16_t d = uint16_t(x * (h + 1) + (y + 1));
            // Two triangles, a-b-d and b-c-d, cover the cell.
            const uint16_t cell[6] = {a, b, d, b, c, d};
            // Index blocks go row by row (x + y * w), while vertices go column by column; only the
            // order of the triangles depends on this.
            std::copy(cell, cell + 6, _indices.begin() + 6 * (x + size_t(y) * w));

            const uint16_t corners[4] = {a, b, c, d};
            const float px[4] = {x1, x2, x2, x1};
            const float py[4] = {y1, y1, y2, y2};
            for (int k = 0; k < 4; ++k) {
                _vertices[corners[k]] = ccVertex3F{px[k], py[k], 0};
                texCoordFor(px[k], py[k], &_texCoordinates[corners[k] * 2], &_texCoordinates[corners[k] * 2 + 1]);
            }
        }
    }
    // The untouched mesh becomes the reference that effects read through originalVertex.
    _originalVertices = _vertices;
}

// --- CCTiledGrid3D -----------------------------------------------------------------

Ref<CCTiledGrid3D> CCTiledGrid3D::gridWithSize(const CGSize& gridSize, CCTexture2D* texture, bool flippedTexture) {
    return makeGrid<CCTiledGrid3D>(gridSize, texture, flippedTexture);
}

Ref<CCTiledGrid3D> CCTiledGrid3D::gridWithSize(const CGSize& gridSize) {
    return makeWindowGrid<CCTiledGrid3D>(gridSize);
}

size_t CCTiledGrid3D::indexOf(const CGPoint& pos) const {
    // Tiles run from 0 to W - 1 and from 0 to H - 1, one fewer than the vertices.
    checkPosition(pos, _gridSize.width - 1, _gridSize.height - 1);
    // With 8 rows, tile (2, 3) is element 2 * 8 + 3 = 19.
    return size_t(pos.x) * rows() + size_t(pos.y);
}

ccQuad3 CCTiledGrid3D::tile(const CGPoint& pos) const { return _vertices[indexOf(pos)]; }

ccQuad3 CCTiledGrid3D::originalTile(const CGPoint& pos) const { return _originalVertices[indexOf(pos)]; }

void CCTiledGrid3D::setTile(const CGPoint& pos, const ccQuad3& coords) { _vertices[indexOf(pos)] = coords; }

void CCTiledGrid3D::blit() {
    _shaderProgram->use();
    _shaderProgram->setUniformsForBuiltins();
    ccGLEnableVertexAttribsCached(kCCVertexAttribFlag_Position | kCCVertexAttribFlag_TexCoords);
    glVertexAttribPointer(kCCVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, 0, _vertices.data());
    glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, _texCoordinates.data());
    glDrawElements(GL_TRIANGLES, GLsizei(_indices.size()), GL_UNSIGNED_SHORT, _indices.data());
    ++ccDrawCallCount;
}

void CCTiledGrid3D::reuse() {
    if (_reuseGrid > 0) {
        _originalVertices = _vertices;
        --_reuseGrid;
    }
}

void CCTiledGrid3D::calculateVertexPoints() {
    const unsigned w = columns(), h = rows();
    // 128x128 gives 16384 tiles and passes, while 129x128 fails.
    VM_ASSERT(double(w) * h <= kMaxTiledGrid3DTiles, "Grid of %ux%u has too many tiles", w, h);
    const size_t tiles = size_t(w) * h;
    _vertices.assign(tiles, ccQuad3{});
    _texCoordinates.assign(tiles * 8, 0.f);
    _indices.assign(tiles * 6, 0);

    const float stepX = float(_step.x), stepY = float(_step.y);
    size_t n = 0;
    for (unsigned x = 0; x < w; ++x) {
        for (unsigned y = 0; y < h; ++y, ++n) {
            const float x1 = float(x) * stepX, x2 = x1 + stepX;
            const float y1 = float(y) * stepY, y2 = y1 + stepY;
            // Corners go bottom-left, bottom-right, top-left, top-right as in ccQuad3, and no
            // corner is shared, so effects can pull tiles apart.
            _vertices[n] = ccQuad3{{x1, y1, 0}, {x2, y1, 0}, {x1, y2, 0}, {x2, y2, 0}};
            const float px[4] = {x1, x2, x1, x2};
            const float py[4] = {y1, y1, y2, y2};
            // Eight floats per tile, in the same corner order as the quad.
            for (int k = 0; k < 4; ++k) texCoordFor(px[k], py[k], &_texCoordinates[n * 8 + k * 2], &_texCoordinates[n * 8 + k * 2 + 1]);
            // The quads are read as a flat array of vertices, so tile n owns vertices 4n to 4n +
            // 3; tile 2 uses 8 to 11, with triangles 8-9-10 and 9-10-11.
            const uint16_t base = uint16_t(4 * n);
            const uint16_t quad[6] = {base, uint16_t(base + 1), uint16_t(base + 2), uint16_t(base + 1),
                                      uint16_t(base + 2), uint16_t(base + 3)};
            std::copy(quad, quad + 6, _indices.begin() + 6 * n);
        }
    }
    // The untouched tiles become the reference that effects read through originalTile.
    _originalVertices = _vertices;
}
