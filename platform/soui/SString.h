#pragma once
// The kit's wide and narrow strings: std::wstring/std::string with the
// handful of operations the program's code calls.
#include <string>

class QString;

namespace SOUI {

template <class Ch>
class SStringT : public std::basic_string<Ch> {
public:
    using Base = std::basic_string<Ch>;
    using Base::Base;
    SStringT() = default;
    SStringT(const Base& s) : Base(s) {}
    SStringT(Base&& s) : Base(std::move(s)) {}
    SStringT(const Ch* s) : Base(s ? s : EmptyLit()) {}

    int GetLength() const { return int(this->size()); }
    bool IsEmpty() const { return this->empty(); }
    void Empty() { this->clear(); }
    operator const Ch*() const { return this->c_str(); }

    SStringT Mid(int first, int count = -1) const {
        if (first < 0) first = 0;
        if (first >= GetLength()) return SStringT();
        return SStringT(this->substr(size_t(first), count < 0 ? Base::npos : size_t(count)));
    }
    SStringT Left(int n) const { return Mid(0, n < 0 ? 0 : n); }
    SStringT Right(int n) const {
        if (n <= 0) return SStringT();
        return n >= GetLength() ? *this : Mid(GetLength() - n);
    }
    int Find(const Ch* sub, int start = 0) const {
        if (start < 0 || start > GetLength()) return -1;
        auto p = this->find(sub, size_t(start));
        return p == Base::npos ? -1 : int(p);
    }
    int Find(Ch c, int start = 0) const {
        if (start < 0 || start > GetLength()) return -1;
        auto p = this->find(c, size_t(start));
        return p == Base::npos ? -1 : int(p);
    }
    int ReverseFind(Ch c) const {
        auto p = this->rfind(c);
        return p == Base::npos ? -1 : int(p);
    }
    // Returns the number of replacements.
    int Replace(const Ch* from, const Ch* to) {
        Base f(from), t(to);
        if (f.empty()) return 0;
        int n = 0;
        size_t pos = 0;
        while ((pos = this->find(f, pos)) != Base::npos) {
            this->replace(pos, f.size(), t);
            pos += t.size();
            ++n;
        }
        return n;
    }
    SStringT& TrimLeft() {
        size_t i = 0;
        while (i < this->size() && IsSpace((*this)[i])) ++i;
        this->erase(0, i);
        return *this;
    }
    SStringT& TrimRight() {
        size_t n = this->size();
        while (n > 0 && IsSpace((*this)[n - 1])) --n;
        this->erase(n);
        return *this;
    }
    SStringT& Trim() { return TrimRight().TrimLeft(); }
    SStringT& MakeLower() {
        for (auto& c : *this)
            if (c >= 'A' && c <= 'Z') c = Ch(c - 'A' + 'a');
        return *this;
    }
    SStringT& MakeUpper() {
        for (auto& c : *this)
            if (c >= 'a' && c <= 'z') c = Ch(c - 'a' + 'A');
        return *this;
    }
    // ASCII case folding, as the kit compares names and resource ids.
    int CompareNoCase(const Ch* o) const {
        SStringT a(*this), b(o);
        a.MakeLower();
        b.MakeLower();
        return a.compare(b);
    }
    // printf-style; wide formats use %ls for wide arguments.
    SStringT& Format(const Ch* fmt, ...);
    static SStringT Fmt(const Ch* fmt, ...);

private:
    static bool IsSpace(Ch c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    static const Ch* EmptyLit() {
        static const Ch z = 0;
        return &z;
    }
};

template <class Ch>
SStringT<Ch> operator+(const SStringT<Ch>& a, const SStringT<Ch>& b) {
    SStringT<Ch> r(a);
    r.append(b);
    return r;
}
template <class Ch>
SStringT<Ch> operator+(const SStringT<Ch>& a, const Ch* b) {
    SStringT<Ch> r(a);
    r.append(b);
    return r;
}
template <class Ch>
SStringT<Ch> operator+(const Ch* a, const SStringT<Ch>& b) {
    SStringT<Ch> r(a);
    r.append(b);
    return r;
}
template <class Ch>
SStringT<Ch> operator+(const SStringT<Ch>& a, Ch b) {
    SStringT<Ch> r(a);
    r.push_back(b);
    return r;
}

using SStringW = SStringT<wchar_t>;
using SStringA = SStringT<char>;

QString ToQString(const std::wstring& s);
QString ToQString(const std::string& utf8);
SStringW ToWString(const QString& s);
SStringA ToUtf8(const QString& s);
SStringA W2Utf8(const std::wstring& s);
SStringW Utf82W(const std::string& s);

}  // namespace SOUI
