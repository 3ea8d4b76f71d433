#pragma once
// What the preview surface needs of a frame source: drawing its current
// frame into a rectangle of the surface while it paints.
class QPainter;
class QRect;

namespace SOUI {

class ITorDuplicator {
public:
    virtual ~ITorDuplicator() = default;
    virtual void Draw(QPainter& painter, const QRect& rc) = 0;
};

}  // namespace SOUI
