#pragma once
// The memo of one scene source: its item geometry and bounding rectangle.
#include <string>

#include "engine/EngineTypes.h"
#include "modes/IMemoRec.h"

class IMemoSrcBase : public IMemoRec {
public:
    // Geometry and bounding rectangle of the source's item.
    void FillFromScene(IRecTask* scene, IRecSrc* source);
    // Sets the item's geometry (not the rect); false without scene or source.
    bool ApplyTransform(IRecTask* scene, IRecSrc* source);

    CRecRect m_rect;
    CRecItemInfo m_geometry;

protected:
    // The element of this record appended to `parent`, own attributes first.
    pugi::xml_node AppendElement(pugi::xml_node parent, const char* name);
    // "pos", "crop", "rotate", "scale", "rect", "type", in that order.
    void SaveShared(pugi::xml_node node);
    void LoadShared(pugi::xml_node node);
    // Common start of Apply: the source to work on, created in the scene when
    // none was given; null when there is nothing to work on.
    IRecSrc* SourceFor(IRecTask* scene, IRecSrc* source, int engineType);
    void CopyBaseTo(IMemoSrcBase& other) const;
};
