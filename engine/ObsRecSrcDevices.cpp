#include "engine/ObsRecSrcDevices.h"

#include <climits>
#include <cstdlib>
#include <map>

#include "common/DataFolder.h"
#include "common/FileIni.h"
#include "common/StrConv.h"
#include "platform/modules/ModuleKeys.h"

namespace keys = ombrilo::keys;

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

IRecSrcDShow::ConfigDialogRunner& ConfigRunner() {
    static IRecSrcDShow::ConfigDialogRunner runner;
    return runner;
}

// A device's kept controls: "id=value;id=value" under the device's section.
std::map<uint32_t, int> LoadKeptControls(const std::string& device) {
    std::map<uint32_t, int> out;
    std::wstring text;
    if (device.empty()) return out;
    ProfileReadString(CObsRecSrcDShow::GetControlStorePath(), StrU82W(device), L"controls", text);
    std::string all = StrW2U8(text);
    for (size_t at = 0; at < all.size();) {
        size_t end = all.find(';', at);
        std::string pair = all.substr(at, end == std::string::npos ? std::string::npos : end - at);
        size_t eq = pair.find('=');
        if (eq != std::string::npos) {
            char* stop = nullptr;
            unsigned long id = std::strtoul(pair.c_str(), &stop, 10);
            if (stop == pair.c_str() + eq && id > 0 && id <= UINT32_MAX)
                out[static_cast<uint32_t>(id)] = static_cast<int>(std::strtol(pair.c_str() + eq + 1, nullptr, 10));
        }
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return out;
}

void KeepControls(const std::string& device, const std::map<uint32_t, int>& values) {
    std::wstring text;
    for (const auto& [id, value] : values) {
        if (!text.empty()) text += L";";
        text += std::to_wstring(id) + L"=" + std::to_wstring(value);
    }
    ProfileWriteString(CObsRecSrcDShow::GetControlStorePath(), StrU82W(device), L"controls", text);
}

}  // namespace

void IRecSrcDShow::SetConfigDialogRunner(ConfigDialogRunner runner) { ConfigRunner() = std::move(runner); }
const IRecSrcDShow::ConfigDialogRunner& IRecSrcDShow::GetConfigDialogRunner() { return ConfigRunner(); }

// ------------------------------------------------------------------ window

IRecSrc* CObsRecSrcWindow::Clone() { return CloneWithSettings<CObsRecSrcWindow>(); }

void CObsRecSrcWindow::SetWindowHost(unsigned int handle) {
    // Widened without sign: handles with the top bit set stay positive.
    if (holder) holder->SetUInt(keys::kWindowHost, handle);
}
void CObsRecSrcWindow::SetWindowTitle(const char* text) {
    if (holder && text) holder->SetString(keys::kWindowTitle, text);
}
void CObsRecSrcWindow::SetWindowClass(const char* text) {
    if (holder && text) holder->SetString(keys::kWindowClass, text);
}
void CObsRecSrcWindow::SetWindowExe(const char* text) {
    if (holder && text) holder->SetString(keys::kWindowExe, text);
}
void CObsRecSrcWindow::SetCursor(bool on) {
    if (holder) holder->SetBool(keys::kCursor, on);
}

std::vector<std::string> CObsRecSrcWindow::GetWindowList() {
    std::vector<std::string> out;
    if (!holder) return out;
    // The desktop's windows, whatever this source captures: read from the kind.
    for (const auto& [name, value] : QvObsSrc::GetKindListString(holder->GetId(), keys::kWindow)) out.push_back(value);
    return out;
}

