#include "common/WStrBuffer.h"

#include <cstdlib>
#include <cstring>
#include <new>

CWStrBuffer::CWStrBuffer() { Alloc(260); }
CWStrBuffer::CWStrBuffer(int n) { Alloc(n); }
CWStrBuffer::~CWStrBuffer() { std::free(m_buf); }

CWStrBuffer::CWStrBuffer(const CWStrBuffer& o) {
    Alloc(o.m_len);
    std::wmemcpy(m_buf, o.m_buf, o.m_len);
}

CWStrBuffer& CWStrBuffer::operator=(const CWStrBuffer& o) {
    if (this != &o) {
        Realloc(o.m_len);
        std::wmemcpy(m_buf, o.m_buf, o.m_len);
    }
    return *this;
}

void CWStrBuffer::Alloc(int n) {
    if (n < 1) n = 1;  // always room for the terminating zero
    m_len = n;
    m_buf = static_cast<wchar_t*>(std::calloc(n, sizeof(wchar_t)));
    if (!m_buf) throw std::bad_alloc();
}

wchar_t* CWStrBuffer::Realloc(int n) {
    std::free(m_buf);
    m_buf = nullptr;
    Alloc(n);
    return m_buf;
}

int CWStrBuffer::Resize(int n) {
    int prev = m_len;
    if (n > m_len - 1)
        Realloc(n);
    else if (n >= 1)
        m_len = n;
    return prev;
}

void CWStrBuffer::SetText(const std::wstring& text) {
    std::wstring_view t(text.c_str());
    Resize(static_cast<int>(t.size()) + 1);
    std::wmemcpy(m_buf, t.data(), t.size());
    m_buf[t.size()] = L'\0';
}
