#pragma once
// Options of the form /name=value on a command line, and the regular-
// expression wrapper the parser runs on.
#include <map>
#include <string>
#include <vector>

#include "common/UniteBase.h"

template <class Str>
class CRegExT : public CUniteBase {
public:
    // Every match with all its groups (the whole match first). False when
    // nothing matched or the pattern is bad (then with an error text).
    bool Search(std::vector<std::vector<Str>>& results, const Str& pattern, const Str& text);

private:
    Str m_defText;
    Str m_defPattern;
};

using CRegEx = CRegExT<std::wstring>;
using CRegExA = CRegExT<std::string>;

class CCmdLineParse : public CUniteBase {
public:
    CCmdLineParse() = default;
    CCmdLineParse(int argc, char** argv);
    CCmdLineParse(int argc, wchar_t** argv);

    bool Parse();
    bool Parse(const std::wstring& text);
    bool GetOption(const std::wstring& name, std::wstring& value) const;
    void SetOption(const std::wstring& name, const std::wstring& value);
    void BuildCmdLine(std::wstring& out) const;
    const std::map<std::wstring, std::wstring>& GetOptions() const { return m_options; }

private:
    std::wstring m_cmdLine;
    CRegEx m_regex;
    std::map<std::wstring, std::wstring> m_options;
};