int CObsRecSrcWindow::GetWindowHost() { return holder ? holder->GetInt(keys::kWindowHost) : 0; }
std::string CObsRecSrcWindow::GetWindowTitle() {
    return holder ? holder->GetString(keys::kWindowTitle) : std::string();
}
std::string CObsRecSrcWindow::GetWindowClass() {
    return holder ? holder->GetString(keys::kWindowClass) : std::string();
}
std::string CObsRecSrcWindow::GetWindowExe() { return holder ? holder->GetString(keys::kWindowExe) : std::string(); }
bool CObsRecSrcWindow::GetCursor() { return holder && holder->GetBool(keys::kCursor); }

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
    return holder ? ParseResolutionText(holder->GetString(keys::kResolution)) : CRecSize{};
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
    obs_data_set_int(d, keys::kTransportImageData, static_cast<long long>(sink));
    UpdateObsSource(holder->Get(), d);
    obs_data_release(d);
}

void CObsRecSrcDShow::PressButton(const char* name) {
    if (!holder || !holder->Get()) return;
    obs_properties_t* props = GetObsSourceProperties(holder->Get());
    obs_property_t* button = obs_properties_get(props, name);
    if (button) obs_property_button_clicked(button, holder->Get());
    obs_properties_destroy(props);
}

void CObsRecSrcDShow::ShowConfigDialog() {
    PressButton(keys::kVideoConfig);
    // The module shows nothing itself: the program's dialog of the controls.
    if (ConfigRunner()) ConfigRunner()(this);
}

std::wstring CObsRecSrcDShow::GetControlStorePath() { return GetConfigFolder() + L"config-camera.ini"; }

std::vector<CameraControl> CObsRecSrcDShow::GetControls() {
    std::vector<CameraControl> out;
    if (!holder || !holder->Get()) return out;
    calldata_t cd = {};
    proc_handler_call(obs_source_get_proc_handler(holder->Get()), keys::kProcGetCameraControls, &cd);
    const char* json = calldata_string(&cd, "json");
    obs_data_t* root = json ? obs_data_create_from_json(json) : nullptr;
    calldata_free(&cd);
    if (!root) return out;
    obs_data_array_t* list = obs_data_get_array(root, "controls");
    for (size_t i = 0; list && i < obs_data_array_count(list); ++i) {
        obs_data_t* o = obs_data_array_item(list, i);
        CameraControl c;
        c.id = static_cast<uint32_t>(obs_data_get_int(o, "id"));
        c.name = obs_data_get_string(o, "name");
        c.type = static_cast<int>(obs_data_get_int(o, "type"));
        c.minimum = static_cast<int>(obs_data_get_int(o, "min"));
        c.maximum = static_cast<int>(obs_data_get_int(o, "max"));
        c.step = static_cast<int>(obs_data_get_int(o, "step"));
        c.defaultValue = static_cast<int>(obs_data_get_int(o, "default"));
        c.value = static_cast<int>(obs_data_get_int(o, "value"));
        c.readOnly = obs_data_get_bool(o, "read_only");
        obs_data_array_t* menu = obs_data_get_array(o, "menu");
        for (size_t m = 0; menu && m < obs_data_array_count(menu); ++m) {
            obs_data_t* item = obs_data_array_item(menu, m);
            c.menu.push_back({static_cast<int>(obs_data_get_int(item, "index")), obs_data_get_string(item, "label")});
            obs_data_release(item);
        }
        obs_data_array_release(menu);
        out.push_back(std::move(c));
        obs_data_release(o);
    }
    obs_data_array_release(list);
    obs_data_release(root);
    return out;
}

bool CObsRecSrcDShow::SetControl(uint32_t id, int value) {
    if (!holder || !holder->Get()) return false;
    calldata_t cd = {};
    calldata_set_int(&cd, "id", id);
    calldata_set_int(&cd, "value", value);
    proc_handler_call(obs_source_get_proc_handler(holder->Get()), keys::kProcSetCameraControl, &cd);
    const bool ok = calldata_bool(&cd, "ok");
    calldata_free(&cd);
    if (ok) {
        const std::string device = GetDeviceId();
        std::map<uint32_t, int> kept = LoadKeptControls(device);
        kept[id] = value;
        KeepControls(device, kept);
    }
    return ok;
}

void CObsRecSrcDShow::SetActive(bool on) {
    // The module toggles on each press, so press only on a change.
    if (holder && holder->Get() && holder->GetBool(keys::kActive) != on) PressButton(keys::kActivate);
}

