#include "dialogs/SDlgOptionWtmrk.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "common/StrConv.h"
#include "core/TextTr.h"
#include "dialogs/SDlgEditWtmrks.h"
#include "engine/IRecSrc.h"
#include "engine/IRecTask.h"
#include "modes/ObsPlayer.h"
#include "platform/soui/SControls.h"
#include "platform/soui/STabCtrl.h"
#include "uikit/ModalWndStack.h"
#include "uikit/SDlgToast.h"
#include "uikit/SMCListViewEx.h"

using namespace SOUI;

SDlgOptionWtmrk::SDlgOptionWtmrk(std::shared_ptr<CAdapterListWtmrk> list)
    : SDlgBase(L"LAYOUT:dlg_option_wtmk"), m_adapter(std::move(list)) {}

SDlgOptionWtmrk::~SDlgOptionWtmrk() {
    if (m_adapter) m_adapter->SetListener(nullptr);
    m_flow.reset();
    if (m_hWnd) DestroyWindow();
}

BOOL SDlgOptionWtmrk::OnInitDialog(HWND, LPARAM) {
    SetMsgHandled(FALSE);
    m_previewHost = FindChildByName2<SRealWnd>(L"moniset_op");
    // The real-window handler decides what lives in the element; only a scene
    // player is used.
    m_player = m_previewHost ? dynamic_cast<CObsPlayer*>(HostFromHandle(m_previewHost->GetRealHwnd())) : nullptr;
    m_list = FindChildByName2<SMCListViewEx>(L"list_wtmrk");
    m_tab = FindChildByName(L"tab_main");
    if (m_adapter) {
        m_adapter->SetListener(this);
        if (m_list) m_list->SetAdapter(m_adapter.get());
        if (m_player) {
            m_player->SetScene(m_adapter->GetScene());
            m_player->SetBackgroundColor(0xFF333333);
            m_player->SetEditable(true);
            if (m_adapter->GetBkgndSrc()) m_player->SetItemEditable(m_adapter->GetBkgndSrc()->GetName(), false);
        }
    }
    if (m_previewHost) {
        m_flow = std::make_unique<SFlowMaxsize>(0);
        m_flow->CreateOver(m_hWnd);
        m_flow->SetTipText(ombrilo::core::TrText(L"双击画面可进入全屏模式"));
        m_flow->ShowWindow(SW_SHOWNOACTIVATE);
        PlaceFlow();
    }
    if (m_list && m_adapter)
        m_list->GetEventSet()->subscribeEvent(EVT_LV_SELCHANGED,
                                              Subscriber(&CAdapterListWtmrk::OnListSelChanged, m_adapter.get()));
    Refresh();
    m_inited = true;
    return TRUE;
}

void SDlgOptionWtmrk::PlaceFlow() {
    if (!m_flow || !m_previewHost) return;
    QPoint topLeft = m_previewHost->mapToGlobal(QPoint(0, 0));
    m_flow->PlaceOver(
        CRect(topLeft.x(), topLeft.y(), topLeft.x() + m_previewHost->width(), topLeft.y() + m_previewHost->height()));
}

void SDlgOptionWtmrk::Refresh() {
    bool any = m_adapter && m_adapter->getCount() > 0;
    if (auto* tab = dynamic_cast<STabCtrl*>(m_tab)) tab->SetCurSel(any ? 1 : 0);
    if (m_adapter) m_adapter->notifyDataSetChanged();
}

bool SDlgOptionWtmrk::AddFromEditor(int kind, const std::wstring& content, const std::wstring& fontDesc,
                                    uint32_t color) {
    IRecTask* scene = m_adapter ? m_adapter->GetScene() : nullptr;
    if (!scene || content.empty()) return false;
    IRecSrc* source = nullptr;
    if (kind == CAdapterListWtmrk::kKindImage) {
        auto* img = dynamic_cast<IRecSrcImg*>(scene->CreateSource(kRecSrcImg));
        if (!img) return false;
        img->SetFile(Unicode2Utf8Str(content));
        source = img;
    } else if (kind == CAdapterListWtmrk::kKindText || kind == CAdapterListWtmrk::kKindTime) {
        auto* text = dynamic_cast<IRecText*>(scene->CreateSource(kRecSrcText));
        if (!text) return false;
        text->SetFont(Unicode2Utf8Str(fontDesc).c_str());
        text->SetColor(static_cast<int>(color));
        text->SetWrap(true);
        if (kind == CAdapterListWtmrk::kKindTime)
            text->SetTimeFormat(Unicode2Utf8Str(content).c_str(), true);
        else
            text->SetText(Unicode2Utf8Str(content).c_str());
        source = text;
    } else {
        return false;
    }
    PlaceNew(scene, source);
    m_adapter->AddWatermark(scene, source);
    int count = m_adapter->getCount();
    if (m_list && count > 0) m_list->SetSel(count - 1, TRUE);
    Refresh();
    return true;
}

