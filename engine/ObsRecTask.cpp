#include "engine/ObsRecTask.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/IRecSrc.h"
#include "engine/QvObsHolders.h"

namespace {

std::atomic<int32_t> g_sceneCounter{0};

obs_source_t* SourceOf(IRecSrc* src) {
    QvObsSrc* holder = src ? src->GetObsSrc() : nullptr;
    return holder ? holder->Get() : nullptr;
}

}  // namespace

CRecRect ComputeBoundingRect(CRecSize size, const CRecItemInfo& info) {
    const int32_t cw = size.width - info.crop.right - info.crop.left;
    const int32_t ch = size.height - info.crop.bottom - info.crop.top;
    const auto W = static_cast<int32_t>(static_cast<float>(cw) * info.scaleX);
    const auto H = static_cast<int32_t>(static_cast<float>(ch) * info.scaleY);
    const auto x = static_cast<int32_t>(info.posX);
    const auto y = static_cast<int32_t>(info.posY);
    const float r = info.rotation;
    CRecRect rc;
    if (r > 0.0f && r <= 90.0f) {
        rc.left = x - H, rc.top = y, rc.right = x, rc.bottom = y + W;
    } else if (r > 90.0f && r <= 180.0f) {
        rc.left = x - W, rc.top = y - H, rc.right = x, rc.bottom = y;
    } else if (r > 180.0f && r <= 270.0f) {
        rc.left = x, rc.top = y - W, rc.right = x + H, rc.bottom = y;
    } else {  // not above 0, above 270, or not a number
        rc.left = x, rc.top = y, rc.right = x + W, rc.bottom = y + H;
    }
    return rc;
}

CObsRecTask::CObsRecTask() {
    const std::string name = "obs_sence: " + std::to_string(g_sceneCounter.fetch_add(1));
    scene = obs_scene_create(name.c_str());
}

CObsRecTask::~CObsRecTask() {
    ReleaseChannel();
    RemoveAll(true);
    if (scene) obs_scene_release(scene);
    scene = nullptr;
}

void CObsRecTask::ReleaseChannel() {
    if (outputChannel < 0) return;
    obs_source_t* current = obs_get_output_source(static_cast<uint32_t>(outputChannel));
    if (current && scene && current == obs_scene_get_source(scene))
        obs_set_output_source(static_cast<uint32_t>(outputChannel), nullptr);
    if (current) obs_source_release(current);
    outputChannel = -1;
}

obs_sceneitem_t* CObsRecTask::FindItem(const std::string& name) {
    auto it = items.find(name);
    return it == items.end() ? nullptr : it->second;
}

void CObsRecTask::PlaceItem(IRecSrc* source) {
    obs_sceneitem_t* item = scene ? obs_scene_add(scene, SourceOf(source)) : nullptr;
    if (item) {
        obs_sceneitem_addref(item);
        obs_sceneitem_set_visible(item, true);
    }
    const std::string name = source->GetName();
    items[name] = item;
    sources[name] = source;
    source->SetTask(this);
}

IRecSrc* CObsRecTask::AddSource(IRecSrc* source) {
    if (!source || !source->GetObsSrc()) return nullptr;
    auto it = sources.find(source->GetName());
    if (it != sources.end()) return it->second;
    PlaceItem(source);
    return source;
}

IRecSrc* CObsRecTask::CreateSource(int type) {
    IRecSrc* source = factory.CreateSource(type);
    if (!source) return nullptr;
    if (!source->GetObsSrc()) {
        factory.FreeSource(&source);
        return nullptr;
    }
    PlaceItem(source);
    return source;
}

IRecSrc* CObsRecTask::RemoveSource(std::string name, bool free) {
    auto it = sources.find(name);
    if (it == sources.end()) return nullptr;
    IRecSrc* source = it->second;
    obs_sceneitem_t* item = FindItem(name);
    if (item) {
        obs_sceneitem_remove(item);
        obs_sceneitem_release(item);
    }
    items.erase(name);
    sources.erase(it);
    source->SetTask(nullptr);
    if (free) {
        factory.FreeSource(&source);
        return nullptr;
    }
    return source;
}

bool CObsRecTask::DeleteSource(std::string name) {
    RemoveSource(name, true);
    return true;
}

bool CObsRecTask::RemoveAll(bool free) {
    for (auto& [name, source] : sources) {
        obs_sceneitem_t* item = FindItem(name);
        if (item) {
            obs_sceneitem_remove(item);
            obs_sceneitem_release(item);
        }
        source->SetTask(nullptr);
        if (free) factory.FreeSource(&source);
    }
    items.clear();
    sources.clear();
    return true;
}

bool CObsRecTask::RemoveAllOfType(int type) {
    std::vector<std::string> names;
    for (auto& [name, source] : sources)
        if (source->GetType() == type) names.push_back(name);
    for (const auto& name : names) RemoveSource(name, true);
    return true;
}

