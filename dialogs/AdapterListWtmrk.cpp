#include "dialogs/AdapterListWtmrk.h"

#include "common/DataFolder.h"
#include "common/Log.h"
#include "common/PathUtil.h"
#include "common/StoredFile.h"
#include "common/StrConv.h"
#include "core/TextTr.h"
#include "dialogs/SDlgEditWtmrks.h"
#include "dialogs/SDlgOptionWtmrk.h"
#include "dialogs/WtmrkTimeFormats.h"
#include "engine/CaptureEngine.h"
#include "engine/IRecSrc.h"
#include "engine/IRecTask.h"
#include "modes/MemoFactory.h"
#include "modes/MemoImg.h"
#include "platform/soui/SApp.h"
#include "modes/MemoTask.h"
#include "modes/MemoText.h"
#include "modes/XmlValue.h"
#include "modes/VideoCanvas.h"
#include "platform/soui/SEvents.h"
#include "platform/soui/SItemPanel.h"
#include "platform/soui/SMenu.h"
#include "uikit/ModalWndStack.h"
#include "platform/soui/SWindow.h"

#include <pugixml.hpp>

#include <sstream>

namespace {
std::shared_ptr<IMemoRec> Share(IMemoRec* record) {
    return std::shared_ptr<IMemoRec>(record, [](IMemoRec* r) { CMemoFactory::Instance()->Release(&r); });
}
}  // namespace

std::shared_ptr<CAdapterListWtmrk> CAdapterListWtmrk::Create() { return Create(GetWatermarkListPath()); }

std::shared_ptr<CAdapterListWtmrk> CAdapterListWtmrk::Create(const std::wstring& path) {
    return std::shared_ptr<CAdapterListWtmrk>(new CAdapterListWtmrk(path),
                                              [](CAdapterListWtmrk* list) { list->Release(); });
}

CAdapterListWtmrk::CAdapterListWtmrk(const std::wstring& path) : m_path(path) {
    auto [width, height] = GetFirstMonitorSize();
    m_canvasWidth = width;
    m_canvasHeight = height;
    m_scene = CCaptureEngine::Instance()->CreateTask();
    Load();
    AddBackground();
}

CAdapterListWtmrk::~CAdapterListWtmrk() {
    if (m_scene && m_background) m_scene->RemoveSource(m_background->GetName(), false);
    Save();
    CCaptureEngine::Instance()->FreeTask(&m_scene);
    CCaptureEngine::Instance()->FreeSource(&m_background);
}

void CAdapterListWtmrk::GetCanvasSize(int& width, int& height) {
    width = m_canvasWidth;
    height = m_canvasHeight;
}

void CAdapterListWtmrk::GetCanvasSize(int size[2]) { GetCanvasSize(size[0], size[1]); }

void CAdapterListWtmrk::Load() {
    if (!m_scene) return;
    std::string path = Unicode2Utf8Str(m_path);
    pugi::xml_document doc;
    if (!ombrilo::modes::LoadStoredXml(path, ombrilo::kMaxRecordFileBytes, "content", doc, nullptr, &m_damagedCopy)) {
        // A file that is there but unusable was kept aside (and reported),
        // so the next save does not destroy what it held.
        return;
    }
    pugi::xml_node node = doc.child("content").child("task");
    IMemoRec* whole = CMemoFactory::Instance()->Create(kMemoTask, nullptr, nullptr);
    auto* task = dynamic_cast<CMemoTask*>(whole);
    if (task && node) {
        task->Load(node);
        // The save at exit writes the list without them: keep the file first.
        if (task->GetDroppedCount() > 0)
            m_damagedCopy = ombrilo::KeepStoredFileCopy(path, ombrilo::StoredFileReason::BadRecords);
        if (!task->GetRecords().empty()) {
            m_scene->RemoveAll(true);
            task->Apply(m_scene, nullptr);
            std::vector<IRecSrc*> sources = m_scene->ListInZOrder();
            size_t n = 0;
            for (auto& record : task->GetRecords()) {
                if (record->GetType() == kMemoMonitor) continue;
                if (n >= sources.size()) break;
                IRecSrc* source = sources[n++];
                if (source) m_items.Add(source->GetName(), record);
            }
        }
    }
    CMemoFactory::Instance()->Release(&whole);
}

void CAdapterListWtmrk::AddBackground() {
    if (!m_scene) return;
    if (!m_background) {
        m_background = CCaptureEngine::Instance()->CreateSource(kRecSrcColor);
        auto* color = dynamic_cast<IRecSrcColor*>(m_background);
        if (!color) return;
        color->SetWidth(m_canvasWidth);
        color->SetHeight(m_canvasHeight);
        color->SetColor(static_cast<int>(kBackgroundColor));
    }
    m_scene->AddSource(m_background);
    m_scene->SetOrder(m_background->GetName(), 3);
}

