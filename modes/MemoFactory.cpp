#include "modes/MemoFactory.h"

#include "engine/IRecSrc.h"
#include "modes/MemoAdev.h"
#include "modes/MemoDshow.h"
#include "modes/MemoImg.h"
#include "modes/MemoMonitor.h"
#include "modes/MemoTask.h"
#include "modes/MemoText.h"
#include "modes/MemoWindow.h"

CMemoFactory* CMemoFactory::Instance() {
    static CMemoFactory factory;
    return &factory;
}

int CMemoFactory::MemoTypeOfSource(int sourceType) {
    switch (sourceType) {
        case kRecSrcMonitor: return kMemoMonitor;
        case kRecSrcWindow: return kMemoWindow;
        case kRecSrcDShow: return kMemoDshow;
        case kRecSrcImg: return kMemoImg;
        case kRecSrcText: return kMemoText;
        case kRecSrcADevIn:
        case kRecSrcADevOut: return kMemoAdev;
        default: return -1;
    }
}

namespace {
// A record filled only from a source whose kind belongs to it.
template <class Record>
IMemoRec* Make(int memoType, IRecTask* scene, IRecSrc* source) {
    auto* record = new Record();
    if (scene && source && CMemoFactory::MemoTypeOfSource(source->GetType()) == memoType)
        record->FillFrom(scene, source);
    return record;
}
}  // namespace

IMemoRec* CMemoFactory::Create(int memoType, IRecTask* scene, IRecSrc* source) {
    switch (memoType) {
        case kMemoTask: {
            auto* task = new CMemoTask();
            task->FromScene(scene);
            return task;
        }
        case kMemoMonitor: return Make<CMemoMonitor>(memoType, scene, source);
        case kMemoWindow: return Make<CMemoWindow>(memoType, scene, source);
        case kMemoDshow: return Make<CMemoDshow>(memoType, scene, source);
        case kMemoImg: return Make<CMemoImg>(memoType, scene, source);
        case kMemoText: return Make<CMemoText>(memoType, scene, source);
        case kMemoAdev: return Make<CMemoAdev>(memoType, scene, source);
        default: return nullptr;
    }
}

IMemoRec* CMemoFactory::CreateFromSource(IRecTask* scene, IRecSrc* source) {
    if (!source) return nullptr;
    int type = MemoTypeOfSource(source->GetType());
    return type < 0 ? nullptr : Create(type, scene, source);
}

bool CMemoFactory::Release(IMemoRec** record) {
    if (!record || !*record) return false;
    delete *record;
    *record = nullptr;
    return true;
}
