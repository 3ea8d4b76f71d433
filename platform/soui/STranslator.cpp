#include "platform/soui/STranslator.h"

#include <pugixml.hpp>

namespace SOUI {

bool SLanguage::Load(const pugi::xml_node& node) {
    if (!node || std::string(node.name()) != "language") return false;
    m_name = Utf82W(node.attribute("name").value());
    m_guid = Utf82W(node.attribute("guid").value());
    for (auto f : node.child("fonts").children("font"))
        m_fonts[Utf82W(f.attribute("name").value())] = Utf82W(f.attribute("face").value());
    for (auto ctx : node.children("context")) {
        auto& table = m_contexts[Utf82W(ctx.attribute("name").value())];
        for (auto m : ctx.children("message")) {
            SStringW src = Utf82W(m.child("source").text().get());
            if (src.empty()) continue;
            table.emplace(src, Utf82W(m.child("translation").text().get()));
        }
    }
    return true;
}

const SStringW* SLanguage::Find(const SStringW& context, const SStringW& source) const {
    auto c = m_contexts.find(context);
    if (c == m_contexts.end()) return nullptr;
    auto m = c->second.find(source);
    return m == c->second.end() ? nullptr : &m->second;
}

const SStringW* SLanguage::FontFace(const SStringW& name) const {
    auto it = m_fonts.find(name);
    return it == m_fonts.end() ? nullptr : &it->second;
}

size_t SLanguage::MessageCount() const {
    size_t n = 0;
    for (auto& c : m_contexts) n += c.second.size();
    return n;
}

void STranslatorMgr::InstallLanguage(std::shared_ptr<SLanguage> lang) {
    if (lang) m_langs.push_back(std::move(lang));
}

SStringW STranslatorMgr::tr(const SStringW& source, const SStringW& context) const {
    if (source.empty()) return source;
    for (auto& l : m_langs) {
        if (!context.empty())
            if (auto* t = l->Find(context, source)) return *t;
        if (auto* t = l->Find(SStringW(), source)) return *t;
    }
    return source;
}

SStringW STranslatorMgr::FontFace(const SStringW& face) const {
    for (auto& l : m_langs)
        if (auto* f = l->FontFace(face)) return *f;
    return face;
}

}  // namespace SOUI
