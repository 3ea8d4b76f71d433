#include "engine/ObsRecSrcDevices.h"

#include <climits>

namespace {

// Leading decimal digits of text from pos; 0 when there are none, clamped
// instead of overflowing.
int LeadingNumber(const std::string& text, size_t pos) {
    long long v = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        v = v * 10 + (text[pos] - '0');
        if (v > INT_MAX) return INT_MAX;
    }
    return static_cast<int>(v);
}

}  // namespace

// ------------------------------------------------------------------ window

IRecSrc* CObsRecSrcWindow::Clone() { return CloneWithSettings<CObsRecSrcWindow>(); }

void CObsRecSrcWindow::SetWindowHost(unsigned int handle) {
    // Widened without sign: handles with the top bit set stay positive.
    if (holder) holder->SetUInt("window_host", handle);
}
void CObsRecSrcWindow::SetWindowTitle(const char* text) {
    if (holder && text) holder->SetString("window_title", text);
}
void CObsRecSrcWindow::SetWindowClass(const char* text) {
    if (holder && text) holder->SetString("window_class", text);
}
void CObsRecSrcWindow::SetWindowExe(const char* text) {
    if (holder && text) holder->SetString("window_exe", text);
}
void CObsRecSrcWindow::SetCursor(bool on) {
    if (holder) holder->SetBool("cursor", on);
}

std::vector<std::string> CObsRecSrcWindow::GetWindowList() {
    std::vector<std::string> out;
    if (!holder) return out;
    for (const auto& [name, value] : holder->GetListString("window")) out.push_back(value);
    return out;
}

int CObsRecSrcWindow::GetWindowHost() { return holder ? holder->GetInt("window_host") : 0; }
std::string CObsRecSrcWindow::GetWindowTitle() { return holder ? holder->GetString("window_title") : std::string(); }
std::string CObsRecSrcWindow::GetWindowClass() { return holder ? holder->GetString("window_class") : std::string(); }
std::string CObsRecSrcWindow::GetWindowExe() { return holder ? holder->GetString("window_exe") : std::string(); }
bool CObsRecSrcWindow::GetCursor() { return holder && holder->GetBool("cursor"); }

// ------------------------------------------------------------------ camera

CRecSize ParseResolutionText(const std::string& text) {
    size_t x = text.find('x');
    if (text.empty() || x == std::string::npos) return {};
    return {LeadingNumber(text, 0), LeadingNumber(text, x + 1)};
}

CObsRecSrcDShow::~CObsRecSrcDShow() { SetActive(false); }

CObsRecSrcDShow* CObsRecSrcDShow::Create() {
    auto* cam = new CObsRecSrcDShow();
    cam->SelectDefaultDevice();
    return cam;
}

bool CObsRecSrcDShow::SelectDefaultDevice() {
    auto devices = GetDeviceList();
    if (devices.empty()) return false;
    SetDeviceId(devices.begin()->second);
    auto sizes = GetResolutionList();
    if (sizes.empty()) return false;
    // The entry whose name sorts last, as the camera dialogs expect.
    SetResolution(sizes.rbegin()->second);
    SetResType(1);
    SetActive(false);
    return true;
}

CRecSize CObsRecSrcDShow::GetSize() {
    return holder ? ParseResolutionText(holder->GetString("resolution")) : CRecSize{};
}

IRecSrc* CObsRecSrcDShow::Clone() {
    auto* copy = new CObsRecSrcDShow();
    copy->SetDeviceId(GetDeviceId());
    copy->SetResolution(GetResolution());
    copy->SetResType(GetResType());
    copy->SetActive(false);
    return copy;
}

void CObsRecSrcDShow::ReleaseObsSrc() { SetActive(false); }

void CObsRecSrcDShow::SetTransportImageData(int64_t sink) {
    if (!holder || !holder->Get()) return;
    obs_data_t* d = obs_data_create();
    obs_data_set_int(d, "transport_image_data", static_cast<long long>(sink));
    obs_source_update(holder->Get(), d);
    obs_data_release(d);
}

void CObsRecSrcDShow::PressButton(const char* name) {
    if (!holder || !holder->Get()) return;
    obs_properties_t* props = obs_source_properties(holder->Get());
    obs_property_t* button = obs_properties_get(props, name);
    if (button) obs_property_button_clicked(button, holder->Get());
    obs_properties_destroy(props);
}

void CObsRecSrcDShow::ShowConfigDialog() { PressButton("video_config"); }

void CObsRecSrcDShow::SetActive(bool on) {
    // The module toggles on each press, so press only on a change.
    if (holder && holder->Get() && holder->GetBool("active") != on) PressButton("activate");
}