void CObsRecSrcDShow::SetDeviceId(std::string id) {
    if (!holder) return;
    // The device's kept controls go with it; the module sets them at open.
    obs_data_t* d = obs_data_create();
    obs_data_t* kept = obs_data_create();
    for (const auto& [control, value] : LoadKeptControls(id))
        obs_data_set_int(kept, std::to_string(control).c_str(), value);
    obs_data_set_obj(d, keys::kCameraControls, kept);
    obs_data_release(kept);
    obs_data_set_string(d, keys::kVideoDeviceId, id.c_str());
    if (holder->Get()) UpdateObsSource(holder->Get(), d);
    obs_data_release(d);
}
void CObsRecSrcDShow::SetResolution(std::string size) {
    if (holder) holder->SetString(keys::kResolution, size);
}
void CObsRecSrcDShow::SetResType(int type) {
    if (holder) holder->SetInt(type, keys::kResType);
}
void CObsRecSrcDShow::SetFrameInterval(int interval) {
    if (holder) holder->SetInt(interval, keys::kFrameInterval);
}
void CObsRecSrcDShow::SetDeactivateWhenNotShowing(bool on) {
    if (holder) holder->SetBool(keys::kDeactivateWhenNotShowing, on);
}
std::string CObsRecSrcDShow::GetDeviceId() { return holder ? holder->GetString(keys::kVideoDeviceId) : std::string(); }
std::string CObsRecSrcDShow::GetResolution() { return holder ? holder->GetString(keys::kResolution) : std::string(); }
int CObsRecSrcDShow::GetFrameInterval() { return holder ? holder->GetInt(keys::kFrameInterval) : 0; }
int CObsRecSrcDShow::GetResType() { return holder ? holder->GetInt(keys::kResType) : 0; }
bool CObsRecSrcDShow::IsActive() { return holder && holder->GetBool(keys::kActive); }
bool CObsRecSrcDShow::GetDeactivateWhenNotShowing() {
    return holder && holder->GetBool(keys::kDeactivateWhenNotShowing);
}
std::map<std::string, std::string> CObsRecSrcDShow::GetDeviceList() {
    return holder ? holder->GetListString(keys::kVideoDeviceId) : std::map<std::string, std::string>{};
}
std::map<std::string, std::string> CObsRecSrcDShow::GetResolutionList() {
    return holder ? holder->GetListString(keys::kResolution) : std::map<std::string, std::string>{};
}
std::map<std::string, int> CObsRecSrcDShow::GetFrameIntervalList() {
    return holder ? holder->GetListInt(keys::kFrameInterval) : std::map<std::string, int>{};
}
std::map<std::string, int> CObsRecSrcDShow::GetResTypeList() {
    return holder ? holder->GetListInt(keys::kResType) : std::map<std::string, int>{};
}

// ----------------------------------------------------------- audio devices

void CObsRecSrcADev::SetDeviceId(std::string id) {
    if (holder) holder->SetString(keys::kDeviceId, id);
}
void CObsRecSrcADev::SetUseDeviceTiming(bool on) {
    if (holder) holder->SetBool(keys::kUseDeviceTiming, on);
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
std::string CObsRecSrcADev::GetDeviceId() { return holder ? holder->GetString(keys::kDeviceId) : std::string(); }
bool CObsRecSrcADev::GetUseDeviceTiming() { return holder && holder->GetBool(keys::kUseDeviceTiming); }
float CObsRecSrcADev::GetVolume() { return holder ? obs_source_get_volume(holder->Get()) : 0.0f; }
bool CObsRecSrcADev::IsMuted() { return holder && obs_source_muted(holder->Get()); }
bool CObsRecSrcADev::IsEnabled() { return holder && obs_source_enabled(holder->Get()); }
std::map<std::string, std::string> CObsRecSrcADev::GetDeviceList() {
    return holder ? holder->GetListString(keys::kDeviceId) : std::map<std::string, std::string>{};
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
