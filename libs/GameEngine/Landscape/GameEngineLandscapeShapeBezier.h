#pragma once
// The curve terrain: a chain of cubic Bezier points sampled into the
// outline, up to three textured strips laid along chosen stretches of it
// (pointed ends, mitred joints), a static body of edge fixtures and the
// drawing node. Everything is built once, at load.

#include <array>
#include <memory>
#include <vector>

#include "GameEngineLandscapeShape.h"
#include "GameEngineLandscapeShapeBezierFrame.h"
#include "GameEngineLandscapeShapeBezierPoint.h"
#include "GameEngineLandscapeShapeBezierGeometry.h"

class GameEngineLandscapeShapeNodeFrame;

class GameEngineLandscapeShapeBezier : public GameEngineLandscapeShape {
public:
    // Most outline points a shape may have; a longer one is refused.
    static constexpr int64_t kMaxOutlinePoints = 65536;

    static Ref<GameEngineLandscapeNode> nodeWithDict(const Value& dict, GameEngineLandscape* landscape);
    GameEngineLandscapeShapeBezier();
    ~GameEngineLandscapeShapeBezier() override;
    // Builds outline, strips, body and drawing node; false (logged) for an
    // outline that is too long.
    virtual bool initWithDict(const Value& dict, GameEngineLandscape* landscape);

    static const LandscapeParameterTable& shapeParameters();
    const LandscapeParameterTable& parameters() const override { return shapeParameters(); }

    void computeVertices();
    std::vector<int> getFrameControlArrayForFrameIndex(int index) const;
    void computeFrame(int index, int height, int offsetUp);
    void calculateFrameTextureCoordinatesWithTexture(CCTexture2D* texture, int index);
    // The same from a texture's measures: maxT, content width in points and
    // the device's GL draw ratio.
    void calculateFrameTextureCoordinates(int index, float maxT, float widthPoints, float drawRatio);
    void releaseFrameArrays(int index);
    void createShapeNodeWithTexture(CCTexture2D* texture, bool makeCenterRelative) override;
    // Draws strip index from its buffers (the handle is not read).
    void drawFrame(GameEngineLandscapeShapeNodeFrame* frame, int index);

    void onCreate() override;
    void onRemove() override;
    void onDestroy() override;
    bool visible() const override { return true; }
    void setVisible(bool v) override;

    // One cubic segment's s + 1 samples, in single precision as drawn.
    static void sampleSegment(const CGPoint& p0, const CGPoint& p1, const CGPoint& p2, const CGPoint& p3, int s,
                              std::vector<CGPoint>& out);

    // While one lives, the curve shapes this thread makes stop short of
    // their strips and drawing node (drawingPending()) and, with body, of
    // their body and fixtures too (bodyPending()); finishBody and
    // finishDrawing make them later, in that order. A level's terrain can
    // then be read on one thread and given its bodies on another, in level
    // order, while the drawing stays with the thread that owns GL.
    class Deferred {
    public:
        explicit Deferred(bool body);
        ~Deferred();
        Deferred(const Deferred&) = delete;
        Deferred& operator=(const Deferred&) = delete;

    private:
        int _previous;
    };
    bool bodyPending() const { return _bodyPending; }
    bool drawingPending() const { return _drawingPending; }
    // The static body with one edge fixture per outline segment.
    void finishBody();
    // The strips and fill dict asks for, worked out from this shape's
    // outline and position as finishDrawing would. Reads only the shape's
    // outline and the dictionary, so another thread may work it out while
    // nothing changes the shape.
    std::unique_ptr<GameEngineLandscapeShapeBezierGeometry> workOutDrawing(const Value& dict) const;
    // Makes the strips (computeFrame) and the drawing node of a shape made
    // with its drawing deferred; with worked, takes its strips and fill
    // instead of working them out. dict is the shape's own dictionary.
    void finishDrawing(const Value& dict, std::unique_ptr<GameEngineLandscapeShapeBezierGeometry> worked);
    // The point offset by d from P1 along the mitre of P0-P1-P2 (limited to
    // ten times the offset).
    static CGPoint mitre(const CGPoint& p0, const CGPoint& p1, const CGPoint& p2, float d);

    const std::vector<Ref<GameEngineLandscapeShapeBezierPoint>>& bezierPoints() const { return _bezierPoints; }
    int32_t segments() const { return _segments; }
    const GameEngineLandscapeShapeBezierFrame& frame(int index) const { return _frames[size_t(index)]; }
    int32_t triangularPointsFrame() const { return _triangularPointsFrame; }
    bool isWindingInverted() const { return _isWindingInverted; }
    void setIsWindingInverted(bool v) { _isWindingInverted = v; }
    GameEnginePhysicObject* physicObject() const { return _physicObject.get(); }

private:
    std::vector<Ref<GameEngineLandscapeShapeBezierPoint>> _bezierPoints;
    int32_t _segments = 0;
    std::array<GameEngineLandscapeShapeBezierFrame, 3> _frames;
    int32_t _triangularPointsFrame = 0;
    bool _isWindingInverted = false;
    bool _bodyPending = false;
    bool _drawingPending = false;
    Ref<GameEnginePhysicObject> _physicObject;
};
