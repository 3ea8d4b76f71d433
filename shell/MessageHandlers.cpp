#include "shell/MessageHandlers.h"

#include <QCoreApplication>
#include <QThread>

#include <memory>

#include "common/Log.h"
#include "common/MgrMainThreadTask.h"
#include "common/StrConv.h"
#include "core/AdapterListFile.h"
#include "engine/EngineHelpers.h"
#include "modes/VideoCanvas.h"
#include "platform/soui/SApp.h"
#include "uikit/ModalWndStack.h"
#include "uikit/SDlgTipChina.h"

using namespace SOUI;

namespace ombrilo::shell {

namespace {

std::wstring Tr(const std::wstring& text) {
    if (text.empty()) return text;
    SApplication* app = SApplication::getSingletonPtr();
    return app ? std::wstring(app->tr(SStringW(text), SStringW(L"text")).c_str()) : text;
}

bool OnMainThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

CMgrMainThreadTask& HandOver() {
    static CMgrMainThreadTask tasks;
    return tasks;
}

std::vector<std::wstring> SplitLines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) end = text.size();
        std::wstring line = text.substr(start, end - start);
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

void OnMessageBox(void*, const std::wstring& text, const std::wstring& caption, unsigned) {
    ShowFailureTip(caption.empty() ? L"提示" : caption, SplitLines(text));
}

}  // namespace

int ShowFailureTip(const std::wstring& title, const std::vector<std::wstring>& lines, const std::wstring& ok,
                   const std::wstring& cancel) {
    // The program's texts are translated in the context "text"; the tip's own
    // context would miss most of them.
    std::vector<std::wstring> shown;
    std::wstring logged = Tr(title) + L":";
    for (const std::wstring& line : lines) {
        shown.push_back(Tr(line));
        logged += L" " + shown.back();
    }
    LogLine(LogLevel::Warning, "tip", StrW2U8(logged));
    if (!SApplication::getSingletonPtr()) return 0;
    if (!OnMainThread()) {
        HandOver().AddTask([=](int, int, int) { return ShowFailureTip(title, lines, ok, cancel); });
        return 0;
    }
    SDlgTipChina tip{SStringW(Tr(title)), SStringW(Tr(ok)), SStringW(Tr(cancel))};
    for (const std::wstring& line : shown) tip.AddLine(SStringW(line));
    return tip.DoModal(CModalWndStack::Instance()->GetTopOwner());
}

void InstallMessageHandlers() {
    SetMessageBoxHandler(&OnMessageBox);
    SetEngineMessageHandler([](const std::string& text, const std::string& caption) {
        ShowFailureTip(caption.empty() ? L"提示" : StrU82W(caption), SplitLines(StrU82W(text)));
    });
    CAdapterListFile::SetTipHandler(
        [](const std::wstring& title, const std::wstring& line1, const std::wstring& line2, const std::wstring& ok) {
            std::vector<std::wstring> lines{line1};
            if (!line2.empty()) lines.push_back(line2);
            ShowFailureTip(title, lines, ok);
        });
    CVideoCanvas::SetTipHandler(
        [](const std::wstring& title, const std::wstring& text, const std::wstring& ok, const std::wstring& cancel) {
            ShowFailureTip(title, SplitLines(text), ok, cancel);
        });
}

void RemoveMessageHandlers() {
    SetMessageBoxHandler(nullptr);
    SetEngineMessageHandler(nullptr);
    CAdapterListFile::SetTipHandler(nullptr);
    CVideoCanvas::SetTipHandler(nullptr);
}

}  // namespace ombrilo::shell
