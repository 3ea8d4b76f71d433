#pragma once
// Thin layers over jsoncpp: build JSON texts from wide strings, read flat
// objects back as text.
#include <json/json.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CjJsonCpp {
public:
    CjJsonCpp() = default;
    virtual ~CjJsonCpp() = default;
    CjJsonCpp(const CjJsonCpp&) = default;
    CjJsonCpp& operator=(const CjJsonCpp&) = default;

    CjJsonCpp& Set(const std::wstring& key, const std::wstring& value);
    CjJsonCpp& SetObject(const std::wstring& key, const CjJsonCpp& object);
    CjJsonCpp& SetStringArray(const std::wstring& key, const std::vector<std::wstring>& list);
    CjJsonCpp& SetObjectArray(const std::wstring& key, const std::vector<CjJsonCpp>& list);

    Json::Value ToValue() const;
    virtual std::string Write() const;  // compact UTF-8
    std::wstring WriteWide() const;

private:
    std::map<std::wstring, CjJsonCpp> m_objects;
    std::map<std::wstring, std::wstring> m_values;
    std::map<std::wstring, std::vector<std::wstring>> m_stringLists;
    std::map<std::wstring, std::vector<CjJsonCpp>> m_objectLists;
};

// Flat records and lists of records.
class CJsonCppData {
public:
    using Record = std::map<std::wstring, std::wstring>;
    CJsonCppData() = default;
    virtual ~CJsonCppData() = default;

    void SetValue(const std::wstring& key, const std::wstring& value);
    void AddListRecord(const std::wstring& key, const Record& record);
    void AddListString(const std::wstring& key, const std::wstring& value);
    void AddTopRecord(const Record& record);
    void SetChildRecord(const std::wstring& key, const Record& record);
    void ToText(std::wstring& out) const;

private:
    mutable std::mutex m_lock;
    std::map<std::wstring, std::wstring> m_values;
    std::map<std::wstring, std::vector<Record>> m_listRecords;
    std::map<std::wstring, std::vector<std::wstring>> m_listStrings;
    std::vector<Record> m_topRecords;
    std::map<std::wstring, Record> m_childRecords;
};

class CJsonCppReader {
public:
    CJsonCppReader();
    virtual ~CJsonCppReader();
    virtual bool IsReady() { return true; }
    virtual bool ReleaseReader();
    virtual void OnCreate() {}
    Json::CharReader* GetReader() { return m_reader.get(); }

private:
    Json::CharReaderBuilder m_builder;
    std::unique_ptr<Json::CharReader> m_reader;
};

bool ParseFlat(const std::string& text, std::map<std::string, std::string>& out);
bool ValueToText(const Json::Value& value, std::string& out);
// Throws std::runtime_error (UTF-8 text) when value is no object or lacks key.
void RequireMember(const Json::Value& value, const std::string& key);
std::string WriteValue(const Json::Value& value, bool pretty);
std::wstring WriteValueWide(const Json::Value& value, bool pretty);
