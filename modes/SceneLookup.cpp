#include "modes/SceneLookup.h"

#include "engine/IRecSrcDevices.h"
#include "engine/IRecTask.h"

namespace {
template <class T>
T* FirstOfType(IRecTask* scene, int sourceType) {
    if (!scene || sourceType == -1) return nullptr;
    std::vector<IRecSrc*> list = scene->ListOfType(sourceType);
    return list.empty() ? nullptr : dynamic_cast<T*>(list.front());
}
}  // namespace

IRecSrcMonitor* FindSourceMonitor(IRecTask* scene, int sourceType) {
    return FirstOfType<IRecSrcMonitor>(scene, sourceType);
}

IRecSrcDShow* FindSourceDShow(IRecTask* scene, int sourceType) { return FirstOfType<IRecSrcDShow>(scene, sourceType); }

IRecSrcWindow* FindSourceWindow(IRecTask* scene, int sourceType) {
    return FirstOfType<IRecSrcWindow>(scene, sourceType);
}