IRecSrc* CObsRecTask::SetOrder(std::string name, int move) {
    IRecSrc* source = FindSource(name);
    if (!source) return nullptr;
    obs_sceneitem_t* item = FindItem(name);
    if (item && move >= OBS_ORDER_MOVE_UP && move <= OBS_ORDER_MOVE_BOTTOM)
        obs_sceneitem_set_order(item, static_cast<obs_order_movement>(move));
    return source;
}

IRecSrc* CObsRecTask::Select(std::string name, bool select) {
    obs_sceneitem_t* item = FindItem(name);
    if (!item) return nullptr;
    obs_sceneitem_select(item, select);
    return FindSource(name);
}

IRecSrc* CObsRecTask::GetSelected() {
    for (auto& [name, item] : items)
        if (item && obs_sceneitem_selected(item)) return FindSource(name);
    return nullptr;
}

IRecSrc* CObsRecTask::FindSource(std::string name) {
    auto it = sources.find(name);
    return it == sources.end() ? nullptr : it->second;
}

bool CObsRecTask::GetItemNames(std::vector<std::string>& names) {
    if (!scene) return false;
    obs_scene_enum_items(
        scene,
        [](obs_scene_t*, obs_sceneitem_t* item, void* param) {
            const char* n = obs_source_get_name(obs_sceneitem_get_source(item));
            static_cast<std::vector<std::string>*>(param)->push_back(n ? n : "");
            return true;
        },
        &names);
    return true;
}

std::vector<IRecSrc*> CObsRecTask::ListInZOrder() {
    std::vector<std::string> names;
    GetItemNames(names);
    std::vector<IRecSrc*> out;
    for (const auto& n : names) out.push_back(FindSource(n));
    return out;
}

std::vector<IRecSrc*> CObsRecTask::ListOfType(int type) {
    std::vector<IRecSrc*> out;
    for (auto& [name, source] : sources)
        if (source->GetType() == type) out.push_back(source);
    return out;
}

IRecTask* CObsRecTask::Clone() {
    auto* copy = new CObsRecTask();
    std::vector<obs_sceneitem_t*> order;
    if (scene) {
        obs_scene_enum_items(
            scene,
            [](obs_scene_t*, obs_sceneitem_t* item, void* param) {
                static_cast<std::vector<obs_sceneitem_t*>*>(param)->push_back(item);
                return true;
            },
            &order);
    }
    for (obs_sceneitem_t* item : order) {
        const char* n = obs_source_get_name(obs_sceneitem_get_source(item));
        IRecSrc* source = FindSource(n ? n : "");
        if (!source) continue;
        IRecSrc* dup = source->Clone();
        if (!dup) continue;
        if (!copy->AddSource(dup)) {
            delete dup;
            continue;
        }
        obs_sceneitem_t* target = copy->FindItem(dup->GetName());
        if (!target) continue;
        obs_transform_info info{};
        obs_sceneitem_get_info(item, &info);
        obs_sceneitem_set_info(target, &info);
        obs_sceneitem_crop crop{};
        obs_sceneitem_get_crop(item, &crop);
        obs_sceneitem_set_crop(target, &crop);
    }
    return copy;
}

std::pair<int32_t, int32_t> CObsRecTask::GetSize() {
    if (!scene) return {0, 0};
    obs_source_t* s = obs_scene_get_source(scene);
    return {static_cast<int32_t>(obs_source_get_width(s)), static_cast<int32_t>(obs_source_get_height(s))};
}

bool CObsRecTask::Detach() {
    ReleaseChannel();
    RemoveAll(true);
    return true;
}

std::string CObsRecTask::GetName() {
    const char* n = scene ? obs_source_get_name(obs_scene_get_source(scene)) : nullptr;
    return n ? n : "";
}

void CObsRecTask::SetOutputChannel(int channel) {
    outputChannel = channel;
    if (scene && channel >= 0) obs_set_output_source(static_cast<uint32_t>(channel), obs_scene_get_source(scene));
}

obs_scene_t* CObsRecTask::GetSceneRef() { return scene ? obs_scene_get_ref(scene) : nullptr; }

obs_source_t* CObsRecTask::GetSceneSourceRef() {
    return scene ? obs_source_get_ref(obs_scene_get_source(scene)) : nullptr;
}

// ---------------------------------------------------------------- geometry

CRecItemInfo CObsRecTask::GetItemInfo(std::string name) {
    CRecItemInfo out;
    obs_sceneitem_t* item = FindSource(name) ? FindItem(name) : nullptr;
    if (!item) return out;
    obs_transform_info info{};
    obs_sceneitem_get_info(item, &info);
    obs_sceneitem_crop crop{};
    obs_sceneitem_get_crop(item, &crop);
    out.posX = info.pos.x;
    out.posY = info.pos.y;
    out.rotation = info.rot;
    out.scaleX = info.scale.x;
    out.scaleY = info.scale.y;
    out.crop.left = crop.left;
    out.crop.top = crop.top;
    out.crop.right = crop.right;
    out.crop.bottom = crop.bottom;
    return out;
}

