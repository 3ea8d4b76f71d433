#pragma once
// Base of the service classes that report failures as text: a last error text
// and a free extra text. Failing operations replace the error text; success
// leaves it alone, only ClearErrText empties it.
#include <string>

#include "common/WStrBuffer.h"

class CUniteBase {
public:
    CUniteBase() = default;
    virtual ~CUniteBase() = default;

    virtual void Reset() {}
    virtual const wchar_t* GetErrText() { return m_err.GetBuffer(); }
    virtual void ClearErrText() { m_err.Clear(); }
    virtual const wchar_t* GetExtText() { return m_ext.GetBuffer(); }
    virtual void ClearExtText() { m_ext.Clear(); }
    virtual const wchar_t* GetLastErr() { return GetErrText(); }
    virtual void ClearLastErr() { ClearErrText(); }
    virtual const wchar_t* GetLastExt() { return GetExtText(); }
    virtual void ClearLastExt() { ClearExtText(); }

    // One wide-string detail, formatted in through "%ls".
    void FormatError(const wchar_t* format, const std::wstring& detail) { m_err.Format(format, detail); }

protected:
    CWStrBuffer m_err{260};
    CWStrBuffer m_ext{260};
};
