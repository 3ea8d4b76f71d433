#pragma once
// The translator over the kit's language documents:
// <language name guid><fonts><font name face/></fonts>
//   <context [name]><message><source/><translation/></message></context>
// </language>
#include "platform/soui/SString.h"

#include <map>
#include <memory>
#include <vector>

namespace pugi {
class xml_node;
}

namespace SOUI {

class SLanguage {
public:
    bool Load(const pugi::xml_node& languageNode);
    const SStringW& Name() const { return m_name; }
    const SStringW& Guid() const { return m_guid; }
    // Looks in the named context only (empty name = the unnamed context).
    const SStringW* Find(const SStringW& context, const SStringW& source) const;
    const SStringW* FontFace(const SStringW& name) const;
    size_t MessageCount() const;

private:
    SStringW m_name, m_guid;
    std::map<SStringW, std::map<SStringW, SStringW>> m_contexts;
    std::map<SStringW, SStringW> m_fonts;
};

class STranslatorMgr {
public:
    void InstallLanguage(std::shared_ptr<SLanguage> lang);
    void UninstallAll() { m_langs.clear(); }
    void SetLanguage(const SStringW& name) { m_current = name; }
    const SStringW& GetLanguage() const { return m_current; }
    // Installed documents in installation order: the named context first,
    // then the unnamed one; the first hit wins; no hit gives the source.
    SStringW tr(const SStringW& source, const SStringW& context) const;
    // A font face replaced by the language's font table, or the face itself.
    SStringW FontFace(const SStringW& face) const;
    size_t Count() const { return m_langs.size(); }

private:
    std::vector<std::shared_ptr<SLanguage>> m_langs;
    SStringW m_current;
};

}  // namespace SOUI
