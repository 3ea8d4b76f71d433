#include "dialogs/SDlgCameraControls.h"

#include <algorithm>
#include <string>

#include "common/StrConv.h"
#include "platform/soui/SComboBox.h"
#include "platform/soui/SSlider.h"

using namespace SOUI;

namespace {

constexpr wchar_t kPrefix[] = L"ctl_";

SStringW Name(const wchar_t* prefix, uint32_t id) { return SStringW(prefix) + std::to_wstring(id).c_str(); }

// Text for XML: the driver's names are outside input.
std::wstring XmlText(const std::string& utf8) {
    std::wstring out;
    for (wchar_t c : StrU82W(utf8)) {
        switch (c) {
            case L'&': out += L"&amp;"; break;
            case L'<': out += L"&lt;"; break;
            case L'>': out += L"&gt;"; break;
            case L'"': out += L"&quot;"; break;
            default: out += c >= 0x20 ? c : L' ';
        }
    }
    return out;
}

}  // namespace

SDlgCameraControls::SDlgCameraControls(IRecSrcDShow* camera)
    : SDlgBase(L"LAYOUT:dlg_camera_controls"), m_camera(camera) {}

int SDlgCameraControls::Snap(const CameraControl& c, int value) {
    value = std::clamp(value, c.minimum, std::max(c.minimum, c.maximum));
    const int step = c.step > 0 ? c.step : 1;
    const long long steps = (static_cast<long long>(value) - c.minimum + step / 2) / step;
    return static_cast<int>(std::min<long long>(c.minimum + steps * step, c.maximum));
}

SWindow* SDlgCameraControls::FindControl(uint32_t id) { return FindChildByName(Name(kPrefix, id)); }

BOOL SDlgCameraControls::ProcessWindowMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result, DWORD id) {
    if (msg == WM_INITDIALOG) {
        SDlgBase::ProcessWindowMessage(h, msg, wp, lp, result, id);
        OnInitDialog();
        result = 1;
        return TRUE;
    }
    if (msg == WM_CLOSE) {
        Restore(false);
        EndDialog(IDCANCEL);
        return TRUE;
    }
    return SDlgBase::ProcessWindowMessage(h, msg, wp, lp, result, id);
}

void SDlgCameraControls::OnInitDialog() {
    m_controls = m_camera ? m_camera->GetControls() : std::vector<CameraControl>();
    m_opened = m_controls;
    BuildRows();
    Refresh();
    CenterWindow(0);
}

void SDlgCameraControls::BuildRows() {
    SWindow* rows = FindChildByName(L"wnd_controls");
    if (SWindow* none = FindChildByName(L"txt_no_controls")) none->SetVisible(m_controls.empty() ? TRUE : FALSE);
    if (SWindow* defaults = FindChildByName(L"btn_default")) defaults->EnableWindow(m_controls.empty() ? FALSE : TRUE);
    if (!rows) return;
    // One element per row, side by side at the top of the text.
    std::wstring xml;
    for (const CameraControl& c : m_controls) {
        const std::wstring id = std::to_wstring(c.id);
        xml += L"<window size=\"-2,36\" layout=\"hbox\" gravity=\"center\">";
        xml += L"<text size=\"190,-1\" colorText=\"#666666\" dotted=\"1\" text=\"" + XmlText(c.name) + L"\"/>";
        if (c.type == CameraControl::kBoolean) {
            xml += L"<check name=\"ctl_" + id + L"\" size=\"-1,-1\"/>";
        } else if (c.type == CameraControl::kMenu || c.type == CameraControl::kIntegerMenu) {
            xml += L"<combobox name=\"ctl_" + id + L"\" size=\"220,28\" dropDown=\"1\"/>";
        } else {
            xml += L"<sliderbar name=\"ctl_" + id + L"\" size=\"0,16\" weight=\"1\" min=\"" +
                   std::to_wstring(c.minimum) + L"\" max=\"" + std::to_wstring(std::max(c.minimum, c.maximum)) +
                   L"\"/>";
            xml += L"<text name=\"val_" + id + L"\" size=\"56,-1\" extend_left=\"10\" colorText=\"#333333\"/>";
        }
        xml += L"</window>";
    }
    m_filling = true;
    rows->CreateChildren(SStringW(xml.c_str()));
    for (const CameraControl& c : m_controls)
        if (auto* combo = dynamic_cast<SComboBox*>(FindControl(c.id)))
            for (const auto& [index, label] : c.menu)
                combo->InsertItem(combo->GetCount(), StrU82W(label).c_str(), -1, index);
    m_filling = false;
    UpdateLayout();
}