void CObsRecSrcDShow::SetDeviceId(std::string id) {
    if (holder) holder->SetString("video_device_id", id);
}
void CObsRecSrcDShow::SetResolution(std::string size) {
    if (holder) holder->SetString("resolution", size);
}
void CObsRecSrcDShow::SetResType(int type) {
    if (holder) holder->SetInt(type, "res_type");
}
void CObsRecSrcDShow::SetFrameInterval(int interval) {
    if (holder) holder->SetInt(interval, "frame_interval");
}
void CObsRecSrcDShow::SetDeactivateWhenNotShowing(bool on) {
    if (holder) holder->SetBool("deactivate_when_not_showing", on);
}
std::string CObsRecSrcDShow::GetDeviceId() { return holder ? holder->GetString("video_device_id") : std::string(); }
std::string CObsRecSrcDShow::GetResolution() { return holder ? holder->GetString("resolution") : std::string(); }
int CObsRecSrcDShow::GetFrameInterval() { return holder ? holder->GetInt("frame_interval") : 0; }
int CObsRecSrcDShow::GetResType() { return holder ? holder->GetInt("res_type") : 0; }
bool CObsRecSrcDShow::IsActive() { return holder && holder->GetBool("active"); }
bool CObsRecSrcDShow::GetDeactivateWhenNotShowing() { return holder && holder->GetBool("deactivate_when_not_showing"); }
std::map<std::string, std::string> CObsRecSrcDShow::GetDeviceList() {
    return holder ? holder->GetListString("video_device_id") : std::map<std::string, std::string>{};
}
std::map<std::string, std::string> CObsRecSrcDShow::GetResolutionList() {
    return holder ? holder->GetListString("resolution") : std::map<std::string, std::string>{};
}
std::map<std::string, int> CObsRecSrcDShow::GetFrameIntervalList() {
    return holder ? holder->GetListInt("frame_interval") : std::map<std::string, int>{};
}
std::map<std::string, int> CObsRecSrcDShow::GetResTypeList() {
    return holder ? holder->GetListInt("res_type") : std::map<std::string, int>{};
}

// ----------------------------------------------------------- audio devices

void CObsRecSrcADev::SetDeviceId(std::string id) {
    if (holder) holder->SetString("device_id", id);
}
void CObsRecSrcADev::SetUseDeviceTiming(bool on) {
    if (holder) holder->SetBool("use_device_timing", on);
}
void CObsRecSrcADev::SetVolume(float volume) {
    if (holder) obs_source_set_volume(holder->Get(), volume);
}
void CObsRecSrcADev::SetMuted(bool muted) {
    if (holder) obs_source_set_muted(holder->Get(), muted);
}
void CObsRecSrcADev::SetEnabled(bool enabled) {
    if (holder) obs_source_set_enabled(holder->Get(), enabled);
}
std::string CObsRecSrcADev::GetDeviceId() { return holder ? holder->GetString("device_id") : std::string(); }
bool CObsRecSrcADev::GetUseDeviceTiming() { return holder && holder->GetBool("use_device_timing"); }
float CObsRecSrcADev::GetVolume() { return holder ? obs_source_get_volume(holder->Get()) : 0.0f; }
bool CObsRecSrcADev::IsMuted() { return holder && obs_source_muted(holder->Get()); }
bool CObsRecSrcADev::IsEnabled() { return holder && obs_source_enabled(holder->Get()); }
std::map<std::string, std::string> CObsRecSrcADev::GetDeviceList() {
    return holder ? holder->GetListString("device_id") : std::map<std::string, std::string>{};
}

void CObsRecSrcADev::CopyTo(CObsRecSrcADev* clone) {
    CopySettingsTo(clone->holder);
    clone->SetDeviceId(GetDeviceId());
    clone->SetUseDeviceTiming(GetUseDeviceTiming());
    clone->SetVolume(GetVolume());
    clone->SetMuted(IsMuted());
    clone->SetEnabled(IsEnabled());
}

IRecSrc* CObsRecSrcADevIn::Clone() {
    auto* copy = Create();
    CopyTo(copy);
    return copy;
}

IRecSrc* CObsRecSrcADevOut::Clone() {
    auto* copy = Create();
    CopyTo(copy);
    return copy;
}

// ------------------------------------------------------------- click sound

IRecSrc* CObsRecSrcClickSound::Clone() { return CloneWithSettings<CObsRecSrcClickSound>(); }
void CObsRecSrcClickSound::SetVolume(float volume) {
    if (holder) obs_source_set_volume(holder->Get(), volume);
}
float CObsRecSrcClickSound::GetVolume() { return holder ? obs_source_get_volume(holder->Get()) : 0.0f; }
