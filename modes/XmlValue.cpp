#include "modes/XmlValue.h"

#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <sstream>
#include <cstring>

#include "common/StoredFile.h"

namespace ombrilo::modes {

namespace {

// Digits after an optional sign, accumulated with wrap-around.
bool ReadDigits(const char* text, bool& negative, uint64_t& value) {
    negative = false;
    value = 0;
    if (!text) return false;
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
    if (*p == '+' || *p == '-') negative = (*p++ == '-');
    bool any = false;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + static_cast<uint64_t>(*p - '0');
        any = true;
    }
    return any;
}

// snprintf under the C locale whatever the process locale is.
template <class... Args>
std::string FormatC(const char* format, Args... args) {
    locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    locale_t old = c ? uselocale(c) : static_cast<locale_t>(0);
    char buf[128];
    std::snprintf(buf, sizeof buf, format, args...);
    if (c) {
        uselocale(old);
        freelocale(c);
    }
    return buf;
}

}  // namespace

int32_t ParseInt10(const char* text) {
    bool negative = false;
    uint64_t value = 0;
    if (!ReadDigits(text, negative, value)) return 0;
    uint32_t low = static_cast<uint32_t>(value);
    return static_cast<int32_t>(negative ? 0u - low : low);
}

uint32_t ParseUint10(const char* text) {
    bool negative = false;
    uint64_t value = 0;
    if (!ReadDigits(text, negative, value)) return 0;
    uint32_t low = static_cast<uint32_t>(value);
    return negative ? 0u - low : low;
}

double ParseDouble(const char* text) {
    if (!text) return 0.0;
    while (*text == ' ' || *text == '\t') ++text;
    if (*text == '+') ++text;
    double value = 0.0;
    const char* end = text + std::char_traits<char>::length(text);
    auto result = std::from_chars(text, end, value, std::chars_format::general);
    if (result.ec != std::errc()) return 0.0;
    return value;
}

bool ParseBool(const char* text) {
    if (!text) return false;
    char c = text[0];
    return c == '1' || c == 't' || c == 'T' || c == 'y' || c == 'Y';
}

std::string FormatFloat6(double value) { return FormatC("%g", value); }

std::string FormatPair2(float a, float b) {
    return FormatC("%0.2f,%0.2f", static_cast<double>(a), static_cast<double>(b));
}

std::string FormatQuad(int32_t a, int32_t b, int32_t c, int32_t d) { return FormatC("%d,%d,%d,%d", a, b, c, d); }

std::vector<std::string> SplitComma(const std::string& text) {
    std::vector<std::string> parts;
    if (text.empty()) return parts;
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) {
            if (start < text.size()) parts.push_back(text.substr(start));
            break;
        }
        parts.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return parts;
}

int32_t AttrInt(const pugi::xml_node& node, const char* name, int32_t missing) {
    pugi::xml_attribute a = node.attribute(name);
    return a ? ParseInt10(a.value()) : missing;
}

uint32_t AttrUint(const pugi::xml_node& node, const char* name, uint32_t missing) {
    pugi::xml_attribute a = node.attribute(name);
    return a ? ParseUint10(a.value()) : missing;
}

bool AttrBool(const pugi::xml_node& node, const char* name, bool missing) {
    pugi::xml_attribute a = node.attribute(name);
    return a ? ParseBool(a.value()) : missing;
}

float AttrFloat(const pugi::xml_node& node, const char* name, float missing) {
    pugi::xml_attribute a = node.attribute(name);
    return a ? static_cast<float>(ParseDouble(a.value())) : missing;
}

std::string AttrText(const pugi::xml_node& node, const char* name) { return node.attribute(name).value(); }

void SetAttrInt(pugi::xml_node& node, const char* name, int64_t value) {
    node.append_attribute(name).set_value(std::to_string(value).c_str());
}

void SetAttrBool(pugi::xml_node& node, const char* name, bool value) {
    node.append_attribute(name).set_value(value ? "true" : "false");
}

void SetAttrFloat(pugi::xml_node& node, const char* name, double value) {
    node.append_attribute(name).set_value(FormatFloat6(value).c_str());
}

void SetAttrText(pugi::xml_node& node, const char* name, const std::string& value) {
    node.append_attribute(name).set_value(value.c_str());
}

std::string DocumentText(const pugi::xml_document& doc) {
    std::ostringstream out;
    doc.save(out, "\t", pugi::format_indent, pugi::encoding_utf8);
    return out.str();
}

namespace {

// Whether every attribute and text below node is of a stored value's length.
bool ValuesFit(const pugi::xml_node& top) {
    std::vector<pugi::xml_node> stack{top};
    while (!stack.empty()) {
        pugi::xml_node node = stack.back();
        stack.pop_back();
        if (std::strlen(node.value()) > kMaxStoredValueChars) return false;
        for (const pugi::xml_attribute& a : node.attributes())
            if (std::strlen(a.value()) > kMaxStoredValueChars) return false;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) stack.push_back(child);
    }
    return true;
}

}  // namespace

bool LoadStoredXml(const std::string& utf8Path, size_t maxBytes, const char* root, pugi::xml_document& doc,
                   bool* missing, std::string* keptAs) {
    doc.reset();
    if (missing) *missing = false;
    if (keptAs) keptAs->clear();
    std::string data;
    StoredFileReason why = StoredFileReason::None;
    switch (ReadStoredFile(utf8Path, maxBytes, data, &why)) {
        case StoredRead::Missing:
            if (missing) *missing = true;
            return false;
        case StoredRead::Unusable: {
            std::string aside = SetStoredFileAside(utf8Path, why);
            if (keptAs) *keptAs = aside;
            return false;
        }
        case StoredRead::Ok: break;
    }
    pugi::xml_parse_result parsed = doc.load_buffer(data.data(), data.size());
    if (!parsed || (root && *root && !doc.child(root)))
        why = StoredFileReason::Unreadable;
    else if (!ValuesFit(doc))
        why = StoredFileReason::ValueTooLong;
    if (why == StoredFileReason::None) return true;
    doc.reset();
    std::string aside = SetStoredFileAside(utf8Path, why);
    if (keptAs) *keptAs = aside;
    return false;
}

}  // namespace ombrilo::modes
