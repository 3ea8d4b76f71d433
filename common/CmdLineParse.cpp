#include "common/CmdLineParse.h"

#include <QRegularExpression>
#include <QString>
#include <cwctype>

#include "common/StrConv.h"

namespace {

std::wstring TrimQuotes(std::wstring v) {
    size_t a = v.find_first_not_of(L'"');
    if (a == std::wstring::npos) return {};
    size_t b = v.find_last_not_of(L'"');
    return v.substr(a, b - a + 1);
}

// Qt's expressions (PCRE2) instead of <regex>: the same patterns, and a
// fraction of the compile time of the standard library's templates.
QString ToQ(const std::wstring& s) { return QString::fromStdWString(s); }
QString ToQ(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
void FromQ(const QString& q, std::wstring& out) { out = q.toStdWString(); }
void FromQ(const QString& q, std::string& out) { out = q.toStdString(); }

}  // namespace

template <class Str>
bool CRegExT<Str>::Search(std::vector<std::vector<Str>>& results, const Str& pattern, const Str& text) {
    if ((pattern.empty() && m_defPattern.empty()) || (text.empty() && m_defText.empty())) return false;
    const Str& pat = pattern.empty() ? m_defPattern : pattern;
    const Str& txt = text.empty() ? m_defText : text;
    results.clear();
    const QRegularExpression re(ToQ(pat));
    if (!re.isValid()) {
        // The error texts keep their long-standing wording.
        FormatError(L"fetch boost::bad_expression %ls", re.errorString().toStdWString());
        return false;
    }
    // Every match, an empty one stepping a character on (Qt's global match
    // does that itself).
    for (auto it = re.globalMatch(ToQ(txt)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        std::vector<Str> groups(static_cast<size_t>(re.captureCount() + 1));
        for (size_t i = 0; i < groups.size(); ++i) FromQ(m.captured(static_cast<int>(i)), groups[i]);
        results.push_back(std::move(groups));
    }
    return !results.empty();
}

template class CRegExT<std::wstring>;
template class CRegExT<std::string>;

CCmdLineParse::CCmdLineParse(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (i > 1) m_cmdLine += L' ';
        m_cmdLine += StrA2W(argv[i] ? argv[i] : "");
    }
}

CCmdLineParse::CCmdLineParse(int argc, wchar_t** argv) {
    for (int i = 1; i < argc; ++i) {
        if (i > 1) m_cmdLine += L' ';
        m_cmdLine += argv[i] ? argv[i] : L"";
    }
}

bool CCmdLineParse::Parse() { return Parse(m_cmdLine); }

bool CCmdLineParse::Parse(const std::wstring& text) {
    m_options.clear();
    std::vector<std::vector<std::wstring>> matches;
    if (!m_regex.Search(matches, LR"((/\S+)\s*=(".+?"|\S*))", text)) {
        FormatError(L"Err:无法解析命令行参数\r\n%ls", text);
        return false;
    }
    for (const auto& m : matches) {
        if (m.size() != 3) {
            FormatError(L"Err:参数有异常\r\n%ls", m.empty() ? std::wstring() : m[0]);
            return false;
        }
        std::wstring name = m[1];
        for (auto& c : name) c = static_cast<wchar_t>(std::towlower(c));
        m_options[name] = m[2];
    }
    return true;
}

bool CCmdLineParse::GetOption(const std::wstring& name, std::wstring& value) const {
    if (name.empty()) return false;
    std::wstring key = name;
    for (auto& c : key) c = static_cast<wchar_t>(std::towlower(c));
    auto it = m_options.find(key);
    if (it == m_options.end()) return false;
    std::wstring v = it->second;
    if (!v.empty()) {
        v = TrimQuotes(v);
        size_t a = v.find_first_not_of(L" \t\r\n");
        size_t b = v.find_last_not_of(L" \t\r\n");
        v = a == std::wstring::npos ? std::wstring() : v.substr(a, b - a + 1);
    }
    value = v;
    return true;
}

void CCmdLineParse::SetOption(const std::wstring& name, const std::wstring& value) { m_options[name] = value; }

void CCmdLineParse::BuildCmdLine(std::wstring& out) const {
    std::wstring line;
    for (const auto& [name, value] : m_options) {
        if (!line.empty()) line += L' ';
        line += name + L"=\"" + TrimQuotes(value) + L"\"";
    }
    out = line;
}
