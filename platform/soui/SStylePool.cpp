#include "platform/soui/SStylePool.h"

#include <pugixml.hpp>

namespace SOUI {

int SStylePool::LoadStyles(const pugi::xml_node& styleNode) {
    int n = 0;
    for (auto c : styleNode.children("class")) {
        SStringW name = Utf82W(c.attribute("name").value());
        if (name.empty()) continue;
        AttrList attrs;
        for (auto a : c.attributes())
            if (std::string(a.name()) != "name") attrs.emplace_back(Utf82W(a.name()), Utf82W(a.value()));
        m_classes[name] = std::move(attrs);
        ++n;
    }
    return n;
}

bool SStylePool::LoadThemeStyle(const pugi::xml_node& themeStyleNode, const SStringW& theme) {
    for (auto s : themeStyleNode.children("style"))
        if (Utf82W(s.attribute("theme").value()) == theme) {
            LoadStyles(s);
            return true;
        }
    return false;
}

const AttrList* SStylePool::Get(const SStringW& name) const {
    auto it = m_classes.find(name);
    return it == m_classes.end() ? nullptr : &it->second;
}

}  // namespace SOUI
