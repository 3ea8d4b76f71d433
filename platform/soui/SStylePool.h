#pragma once
// Style classes: named attribute bundles, in pools.
#include "platform/soui/SString.h"

#include <map>
#include <utility>
#include <vector>

namespace pugi {
class xml_node;
}

namespace SOUI {

using AttrList = std::vector<std::pair<SStringW, SStringW>>;

class SStylePool {
public:
    // Every <class name=".."> child of a <style> element; returns the count.
    int LoadStyles(const pugi::xml_node& styleNode);
    // The first <style> child of <themeStyle> whose theme equals the name;
    // false when there is none.
    bool LoadThemeStyle(const pugi::xml_node& themeStyleNode, const SStringW& theme);
    const AttrList* Get(const SStringW& name) const;
    size_t Count() const { return m_classes.size(); }

private:
    std::map<SStringW, AttrList> m_classes;
};

}  // namespace SOUI
