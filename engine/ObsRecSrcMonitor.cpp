#include "engine/ObsRecSrcMonitor.h"

#include <cstdlib>

#include "engine/EngineHelpers.h"
#include "engine/IRecTask.h"
#include "platform/modules/ModuleKeys.h"

namespace keys = ombrilo::keys;

namespace {
const char* kMonitorId = keys::kMonitorCaptureId;
const char* kCompatibleId = keys::kMonitorCompatableCaptureId;
}  // namespace

CObsRecSrcMonitor::CObsRecSrcMonitor() : CObsRecSrcClickKeys(kMonitorId) {
    UpdateNativeSize();
    SetScaleSize(nativeWidth, nativeHeight);
}

CObsRecSrcMonitor* CObsRecSrcMonitor::Create() { return new CObsRecSrcMonitor(); }

bool CObsRecSrcMonitor::ParseEntrySize(const std::string& entry, int& width, int& height) {
    std::string compact;
    for (char c : entry)
        if (c != ' ') compact += c;
    size_t colon = compact.find(':');
    if (colon == std::string::npos) return false;
    std::string size = compact.substr(colon + 1);
    size_t at = size.find('@');
    if (at != std::string::npos) size.resize(at);
    size_t x = size.find('x');
    width = std::atoi(size.c_str());
    height = x == std::string::npos ? 0 : std::atoi(size.c_str() + x + 1);
    return true;
}

void CObsRecSrcMonitor::UpdateNativeSize() {
    auto list = GetMonitorList();
    int monitor = GetMonitor();
    for (const auto& [entry, number] : list) {
        if (number != monitor) continue;
        int w = 0, h = 0;
        if (ParseEntrySize(entry, w, h)) {
            nativeWidth = w;
            nativeHeight = h;
        }
    }
}

IRecSrc* CObsRecSrcMonitor::Clone() {
    // A copy is always the plain monitor capture, whatever this one runs on.
    auto* copy = CloneWithSettings<CObsRecSrcMonitor>();
    copy->nativeWidth = nativeWidth;
    copy->nativeHeight = nativeHeight;
    return copy;
}

void CObsRecSrcMonitor::SetCompatible(bool enable) {
    if (!holder) return;
    const std::string wanted = enable ? kCompatibleId : kMonitorId;
    if (!HasCompatibleMonitorCapture()) {
        holder->SetBool(keys::kCompatibility, enable);
        return;
    }
    if (holder->GetId() == wanted) return;
    IRecTask* owner = GetTask();
    if (owner) owner->RemoveSource(GetName(), false);

    auto* fresh = new QvObsSrc(wanted);
    obs_data_t* settings = holder->Get() ? GetObsSourceSettings(holder->Get()) : nullptr;
    if (settings && fresh->Get()) UpdateObsSource(fresh->Get(), settings);
    delete holder;
    holder = fresh;
    UpdateNativeSize();
    SetScaleSize(nativeWidth, nativeHeight);
    if (owner) owner->AddSource(this);
    if (settings) obs_data_release(settings);
}

void CObsRecSrcMonitor::SetMonitor(int monitor) {
    if (!holder) return;
    holder->SetInt(monitor, keys::kMonitor);
    UpdateNativeSize();
    SetScaleSize(nativeWidth, nativeHeight);
}

void CObsRecSrcMonitor::SetCaptureCursor(bool on) {
    if (holder) holder->SetBool(keys::kCaptureCursor, on);
}

void CObsRecSrcMonitor::SetScaleSize(int width, int height) {
    if (!holder) return;
    holder->SetInt(width, keys::kScaleWidth);
    holder->SetInt(height, keys::kScaleHeight);
}

CRecSize CObsRecSrcMonitor::GetScaleSize() {
    if (!holder) return {};
    return {holder->GetInt(keys::kScaleWidth), holder->GetInt(keys::kScaleHeight)};
}

int CObsRecSrcMonitor::GetMonitor() { return holder ? holder->GetInt(keys::kMonitor) : 0; }
bool CObsRecSrcMonitor::GetCaptureCursor() { return holder && holder->GetBool(keys::kCaptureCursor); }

std::map<std::string, int> CObsRecSrcMonitor::GetMonitorList() {
    // The list is the desktop's, the same for every source of the kind; read
    // from the kind, it waits for no settings merge of this source.
    return holder ? QvObsSrc::GetKindListInt(holder->GetId(), keys::kMonitor) : std::map<std::string, int>{};
}
