#include "shell/EngineLanguage.h"

#include "common/StrConv.h"

using namespace SOUI;

namespace ombrilo::shell {

namespace {
// Engine texts with a variable part; "%s" marks it.
constexpr const wchar_t* kTemplates[] = {
    L"初始化图像渲染失败（错误代码：%s）",
    L"加载了模块目录之外的捕获模块：%s",
};
}  // namespace

std::string ObsLocaleForLanguage(const SStringW& language) {
    const std::string lang = StrW2U8(language);
    if (lang.find('-') != std::string::npos) return lang;
    if (lang == "zh" || lang == "cn") return "zh-CN";
    return "en-US";
}

SStringW TranslateEngineError(const std::string& text) {
    SApplication& app = SApplication::getSingleton();
    const std::wstring wide = StrU82W(text);
    for (const wchar_t* tmpl : kTemplates) {
        const std::wstring pattern = tmpl;
        const size_t mark = pattern.find(L"%s");
        const std::wstring head = pattern.substr(0, mark), tail = pattern.substr(mark + 2);
        if (wide.size() < head.size() + tail.size() || wide.compare(0, head.size(), head) != 0 ||
            wide.compare(wide.size() - tail.size(), tail.size(), tail) != 0)
            continue;
        const std::wstring value = wide.substr(head.size(), wide.size() - head.size() - tail.size());
        std::wstring translated = app.tr(pattern.c_str(), L"text");
        const size_t at = translated.find(L"%s");
        if (at != std::wstring::npos) translated.replace(at, 2, value);
        return translated;
    }
    return app.tr(wide.c_str(), L"text");
}

}  // namespace ombrilo::shell
