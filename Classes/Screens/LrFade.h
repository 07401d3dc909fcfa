#pragma once
// The fades the menu screens run over the nodes of a layer's description:
// the tiles' fade-in on show and the leaving fade-out.

class CCNode;
class GameEngineMenuLayer;

class LrFade {
public:
    // Each node at opacity 0, then after 0.1 s to 255 over 0.2 s.
    static void fadeInNodes(GameEngineMenuLayer* layer);
    // Each node to opacity 0 over the duration.
    static void fadeOutNodes(GameEngineMenuLayer* layer, double duration);
};
