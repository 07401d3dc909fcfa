#pragma once
// A node's grid effect. While a grid is active, the node and its children are
// drawn into the grid's texture (beforeDraw ... afterDraw), and the grid then
// draws that texture back through a mesh that grid actions deform: CCGrid3D is
// one continuous surface whose cells share vertices, CCTiledGrid3D a set of
// independent tiles with four corners each.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "CCGrabber.h"
#include "CCTexture2D.h"
#include "Geometry.h"
#include "Ref.h"
#include "ccTypes.h"

class CCGLProgram;
class CCNode;

// A scene-graph exception with a name and a reason; what() gives
// "<name>: <reason>".
class CCException : public std::logic_error {
public:
    CCException(const std::string& name, const std::string& reason)
        : std::logic_error(name + ": " + reason), _name(name), _reason(reason) {}
    const std::string& name() const { return _name; }
    const std::string& reason() const { return _reason; }

private:
    std::string _name, _reason;
};

// One tile of a tiled grid: corners bottom-left, bottom-right, top-left, top-right.
struct ccQuad3 {
    ccVertex3F bl, br, tl, tr;
};

class CCGridBase : public Object {
public:
    CCGridBase() = default;
    ~CCGridBase() override;

    // Not active, reuse count 0; step = the texture's content size in points
    // divided by the grid size; attaches the texture to a new grabber and
    // builds the mesh. Fails "Frame Grabber" when the texture cannot be a
    // framebuffer target.
    virtual bool initWithSize(const CGSize& gridSize, CCTexture2D* texture, bool flippedTexture);
    // The same with a new full-window texture (window size in pixels rounded
    // up to powers of two); false when it cannot be made.
    virtual bool initWithSize(const CGSize& gridSize);

    // "<Class = 0x... | Dimensions = WxH>".
    std::string description() const override;

    bool active() const { return _active; }
    // Turning the grid off (even when it already is) sets the director's
    // projection again, so the node draws normally from then on.
    virtual void setActive(bool active);
    int reuseGrid() const { return _reuseGrid; }
    void setReuseGrid(int reuseGrid) { _reuseGrid = reuseGrid; }
    CGSize gridSize() const { return _gridSize; }
    CGPoint step() const { return _step; }
    void setStep(const CGPoint& step) { _step = step; }
    CCTexture2D* texture() const { return _texture.get(); }
    void setTexture(CCTexture2D* texture);
    CCGrabber* grabber() const { return _grabber.get(); }
    void setGrabber(CCGrabber* grabber);
    bool isTextureFlipped() const { return _isTextureFlipped; }
    // Rebuilds the mesh when the flag changes.
    void setIsTextureFlipped(bool flipped);
    CCGLProgram* shaderProgram() const { return _shaderProgram; }
    void setShaderProgram(CCGLProgram* program) { _shaderProgram = program; }

    // Viewport and orthographic projection of the window in pixels (times the
    // content scale factor), identity model-view.
    void set2DProjection();
    // Remembers the director's projection, switches to set2DProjection and
    // starts drawing into the grid's texture, cleared to transparent black.
    virtual void beforeDraw();
    // Ends the capture, restores the projection, applies the node's camera
    // about its anchor point when dirty, and draws the texture through blit().
    virtual void afterDraw(CCNode* target);

    // Mesh operations of the concrete grids; the base fails "GridBase".
    virtual void blit();
    // Makes the current mesh the reference mesh when the reuse count allows.
    virtual void reuse();
    virtual void calculateVertexPoints();

protected:
    // Texture coordinate of a point position, by the flip rule.
    void texCoordFor(float px, float py, float* u, float* v) const;
    // Columns and rows as whole numbers.
    unsigned columns() const { return unsigned(_gridSize.width); }
    unsigned rows() const { return unsigned(_gridSize.height); }

    bool _active = false;
    int _reuseGrid = 0;
    CGSize _gridSize;
    Ref<CCTexture2D> _texture;
    CGPoint _step;
    Ref<CCGrabber> _grabber;
    bool _isTextureFlipped = false;
    CCGLProgram* _shaderProgram = nullptr;  // held by the shader cache
    int _directorProjection = 0;
};

// A continuous mesh of (W + 1) x (H + 1) vertices; vertex (x, y) is element
// x * (H + 1) + y.
class CCGrid3D : public CCGridBase {
public:
    static Ref<CCGrid3D> gridWithSize(const CGSize& gridSize, CCTexture2D* texture, bool flippedTexture);
    // Null when the full-window texture cannot be made.
    static Ref<CCGrid3D> gridWithSize(const CGSize& gridSize);

    // Whole-number grid positions inside the grid ("Numbers must be integers").
    ccVertex3F vertex(const CGPoint& pos) const;
    ccVertex3F originalVertex(const CGPoint& pos) const;
    void setVertex(const CGPoint& pos, const ccVertex3F& vertex);

    void blit() override;
    void reuse() override;
    void calculateVertexPoints() override;

    const std::vector<float>& texCoordinates() const { return _texCoordinates; }
    const std::vector<ccVertex3F>& vertices() const { return _vertices; }
    const std::vector<ccVertex3F>& originalVertices() const { return _originalVertices; }
    const std::vector<uint16_t>& indices() const { return _indices; }

protected:
    size_t indexOf(const CGPoint& pos) const;

    std::vector<float> _texCoordinates;
    std::vector<ccVertex3F> _vertices;
    std::vector<ccVertex3F> _originalVertices;
    std::vector<uint16_t> _indices;
};

// W x H independent tiles of four corners; tile (x, y) is element x * H + y.
class CCTiledGrid3D : public CCGridBase {
public:
    static Ref<CCTiledGrid3D> gridWithSize(const CGSize& gridSize, CCTexture2D* texture, bool flippedTexture);
    static Ref<CCTiledGrid3D> gridWithSize(const CGSize& gridSize);

    ccQuad3 tile(const CGPoint& pos) const;
    ccQuad3 originalTile(const CGPoint& pos) const;
    void setTile(const CGPoint& pos, const ccQuad3& coords);

    void blit() override;
    void reuse() override;
    void calculateVertexPoints() override;

    const std::vector<float>& texCoordinates() const { return _texCoordinates; }
    const std::vector<ccQuad3>& vertices() const { return _vertices; }
    const std::vector<ccQuad3>& originalVertices() const { return _originalVertices; }
    const std::vector<uint16_t>& indices() const { return _indices; }

protected:
    size_t indexOf(const CGPoint& pos) const;

    std::vector<float> _texCoordinates;
    std::vector<ccQuad3> _vertices;
    std::vector<ccQuad3> _originalVertices;
    std::vector<uint16_t> _indices;
};