bool CAdapterListWtmrk::Save() {
    pugi::xml_document doc;
    pugi::xml_node content = doc.append_child("content");
    IMemoRec* whole = CMemoFactory::Instance()->Create(kMemoTask, m_scene, nullptr);
    if (whole) whole->Save(content);
    CMemoFactory::Instance()->Release(&whole);
    std::ostringstream out;
    doc.save(out, "\t", pugi::format_indent, pugi::encoding_utf8);
    std::string path = Unicode2Utf8Str(m_path);
    MakeDirTree(GetPathDir(m_path));
    // A failure is logged and told to the user by the saver, once.
    if (!ombrilo::SaveStoredFile(path, out.str())) return false;
    return true;
}

void CAdapterListWtmrk::AddWatermark(IRecTask* scene, IRecSrc* src) {
    if (!scene || !src) return;
    int memoType = src->GetType() == kRecSrcImg ? kMemoImg : src->GetType() == kRecSrcText ? kMemoText : -1;
    if (memoType >= 0) {
        if (IMemoRec* record = CMemoFactory::Instance()->Create(memoType, scene, src))
            m_items.Add(src->GetName(), Share(record));
    }
    notifyDataSetChanged();
}

void CAdapterListWtmrk::RebuildFromScene() {
    m_items.Clear();
    if (!m_scene) return;
    for (IRecSrc* source : m_scene->ListInZOrder()) {
        if (!source || source == m_background) continue;
        if (IMemoRec* record = CMemoFactory::Instance()->CreateFromSource(m_scene, source))
            m_items.Add(source->GetName(), Share(record));
    }
}

int CAdapterListWtmrk::GetKind(int index) {
    if (index < 0 || index >= getCount()) return kKindNone;
    IMemoRec* record = m_items.GetAt(static_cast<size_t>(index)).get();
    if (dynamic_cast<CMemoImg*>(record)) return kKindImage;
    if (auto* text = dynamic_cast<CMemoText*>(record)) return text->m_timeEnable ? kKindTime : kKindText;
    return kKindNone;
}

SOUI::SStringW CAdapterListWtmrk::GetContent(int index) {
    if (index < 0 || index >= getCount()) return {};
    IMemoRec* record = m_items.GetAt(static_cast<size_t>(index)).get();
    if (auto* img = dynamic_cast<CMemoImg*>(record)) return Utf82UnicodeStr(img->m_path);
    if (auto* text = dynamic_cast<CMemoText*>(record)) return text->m_timeEnable ? text->m_timeFormat : text->m_text;
    return {};
}

bool CAdapterListWtmrk::GetTextStyle(int index, std::wstring& fontDesc, uint32_t& color) {
    if (index < 0 || index >= getCount()) return false;
    auto* text = dynamic_cast<CMemoText*>(m_items.GetAt(static_cast<size_t>(index)).get());
    if (!text) return false;
    fontDesc = text->m_font;
    color = static_cast<uint32_t>(text->m_color1);
    return true;
}

SOUI::SStringW CAdapterListWtmrk::GetRowName(int index) {
    switch (GetKind(index)) {
        case kKindImage: return GetPathFileName(GetContent(index), false);
        case kKindTime: {
            auto it = TimeNameTable().find(GetContent(index));
            return it == TimeNameTable().end() ? SOUI::SStringW() : SOUI::SStringW(it->second);
        }
        case kKindText: return GetContent(index);
    }
    return {};
}

SOUI::SStringW CAdapterListWtmrk::GetRowIcon(int index) {
    switch (GetKind(index)) {
        case kKindImage: return L"owd_icon_image";
        case kKindTime: return L"owd_icon_time";
        case kKindText: return L"owd_icon_text";
    }
    return {};
}

bool CAdapterListWtmrk::IsFileMissing(int index) {
    return GetKind(index) == kKindImage && !FileExists(GetContent(index).c_str());
}

SOUI::SStringW CAdapterListWtmrk::GetShownName(int index) {
    SOUI::SStringW text = GetRowName(index);
    if (!IsFileMissing(index)) return text;
    auto* app = SOUI::SApplication::getSingletonPtr();
    const SOUI::SStringW note = app ? app->tr(L"（文件已丢失）", L"text") : SOUI::SStringW(L"（文件已丢失）");
    return text.empty() ? note : text + L" " + note;
}

void CAdapterListWtmrk::getView(int position, SOUI::SWindow* itemPanel, pugi::xml_node xmlTemplate) {
    if (!itemPanel) return;
    if (itemPanel->GetChildren().empty()) itemPanel->CreateChildren(xmlTemplate);
    SOUI::SWindow* icon = itemPanel->FindChildByName(L"icon_wtmrk");
    SOUI::SWindow* name = itemPanel->FindChildByName(L"txt_wtmrk_name");
    SOUI::SWindow* operate = itemPanel->FindChildByName(L"btn_operate");
    if (operate) {
        operate->SetUserData(static_cast<uintptr_t>(position));
        // The kit keeps one subscription of the same handler on a reused row.
        operate->GetEventSet()->subscribeEvent(SOUI::EVT_CMD, SOUI::Subscriber(&CAdapterListWtmrk::OnOperate, this));
    }
    if (GetKind(position) == kKindNone) return;
    if (icon) icon->SetAttribute(SOUI::SStringW(L"skin"), GetRowIcon(position));
    const SOUI::SStringW text = GetShownName(position);
    const bool missing = IsFileMissing(position);
    if (name) {
        name->SetWindowText(text);
        name->SetToolTipText(missing ? GetContent(position) : text);
        name->SetAttribute(L"colorText", missing ? L"#FF5158" : L"#999999");
    }
}

