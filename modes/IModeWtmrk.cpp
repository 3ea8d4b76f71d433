#include "modes/IModeWtmrk.h"

#include <algorithm>
#include <cstdlib>

#include "engine/CaptureEngine.h"
#include "engine/IRecSrc.h"
#include "engine/IRecTask.h"
#include "modes/IMemoSrcBase.h"

IModeWtmrk::~IModeWtmrk() { ReleaseWatermarks(); }

void IModeWtmrk::ReleaseWatermarks() {
    m_wtmrkMemos.clear();
    for (auto& [name, source] : m_wtmrkSources) {
        // A source still in a scene leaves it before it is destroyed.
        if (source && source->GetTask()) source->GetTask()->RemoveSource(name, false);
        CCaptureEngine::Instance()->FreeSource(&source);
    }
    m_wtmrkSources.clear();
}

namespace {
CRecItemInfo PlaceFromMemo(const std::shared_ptr<IMemoRec>& memo, std::pair<int, int> base, int cw, int ch,
                           IRecSrc* source) {
    auto* record = dynamic_cast<IMemoSrcBase*>(memo.get());
    if (!record) return CRecItemInfo{};
    CRecSize size = source->GetSize();
    return ombrilo::modes::PlaceWatermark(*record, base.first, base.second, cw, ch, size.width, size.height);
}
}  // namespace

int IModeWtmrk::ShowWatermarks(IRecTask* scene, int canvasWidth, int canvasHeight, bool show) {
    if (!scene) return 102;
    for (auto& [name, source] : m_wtmrkSources) {
        if (!source) continue;
        if (show) {
            if (!scene->FindSource(name)) scene->AddSource(source);
            scene->SetItemInfo(name,
                               PlaceFromMemo(m_wtmrkMemos[name], m_wtmrkBaseSize, canvasWidth, canvasHeight, source));
        } else if (scene->FindSource(name)) {
            scene->RemoveSource(name, false);
        }
    }
    return 101;
}

int IModeWtmrk::ApplyWatermarks(std::shared_ptr<IWtmrkList> list, IRecTask* scene, int canvasWidth, int canvasHeight) {
    if (!list || !scene) return -1;
    for (auto& [name, source] : m_wtmrkSources) {
        if (source && scene->FindSource(name) == source) {
            scene->RemoveSource(name, true);
        } else {
            if (source && source->GetTask()) source->GetTask()->RemoveSource(name, false);
            CCaptureEngine::Instance()->FreeSource(&source);
        }
    }
    m_wtmrkSources.clear();
    m_wtmrkMemos.clear();

    int baseWidth = 0, baseHeight = 0;
    list->GetCanvasSize(baseWidth, baseHeight);
    IRecTask* listScene = list->GetScene();
    auto& items = list->GetItems();
    for (const std::string& key : items.Keys()) {
        IRecSrc* listSource = listScene ? listScene->FindSource(key) : nullptr;
        if (!listSource) continue;
        std::shared_ptr<IMemoRec>* record = items.Find(key);
        auto* srcRecord = record ? dynamic_cast<IMemoSrcBase*>(record->get()) : nullptr;
        IRecSrc* clone = listSource->Clone();
        if (!clone || !srcRecord) {
            CCaptureEngine::Instance()->FreeSource(&clone);
            continue;
        }
        scene->AddSource(clone);
        CRecSize size = listSource->GetSize();
        std::string name = clone->GetName();
        scene->SetItemInfo(name, ombrilo::modes::PlaceWatermark(*srcRecord, baseWidth, baseHeight, canvasWidth,
                                                                canvasHeight, size.width, size.height));
        m_wtmrkSources[name] = clone;
        m_wtmrkMemos[name] = std::shared_ptr<IMemoRec>((*record)->Clone());
    }
    m_wtmrkBaseSize = {baseWidth, baseHeight};
    return 0;
}

namespace ombrilo::modes {

CRecItemInfo PlaceWatermark(const IMemoSrcBase& record, int bw, int bh, int cw, int ch, int sw, int sh) {
    CRecItemInfo info = record.m_geometry;
    if (bw <= 0 || bh <= 0) return info;
    CRecRect r = record.m_rect;
    CRecRect R;
    R.left = std::min(r.left, r.right);
    R.right = std::max(r.left, r.right);
    R.top = std::min(r.top, r.bottom);
    R.bottom = std::max(r.top, r.bottom);

    float sx = static_cast<float>(cw) / static_cast<float>(bw);
    float sy = static_cast<float>(ch) / static_cast<float>(bh);
    float e = std::min(sx, sy);
    info.posX *= sx;
    info.posY *= sy;
    info.scaleX *= e;
    info.scaleY *= e;

    // The scaled item's box; float-to-int steps truncate toward zero.
    const CRecRect& c = info.crop;
    int W = static_cast<int>(static_cast<float>(sw - c.left - c.right) * info.scaleX);
    int H = static_cast<int>(static_cast<float>(sh - c.top - c.bottom) * info.scaleY);
    int left = static_cast<int>(info.posX), top = static_cast<int>(info.posY);
    int right = left + W, bottom = top + H;
    float rot = info.rotation;
    if (rot > 0 && rot <= 90) {
        right = left;
        left = left - H;
        bottom = top + W;
    } else if (rot > 90 && rot <= 180) {
        right = left;
        left = left - W;
        bottom = top;
        top = top - H;
    } else if (rot > 180 && rot <= 270) {
        right = left + H;
        bottom = top;
        top = top - W;
    }
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    const int w2 = right - left, h2 = bottom - top;

    const int cxR = (R.left + R.right) / 2, cyR = (R.top + R.bottom) / 2;
    const int dl = R.left, dr = std::abs(bw - R.right), dcx = std::abs(bw / 2 - cxR);
    const int dt = R.top, db = std::abs(bh - R.bottom), dcy = std::abs(bh / 2 - cyR);

    int targetLeft = 0, targetTop = 0;
    if (dr < dl && dr < dcx)
        targetLeft = static_cast<int>(static_cast<float>(R.right) * sx) - w2;
    else if (dl < dcx)
        targetLeft = static_cast<int>(static_cast<float>(R.left) * sx);
    else
        targetLeft = static_cast<int>(static_cast<float>(cxR) * sx - static_cast<float>(w2) / 2.0f);
    if (dt < db && dt < dcy)
        targetTop = static_cast<int>(static_cast<float>(R.top) * sy);
    else if (db < dcy)
        targetTop = static_cast<int>(static_cast<float>(R.bottom) * sy) - h2;
    else
        targetTop = static_cast<int>(static_cast<float>(cyR) * sy - static_cast<float>(h2) / 2.0f);

    info.posX += static_cast<float>(targetLeft - left);
    info.posY += static_cast<float>(targetTop - top);
    return info;
}

}  // namespace ombrilo::modes