bool CObsRecTask::SetItemInfo(std::string name, CRecItemInfo in) {
    obs_sceneitem_t* item = FindSource(name) ? FindItem(name) : nullptr;
    if (!item) return false;
    obs_transform_info info{};
    obs_sceneitem_get_info(item, &info);
    info.pos.x = in.posX;
    info.pos.y = in.posY;
    info.rot = in.rotation;
    info.scale.x = in.scaleX;
    info.scale.y = in.scaleY;
    obs_sceneitem_set_info(item, &info);
    obs_sceneitem_crop crop{in.crop.left, in.crop.top, in.crop.right, in.crop.bottom};
    obs_sceneitem_set_crop(item, &crop);
    return true;
}

IRecSrc* CObsRecTask::SetPos(std::string name, int x, int y) {
    IRecSrc* source = FindSource(name);
    obs_sceneitem_t* item = source ? FindItem(name) : nullptr;
    if (!item) return nullptr;
    vec2 pos{};
    pos.x = static_cast<float>(x);
    pos.y = static_cast<float>(y);
    obs_sceneitem_set_pos(item, &pos);
    return source;
}

IRecSrc* CObsRecTask::MoveBy(std::string name, int dx, int dy) {
    IRecSrc* source = FindSource(name);
    obs_sceneitem_t* item = source ? FindItem(name) : nullptr;
    if (!item) return nullptr;
    vec2 pos{};
    obs_sceneitem_get_pos(item, &pos);
    pos.x += static_cast<float>(dx);
    pos.y += static_cast<float>(dy);
    obs_sceneitem_set_pos(item, &pos);
    return source;
}

IRecSrc* CObsRecTask::SetSize(std::string name, int width, int height) {
    IRecSrc* source = FindSource(name);
    obs_sceneitem_t* item = source ? FindItem(name) : nullptr;
    if (!item) return nullptr;
    CRecSize size = source->GetSize();
    // A source without a size yet has no scale that gives the wanted size.
    if (size.width == 0 || size.height == 0) return nullptr;
    vec2 scale{};
    scale.x = static_cast<float>(width) / static_cast<float>(size.width);
    scale.y = static_cast<float>(height) / static_cast<float>(size.height);
    obs_sceneitem_set_scale(item, &scale);
    return source;
}

IRecSrc* CObsRecTask::SetCrop(std::string name, int left, int top, int right, int bottom) {
    IRecSrc* source = FindSource(name);
    obs_sceneitem_t* item = source ? FindItem(name) : nullptr;
    if (!item) return nullptr;
    obs_sceneitem_crop crop{left, top, right, bottom};
    obs_sceneitem_set_crop(item, &crop);
    return source;
}

IRecSrc* CObsRecTask::SetRotation(std::string name, float degrees) {
    IRecSrc* source = FindSource(name);
    obs_sceneitem_t* item = source ? FindItem(name) : nullptr;
    if (!item) return nullptr;
    CRecRect r1 = GetBoundingRect(name);
    obs_sceneitem_set_rot(item, degrees);
    CRecRect r2 = GetBoundingRect(name);
    // Keep the top-left corner of the bounding rectangle in place.
    MoveBy(name, std::min(r1.left, r1.right) - std::min(r2.left, r2.right),
           std::min(r1.top, r1.bottom) - std::min(r2.top, r2.bottom));
    return source;
}

IRecSrc* CObsRecTask::SetPosOfType(int type, int x, int y) {
    IRecSrc* last = nullptr;
    for (IRecSrc* s : ListOfType(type)) last = SetPos(s->GetName(), x, y);
    return last;
}

IRecSrc* CObsRecTask::SetSizeOfType(int type, int width, int height) {
    IRecSrc* last = nullptr;
    for (IRecSrc* s : ListOfType(type)) last = SetSize(s->GetName(), width, height);
    return last;
}

IRecSrc* CObsRecTask::SetCropOfType(int type, int left, int top, int right, int bottom) {
    IRecSrc* last = nullptr;
    for (IRecSrc* s : ListOfType(type)) last = SetCrop(s->GetName(), left, top, right, bottom);
    return last;
}

IRecSrc* CObsRecTask::SetRotationOfType(int type, float degrees) {
    IRecSrc* last = nullptr;
    for (IRecSrc* s : ListOfType(type)) last = SetRotation(s->GetName(), degrees);
    return last;
}

CRecRect CObsRecTask::GetBoundingRect(std::string name) {
    IRecSrc* source = FindSource(name);
    if (!source || !FindItem(name)) return {};
    return ComputeBoundingRect(source->GetSize(), GetItemInfo(name));
}

CRecRect CObsRecTask::GetCrop(std::string name) {
    if (!FindSource(name) || !FindItem(name)) return {};
    return GetItemInfo(name).crop;
}

float CObsRecTask::GetRotation(std::string name) {
    obs_sceneitem_t* item = FindSource(name) ? FindItem(name) : nullptr;
    return item ? obs_sceneitem_get_rot(item) : -1.0f;
}
