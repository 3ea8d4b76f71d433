#include "scheduler/AdpaterTimerTask.h"

#include <cstdio>

#include "platform/soui/soui.h"
#include "scheduler/MgrRecTimer.h"
#include "uikit/SDlgTipChina.h"

namespace ombrilo::scheduler {

namespace {
CAdpaterTimerTask::RefuseTipFn& RefuseTip() {
    static CAdpaterTimerTask::RefuseTipFn fn;
    return fn;
}

void SetRowText(SOUI::SWindow* row, const wchar_t* name, const std::wstring& text) {
    if (SOUI::SWindow* w = row->FindChildByName(name)) {
        w->SetWindowText(text);
        w->SetToolTipText(text);
    }
}
}  // namespace

void CAdpaterTimerTask::SetRefuseTip(RefuseTipFn fn) { RefuseTip() = std::move(fn); }

int CAdpaterTimerTask::getCount() { return m_mgr ? m_mgr->GetTaskCount() : 0; }

SOUI::SStringW CAdpaterTimerTask::GetColumnName(int iCol) const { return L"col" + std::to_wstring(iCol + 1); }

std::wstring CAdpaterTimerTask::FormatWindow(const CTimerDate& date) {
    const SYSTEMTIME& s = date.m_start;
    SYSTEMTIME e = date.GetEndTime();
    wchar_t buf[128];
    if (date.m_repeatKind == CTimerDate::kDaily)
        std::swprintf(buf, 128, L"%ls %02d:%02d:%02d-%02d:%02d:%02d", L"Everyday", s.wHour, s.wMinute, s.wSecond,
                      e.wHour, e.wMinute, e.wSecond);
    else
        std::swprintf(buf, 128, L"%02d-%02d-%02d %02d:%02d:%02d-%02d:%02d:%02d", s.wYear, s.wMonth, s.wDay, s.wHour,
                      s.wMinute, s.wSecond, e.wHour, e.wMinute, e.wSecond);
    return buf;
}

void CAdpaterTimerTask::getView(int position, SOUI::SWindow* pItem, pugi::xml_node xmlTemplate) {
    using namespace SOUI;
    if (pItem->GetChildren().empty()) pItem->InitFromXml(xmlTemplate);
    if (!m_mgr) return;
    // An empty record when the map shrank since the count was taken.
    CDataTimerRec rec = m_mgr->GetTaskAt(position);
    pItem->SetAttribute(L"class", (position + 1) % 2 ? L"cls_lsv_item2" : L"cls_lsv_item");
    SetRowText(pItem, L"txt_name", rec.m_name);
    SetRowText(pItem, L"txt_state", rec.m_status);
    SetRowText(pItem, L"txt_mode", rec.m_modeName);
    SetRowText(pItem, L"txt_starttime", rec.m_date.IsSet() ? FormatWindow(rec.m_date) : std::wstring());
    if (SWindow* btn = pItem->FindChildByName(L"btn_remove")) {
        btn->SetUserData(uintptr_t(position));
        btn->GetEventSet()->subscribeEvent(EVT_CMD, Subscriber(&CAdpaterTimerTask::OnBtnRemove, this));
    }
}

bool CAdpaterTimerTask::OnBtnRemove(SOUI::EventArgs* e) {
    using namespace SOUI;
    auto* btn = static_cast<SWindow*>(e->Sender());
    if (!m_mgr || !btn) return false;
    int position = int(btn->GetUserData());
    CDataTimerRec rec = m_mgr->GetTaskAt(position);
    if (!rec.m_date.IsSet()) return false;
    CDataTimerRec running = m_mgr->GetRunningTask();
    int rel = running.m_date.IsSet() ? rec.m_date.Compare(running.m_date) : 2;
    if (rel == 2 || rel == -2) {
        m_mgr->RemoveTask(rec.m_date);
        notifyDataSetChanged();
        return false;
    }
    // Ending a recording needs the UI thread: the running task stays.
    SWindow* list = btn;
    while (list->GetParent()) list = list->GetParent();
    if (RefuseTip()) {
        RefuseTip()(list);
        return false;
    }
    SDlgTipChina tip(L"提示", L"当前任务正在执行，移除任务失败！", L"", L"", L"确定", L"");
    SHostWnd* host = btn->GetContainer();
    tip.DoModal(host ? HWND(*host) : 0);
    return false;
}

}  // namespace ombrilo::scheduler
