#include "CCGrid.h"

#include <stdexcept>

#include "CCCamera.h"
#include "CCDirector.h"
#include "CCNode.h"
#include "matrix.h"

void CCGridBase::beforeDraw() {
    CCDirector* director = CCDirector::sharedDirector();
    _directorProjection = director->projection();
    director->set2DProjection();
}

void CCGridBase::afterDraw(CCNode* target) {
    CCDirector::sharedDirector()->setProjection(_directorProjection);
    if (target->camera()->dirty()) {
        const CGPoint& offset = target->anchorPointInPoints();
        kmGLTranslateCurrent(float(offset.x), float(offset.y), 0);
        target->camera()->locate();
        kmGLTranslateCurrent(float(-offset.x), float(-offset.y), 0);
    }
    blit();
}

void CCGridBase::blit() { throw std::logic_error("GridBase: Abstract class needs implementation"); }