void SDlgCameraControls::Refresh() {
    if (m_camera) {
        std::vector<CameraControl> now = m_camera->GetControls();
        if (now.size() == m_controls.size()) m_controls = now;
    }
    m_filling = true;
    for (const CameraControl& c : m_controls) {
        SWindow* w = FindControl(c.id);
        if (!w) continue;
        w->EnableWindow(c.readOnly ? FALSE : TRUE);
        if (auto* slider = dynamic_cast<SSliderBar*>(w)) {
            slider->SetValue(c.value);
            if (SWindow* text = FindChildByName(Name(L"val_", c.id))) text->SetWindowText(std::to_wstring(c.value));
        } else if (auto* combo = dynamic_cast<SComboBox*>(w)) {
            for (int i = 0; i < combo->GetCount(); ++i)
                if (combo->GetItemData(i) == c.value) combo->SetCurSel(i);
        } else {
            w->SetCheck(c.value != 0 ? TRUE : FALSE);
        }
    }
    m_filling = false;
}

void SDlgCameraControls::Apply(uint32_t id, int value) {
    auto it = std::find_if(m_controls.begin(), m_controls.end(), [&](const CameraControl& c) { return c.id == id; });
    if (it == m_controls.end() || !m_camera) return;
    value = Snap(*it, value);
    if (value != it->value) m_camera->SetControl(id, value);
    // Others may follow (an automatic switch frees or takes its value).
    Refresh();
}

void SDlgCameraControls::Restore(bool defaults) {
    if (!m_camera) return;
    // Switches first, so that the values they govern are free to change.
    for (int pass = 0; pass < 2; ++pass)
        for (const CameraControl& c : defaults ? m_controls : m_opened) {
            if ((c.type == CameraControl::kInteger) != (pass == 1)) continue;
            const int want = defaults ? c.defaultValue : c.value;
            auto now = std::find_if(m_controls.begin(), m_controls.end(),
                                    [&](const CameraControl& n) { return n.id == c.id; });
            if (now != m_controls.end() && now->value != want) m_camera->SetControl(c.id, want);
            Refresh();
        }
}

BOOL SDlgCameraControls::OnEvent(EventArgs* e) {
    const SStringW& name = e->nameFrom;
    const int id = e->GetID();
    if (id == EVT_CMD) {
        if (name == L"btn_ok") {
            EndDialog(IDOK);
            return TRUE;
        }
        if (name == L"btn_no" || name == L"btn_close") {
            Restore(false);
            EndDialog(IDCANCEL);
            return TRUE;
        }
        if (name == L"btn_default") {
            Restore(true);
            return TRUE;
        }
    }
    if (m_filling || name.size() <= 4 || std::wstring(name.c_str()).rfind(kPrefix, 0) != 0) return SDlgBase::OnEvent(e);
    const uint32_t control = static_cast<uint32_t>(std::wcstoul(name.c_str() + 4, nullptr, 10));
    if (id == EVT_SLIDER_POS) {
        if (auto* slider = dynamic_cast<SSliderBar*>(e->sender)) Apply(control, slider->GetValue());
        return TRUE;
    }
    if (id == EVT_CB_SELCHANGE) {
        auto* combo = dynamic_cast<SComboBox*>(e->sender);
        if (combo && combo->GetCurSel() >= 0) Apply(control, static_cast<int>(combo->GetItemData(combo->GetCurSel())));
        return TRUE;
    }
    if (id == EVT_CMD) {
        Apply(control, e->sender->IsChecked() ? 1 : 0);
        return TRUE;
    }
    return SDlgBase::OnEvent(e);
}
