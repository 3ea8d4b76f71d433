#pragma once
// The watermark part of a mode builder: the mode's own copies of the
// watermark sources, placed for the mode's canvas.
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "engine/EngineTypes.h"
#include "modes/IMemoRec.h"
#include "modes/IWtmrkList.h"

class IRecTask;
class IRecSrc;
class IMemoSrcBase;

class IModeWtmrk {
public:
    using SourceMap = std::map<std::string, IRecSrc*>;
    using MemoMap = std::map<std::string, std::shared_ptr<IMemoRec>>;

    // Frees every watermark source.
    virtual ~IModeWtmrk();
    virtual SourceMap& GetWtmrkSources() { return m_wtmrkSources; }
    virtual MemoMap& GetWtmrkMemos() { return m_wtmrkMemos; }
    virtual std::pair<int, int>& GetWtmrkBaseSize() { return m_wtmrkBaseSize; }
    // Puts the watermark sources into `scene` placed for the canvas, or takes
    // them out (kept). 101 done, 102 no scene.
    virtual int ShowWatermarks(IRecTask* scene, int canvasWidth, int canvasHeight, bool show);
    virtual int ReservedWtmrk() { return 0; }
    // Replaces the mode's watermarks by copies of the list's. 0 done, -1 no
    // list or no scene.
    virtual int ApplyWatermarks(std::shared_ptr<IWtmrkList> list, IRecTask* scene, int canvasWidth, int canvasHeight);

    void ReleaseWatermarks();

protected:
    SourceMap m_wtmrkSources;
    MemoMap m_wtmrkMemos;
    std::pair<int, int> m_wtmrkBaseSize{0, 0};
};

namespace ombrilo::modes {
// Geometry of a watermark recorded on a base canvas, scaled for another
// canvas and moved so that it keeps its anchor (left/right/centre,
// top/bottom/centre). A base size without area leaves the geometry as it is.
CRecItemInfo PlaceWatermark(const IMemoSrcBase& record, int baseWidth, int baseHeight, int canvasWidth,
                            int canvasHeight, int sourceWidth, int sourceHeight);
}  // namespace ombrilo::modes