void SDlgOptionWtmrk::PlaceNew(IRecTask* scene, IRecSrc* source) {
    // Every new source starts at the canvas's top-left corner, where one
    // would hide the last: each goes a step further down and right, to the
    // first place where no other watermark starts.
    int width = 0, height = 0;
    m_adapter->GetCanvasSize(width, height);
    const int step = std::max(16, height / 12);
    std::vector<CRecRect> others;
    IRecSrc* background = m_adapter->GetBkgndSrc();
    for (IRecSrc* other : scene->ListInZOrder())
        if (other != source && other != background) others.push_back(scene->GetBoundingRect(other->GetName()));
    for (int k = 0; k < kMaxWatermarks; ++k) {
        const int at = k * step;
        const bool taken = std::any_of(others.begin(), others.end(), [&](const CRecRect& r) {
            return std::abs(std::min(r.left, r.right) - at) < step / 2 &&
                   std::abs(std::min(r.top, r.bottom) - at) < step / 2;
        });
        if (taken) continue;
        scene->SetPos(source->GetName(), at, at);
        return;
    }
}

void SDlgOptionWtmrk::OnAdd() {
    if (!m_adapter) return;
    if (m_adapter->getCount() >= kMaxWatermarks) {
        SDlgToast::Instance()->Show(ombrilo::core::TrText(L"最多可添加10个水印！"), L"");
        return;
    }
    SDlgEditWtmrks editor;
    if (editor.DoModal(CModalWndStack::Instance()->GetTopOwner()) != 1) return;
    AddFromEditor(editor.m_kind, editor.m_content, editor.m_fontDesc, editor.m_color);
}

void SDlgOptionWtmrk::CloseWith(int result) {
    if (m_list) m_list->SetAdapter(nullptr);
    if (m_player) m_player->SetScene(nullptr);
    if (m_adapter) {
        m_adapter->RebuildFromScene();
        // Written now: a later crash or kill keeps this session's edits.
        m_adapter->Save();
    }
    EndDialog(result);
}

int SDlgOptionWtmrk::CloseDialog() {
    CloseWith(100);
    return 100;
}

void SDlgOptionWtmrk::ToggleFullScreen() {
    if (m_fullScreen) {
        ModifyExStyle(WS_EX_TOPMOST, 0);
        MoveWindow(m_normalRect.left, m_normalRect.top, m_normalRect.Width(), m_normalRect.Height(), TRUE);
        if (m_previewHost) m_previewHost->SetAttribute(SStringW(L"class"), SStringW(L"cls_wnd_normal"));
        if (m_flow) m_flow->SetTipText(ombrilo::core::TrText(L"双击画面可进入全屏模式"));
        m_fullScreen = false;
    } else {
        m_normalRect = GetWindowRect();
        CRect rc = m_normalRect;
        QScreen* screen = QGuiApplication::screenAt(QPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2));
        if (!screen) screen = QGuiApplication::primaryScreen();
        QRect mon = screen ? screen->geometry() : QRect(0, 0, rc.Width(), rc.Height());
        SetWindowPos(HWND_TOPMOST, mon.x(), mon.y(), mon.width(), mon.height(), 0);
        if (m_previewHost) m_previewHost->SetAttribute(SStringW(L"class"), SStringW(L"cls_wnd_max"));
        if (m_flow) m_flow->SetTipText(ombrilo::core::TrText(L"双击画面退出全屏模式"));
        m_fullScreen = true;
    }
    UpdateLayout();
    PlaceFlow();
}

LRESULT SDlgOptionWtmrk::OnSize(UINT, WPARAM, LPARAM) {
    SetMsgHandled(FALSE);
    if (m_inited) PlaceFlow();
    return 0;
}

LRESULT SDlgOptionWtmrk::OnMove(UINT, WPARAM, LPARAM) {
    SetMsgHandled(FALSE);
    if (m_inited) PlaceFlow();
    return 0;
}

void SDlgOptionWtmrk::OnPreviewSelChanged(EventArgs* e) {
    auto* sel = static_cast<SEvtObsSelectChanged*>(e);
    if (!m_list || !m_adapter) return;
    m_list->GetEventSet()->setMutedState(true);
    if (sel->names.empty()) {
        m_list->SetSel(-1, FALSE);
    } else {
        int index = m_adapter->IndexOf(sel->names.front());
        if (index >= 0) {
            m_list->SetSel(index, FALSE);
            m_list->EnsureVisible(index, TRUE);
        }
    }
    m_list->GetEventSet()->setMutedState(false);
}

BOOL SDlgOptionWtmrk::OnEvent(EventArgs* e) {
    const SStringW& name = e->nameFrom;
    if (e->GetID() == EVT_CMD) {
        if (name == L"btn_close") return CloseWith(102), TRUE;
        if (name == L"btn_save" || name == L"btn_ok") return CloseWith(101), TRUE;
        if (name == L"btn_add_wtmrk" || name == L"btn_list_add") return OnAdd(), TRUE;
    }
    if (name == L"moniset_op" && e->GetID() == EVT_OBS_SELECT_CHANGED) return OnPreviewSelChanged(e), TRUE;
    if (name == L"moniset_op" && e->GetID() == EVT_OBS_LBUTTON_DBCLK) return ToggleFullScreen(), TRUE;
    return SDlgBase::OnEvent(e);
}
