#include "platform/soui/SResProvider.h"

#include <QFile>
#include <pugixml.hpp>

namespace SOUI {
namespace {
SStringW Key(const SStringW& type, const SStringW& name) {
    SStringW k = type + L":" + name;
    return k.MakeLower();
}
}  // namespace

void SplitResId(const SStringW& id, const SStringW& defType, SStringW& type, SStringW& name) {
    int c = id.Find(L':');
    if (c < 0) {
        type = defType;
        name = id;
    } else {
        type = id.Left(c);
        name = id.Mid(c + 1);
    }
}

SResProviderEmbedded::SResProviderEmbedded(const SStringW& indexPath) {
    QFile f(ToQString(indexPath));
    if (!f.open(QIODevice::ReadOnly)) return;
    QByteArray data = f.readAll();
    pugi::xml_document doc;
    if (!doc.load_buffer(data.constData(), size_t(data.size()))) return;
    int slash = indexPath.ReverseFind(L'/');
    m_base = slash >= 0 ? indexPath.Left(slash + 1) : SStringW();
    for (auto group : doc.child("resource").children()) {
        SStringW type = Utf82W(group.name());
        for (auto file : group.children("file")) {
            Entry e;
            e.path = Utf82W(file.attribute("path").value());
            for (auto a : file.attributes()) e.attrs[Utf82W(a.name())] = Utf82W(a.value());
            m_entries[Key(type, Utf82W(file.attribute("name").value()))] = e;
        }
    }
    m_valid = true;
}

const SResProviderEmbedded::Entry* SResProviderEmbedded::Find(const SStringW& type, const SStringW& name) const {
    auto it = m_entries.find(Key(type, name));
    return it == m_entries.end() ? nullptr : &it->second;
}

bool SResProviderEmbedded::HasResource(const SStringW& type, const SStringW& name) const {
    return Find(type, name) != nullptr;
}

bool SResProviderEmbedded::GetRawData(const SStringW& type, const SStringW& name, std::string& out) const {
    const Entry* e = Find(type, name);
    if (!e) return false;
    QFile f(ToQString(m_base + e->path));
    if (!f.open(QIODevice::ReadOnly)) return false;
    QByteArray d = f.readAll();
    out.assign(d.constData(), size_t(d.size()));
    return true;
}

SStringW SResProviderEmbedded::GetEntryAttr(const SStringW& type, const SStringW& name, const SStringW& attr) const {
    const Entry* e = Find(type, name);
    if (!e) return SStringW();
    auto it = e->attrs.find(attr);
    return it == e->attrs.end() ? SStringW() : it->second;
}

}  // namespace SOUI
