#pragma once
// Resource providers: "TYPE:name" -> bytes. The program's resources are
// compiled into the binary as Qt resources under one prefix, described by an
// index file there (the single source of truth for what exists).
#include "platform/soui/SString.h"

#include <map>
#include <memory>
#include <string>

namespace SOUI {

// Splits "type:name" at the first colon; a value without a colon gives the
// default type. The name may itself hold a colon (e.g. "ICON_LOGO:16").
void SplitResId(const SStringW& id, const SStringW& defType, SStringW& type, SStringW& name);

class IResProvider {
public:
    virtual ~IResProvider() = default;
    virtual bool HasResource(const SStringW& type, const SStringW& name) const = 0;
    virtual bool GetRawData(const SStringW& type, const SStringW& name, std::string& out) const = 0;
    // Extra attribute of an index entry (e.g. a cursor's hot spot); empty if none.
    virtual SStringW GetEntryAttr(const SStringW& type, const SStringW& name, const SStringW& attr) const = 0;
};

// Provider over an index held in the Qt resource system, e.g.
// ":/uires/uires.idx"; entry paths are relative to the index's folder.
// Index: <resource><TYPE><file name=".." path=".." [attr..]/></TYPE>...</resource>
class SResProviderEmbedded : public IResProvider {
public:
    explicit SResProviderEmbedded(const SStringW& indexPath);
    bool IsValid() const { return m_valid; }
    bool HasResource(const SStringW& type, const SStringW& name) const override;
    bool GetRawData(const SStringW& type, const SStringW& name, std::string& out) const override;
    SStringW GetEntryAttr(const SStringW& type, const SStringW& name, const SStringW& attr) const override;

private:
    struct Entry {
        SStringW path;
        std::map<SStringW, SStringW> attrs;
    };
    const Entry* Find(const SStringW& type, const SStringW& name) const;
    bool m_valid = false;
    SStringW m_base;
    std::map<SStringW, Entry> m_entries;  // lower-case "type:name"
};

}  // namespace SOUI