bool CAdapterListWtmrk::OnListSelChanged(SOUI::EventArgs* e) {
    auto* sel = static_cast<SOUI::EventLVSelChanged*>(e);
    int index = sel ? sel->iNewSel : -1;
    if (index < 0 || index >= getCount() || !m_scene) return false;
    std::string key = m_items.GetFirstKey(static_cast<size_t>(index));
    for (IRecSrc* source : m_scene->ListInZOrder())
        if (source) m_scene->Select(source->GetName(), source->GetName() == key);
    return true;
}

void CAdapterListWtmrk::ApplyEdit(int index, int kind, const std::wstring& content, const std::wstring& fontDesc,
                                  uint32_t color) {
    if (index < 0 || index >= getCount() || !m_scene) return;
    std::string key = m_items.GetFirstKey(static_cast<size_t>(index));
    IRecSrc* source = m_scene->FindSource(key);
    if (!source) return;
    IMemoRec* record = nullptr;
    if (kind == kKindImage) {
        auto* img = dynamic_cast<IRecSrcImg*>(source);
        if (!img) return;
        img->SetFile(Unicode2Utf8Str(content));
        record = CMemoFactory::Instance()->Create(kMemoImg, m_scene, source);
    } else if (kind == kKindText || kind == kKindTime) {
        auto* text = dynamic_cast<IRecText*>(source);
        if (!text) return;
        text->SetFont(Unicode2Utf8Str(fontDesc).c_str());
        text->SetColor(static_cast<int>(color));
        if (kind == kKindText)
            text->SetText(Unicode2Utf8Str(content).c_str());
        else
            text->SetTimeFormat(Unicode2Utf8Str(content).c_str(), true);
        record = CMemoFactory::Instance()->Create(kMemoText, m_scene, source);
    }
    if (record) m_items.Add(key, Share(record));
}

void CAdapterListWtmrk::Delete(int index) {
    if (index < 0 || index >= getCount() || !m_scene) return;
    std::string key = m_items.GetFirstKey(static_cast<size_t>(index));
    m_scene->RemoveSource(key, true);
    m_items.RemoveAt(static_cast<size_t>(index));
}

bool CAdapterListWtmrk::OnOperate(SOUI::EventArgs* e) {
    SOUI::SWindow* button = e ? e->sender : nullptr;
    int index = button ? static_cast<int>(static_cast<intptr_t>(button->GetUserData())) : -1;
    if (index < 0 || index >= getCount()) return false;
    SOUI::POINT pt{};
    SOUI::GetCursorPos(&pt);
    SOUI::SMenuEx menu;
    unsigned id = 0;
    if (menu.LoadMenu(L"SMENUEX:menu_empty")) {
        menu.InsertMenu(unsigned(-1), SOUI::MF_BYPOSITION, 11, ombrilo::core::TrText(L"编辑").c_str());
        menu.InsertMenu(unsigned(-1), SOUI::MF_BYPOSITION, 12, ombrilo::core::TrText(L"删除").c_str());
        SOUI::SHostWnd* host = button->GetContainer();
        id = menu.TrackPopupMenu(SOUI::TPM_RETURNCMD, pt.x, pt.y, host ? host->m_hWnd : 0, button->GetScale());
    }
    RunRowCommand(index, id);
    return true;
}

void CAdapterListWtmrk::RunRowCommand(int index, unsigned id) {
    if (index >= 0 && index < getCount() && m_scene) {
        std::string key = m_items.GetFirstKey(static_cast<size_t>(index));
        if (id == 11) {
            if (m_scene->FindSource(key)) m_scene->Select(key, true);
            SDlgEditWtmrks editor;
            editor.m_editMode = true;
            editor.m_kind = GetKind(index);
            editor.m_content = GetContent(index);
            // The editor starts from the watermark's own font and colour, so
            // an edit keeps them unless the user picks another font.
            std::wstring font;
            uint32_t color = 0;
            if (GetTextStyle(index, font, color)) {
                editor.m_fontDesc = font;
                editor.m_color = color;
            }
            if (editor.DoModal(CModalWndStack::Instance()->GetTopOwner()) == 1)
                ApplyEdit(index, editor.m_kind, editor.m_content, editor.m_fontDesc, editor.m_color);
        } else if (id == 12) {
            Delete(index);
        }
    }
    if (m_listener) m_listener->Refresh();
}
