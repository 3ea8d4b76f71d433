#pragma once
// Growable wide-text buffer in which the service classes keep their error
// texts; filled through printf-style formats.
#include <cwchar>
#include <string>

#include "common/StrConv.h"

class CWStrBuffer {
public:
    CWStrBuffer();
    explicit CWStrBuffer(int n);
    ~CWStrBuffer();
    CWStrBuffer(const CWStrBuffer& o);
    CWStrBuffer& operator=(const CWStrBuffer& o);

    const wchar_t* GetBuffer() const { return m_buf; }
    wchar_t* GetBuffer() { return m_buf; }
    int GetLength() const { return m_len; }
    int GetByteSize() const { return m_len * 2; }
    int GetMaxTextLength() const { return m_len - 1; }

    void Alloc(int n);
    wchar_t* Realloc(int n);
    // Makes room for n characters (the text is lost when it has to grow);
    // returns the previous length.
    int Resize(int n);

    template <class... Args>
    void Format(const wchar_t* format, const Args&... args) {
        SetText(FormatString(format, args...));
    }
    void SetText(const std::wstring& text);
    void Clear() { m_buf[0] = L'\0'; }

private:
    wchar_t* m_buf = nullptr;
    int m_len = 0;
};
