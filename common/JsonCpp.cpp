#include "common/JsonCpp.h"

#include <cstdio>
#include <stdexcept>

#include "common/StrConv.h"

namespace {

std::string Compact(const Json::Value& v) {
    Json::StreamWriterBuilder b;
    b["indentation"] = "";
    b["emitUTF8"] = true;
    return Json::writeString(b, v);
}

Json::Value RecordValue(const CJsonCppData::Record& r) {
    Json::Value o(Json::objectValue);
    for (const auto& [k, v] : r) o[StrW2U8(k)] = StrW2U8(v);
    return o;
}

}  // namespace

CjJsonCpp& CjJsonCpp::Set(const std::wstring& key, const std::wstring& value) {
    m_values[key] = value;
    return *this;
}
CjJsonCpp& CjJsonCpp::SetObject(const std::wstring& key, const CjJsonCpp& object) {
    m_objects[key] = object;
    return *this;
}
CjJsonCpp& CjJsonCpp::SetStringArray(const std::wstring& key, const std::vector<std::wstring>& list) {
    m_stringLists[key] = list;
    return *this;
}
CjJsonCpp& CjJsonCpp::SetObjectArray(const std::wstring& key, const std::vector<CjJsonCpp>& list) {
    m_objectLists[key] = list;
    return *this;
}

Json::Value CjJsonCpp::ToValue() const {
    Json::Value root;
    // One key in two maps: an array append onto a string or object is refused
    // by jsoncpp (it throws); the earlier member is kept instead.
    auto canAppend = [&root](const std::string& k) {
        return !root.isMember(k) || root[k].isArray() || root[k].isNull();
    };
    for (const auto& [k, v] : m_values) root[StrW2U8(k)] = StrW2U8(v);
    for (const auto& [k, list] : m_stringLists) {
        std::string key = StrW2U8(k);
        if (list.empty() || (root.isObject() && !canAppend(key))) continue;
        for (const auto& s : list) root[key].append(StrW2U8(s));
    }
    for (const auto& [k, o] : m_objects) root[StrW2U8(k)] = o.ToValue();
    for (const auto& [k, list] : m_objectLists) {
        std::string key = StrW2U8(k);
        if (list.empty() || (root.isObject() && !canAppend(key))) continue;
        for (const auto& o : list) root[key].append(o.ToValue());
    }
    return root;
}

std::string CjJsonCpp::Write() const { return Compact(ToValue()); }
std::wstring CjJsonCpp::WriteWide() const { return StrU82W(Write()); }

void CJsonCppData::SetValue(const std::wstring& key, const std::wstring& value) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_values[key] = value;
}
void CJsonCppData::AddListRecord(const std::wstring& key, const Record& record) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_listRecords[key].push_back(record);
}
void CJsonCppData::AddListString(const std::wstring& key, const std::wstring& value) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_listStrings[key].push_back(value);
}
void CJsonCppData::AddTopRecord(const Record& record) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_topRecords.push_back(record);
}
void CJsonCppData::SetChildRecord(const std::wstring& key, const Record& record) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_childRecords[key] = record;
}

void CJsonCppData::ToText(std::wstring& out) const {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_values.empty() && m_listRecords.empty() && m_listStrings.empty() && m_topRecords.empty() &&
        m_childRecords.empty()) {
        out.clear();
        return;
    }
    Json::Value root;
    // Top-level records make the root an array, which takes no named members:
    // they are written alone.
    if (!m_topRecords.empty()) {
        root = Json::Value(Json::arrayValue);
        for (const auto& r : m_topRecords)
            if (!r.empty()) root.append(RecordValue(r));
        out = StrU82W(Compact(root));
        return;
    }
    for (const auto& [k, v] : m_values) root[StrW2U8(k)] = StrW2U8(v);
    for (const auto& [k, list] : m_listRecords) {
        std::string key = StrW2U8(k);
        for (const auto& r : list)
            if (!r.empty()) root[key].append(RecordValue(r));
        if (root[key].empty()) root[key] = Json::Value(Json::arrayValue);
    }
    for (const auto& [k, list] : m_listStrings) {
        std::string key = StrW2U8(k);
        for (const auto& s : list) root[key].append(StrW2U8(s));
        if (root[key].empty()) root[key] = Json::Value(Json::arrayValue);
    }
    for (const auto& [k, r] : m_childRecords)
        if (!r.empty()) root[StrW2U8(k)] = RecordValue(r);
    out = StrU82W(Compact(root));
}

CJsonCppReader::CJsonCppReader() : m_reader(m_builder.newCharReader()) { OnCreate(); }
CJsonCppReader::~CJsonCppReader() = default;

bool CJsonCppReader::ReleaseReader() {
    m_reader.reset();
    return true;
}

bool ValueToText(const Json::Value& value, std::string& out) {
    try {
        switch (value.type()) {
            case Json::nullValue: out = "null"; return true;
            case Json::intValue:
            case Json::uintValue:
                // Read as a 32-bit signed number, as the readers expect.
                out = std::to_string(static_cast<int32_t>(value.asInt64()));
                return true;
            case Json::realValue: {
                char buf[512];
                std::snprintf(buf, sizeof buf, "%f", value.asDouble());
                out = buf;
                return true;
            }
            case Json::stringValue: out = value.asString(); return true;
            case Json::booleanValue: out = value.asBool() ? "1" : "0"; return true;
            case Json::arrayValue: out = "jcr_value_array"; return false;
            case Json::objectValue: out = "jcr_value_object"; return false;
            default: out = "jcr_value_unknown"; return false;
        }
    } catch (const std::exception&) {
        out = "jcr_value_exception";
        return false;
    }
}

bool ParseFlat(const std::string& text, std::map<std::string, std::string>& out) {
    CJsonCppReader reader;
    Json::Value root;
    std::string errs;
    if (!reader.GetReader()->parse(text.data(), text.data() + text.size(), &root, &errs)) return false;
    if (root.isNull()) return true;
    if (!root.isObject()) return false;  // no members to read (and jsoncpp would throw)
    for (const auto& name : root.getMemberNames()) {
        std::string t;
        if (!ValueToText(root[name], t)) return false;
        out[name] = t;
    }
    return true;
}

void RequireMember(const Json::Value& value, const std::string& key) {
    if (!value.isObject()) throw std::runtime_error(StrW2U8(L"Error:json 不是对象"));
    if (!value.isMember(key))
        throw std::runtime_error(StrW2U8(FormatString(L"Error:json对象key不存在\r\n%ls", StrU82W(key))));
}

std::string WriteValue(const Json::Value& value, bool pretty) {
    Json::StreamWriterBuilder b;
    b["emitUTF8"] = true;
    if (!pretty) b["indentation"] = "";
    return Json::writeString(b, value);
}

std::wstring WriteValueWide(const Json::Value& value, bool pretty) { return StrU82W(WriteValue(value, pretty)); }
