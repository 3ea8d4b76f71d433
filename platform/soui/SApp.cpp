#include "platform/soui/SApp.h"

#include "platform/soui/SAttr.h"
#include "platform/soui/SControls.h"
#include "platform/soui/SHostWnd.h"

#include "platform/fonts/FontFamily.h"

#include <QApplication>
#include <QFont>
#include <QScreen>
#include <pugixml.hpp>

#include <clocale>
#include <cstdlib>

namespace SOUI {
namespace {
SApplication* g_app = nullptr;
SStringW Lower(SStringW s) { return s.MakeLower(); }
}  // namespace

QObject* CreateKitEventFilter(SApplication* app);  // KitEventFilter.cpp

SApplication::SApplication(int& argc, char** argv, const SStringW& hostClassName) : m_hostClass(hostClassName) {
    g_app = this;
    if (!QApplication::instance()) {
        // One device pixel per screen pixel: the program does its own pixel
        // arithmetic. A user-set scale factor is left alone.
        if (!qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
        m_qapp = new QApplication(argc, argv);
        m_ownsQApp = true;
    } else {
        m_qapp = qobject_cast<QApplication*>(QApplication::instance());
    }
    // Numbers in stored files never follow the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    // WM_CLASS of every window is taken from the application name.
    QCoreApplication::setApplicationName(ToQString(m_hostClass));
    QApplication::setQuitOnLastWindowClosed(false);
    // Font strings are mapped to installed families where they are applied;
    // a QFont made from the stored name directly falls back the same way.
    const QString standIn =
        QString::fromStdString(ombrilo::fonts::InstalledFamily(ombrilo::fonts::kProgramDefaultFace));
    QFont::insertSubstitution(QStringLiteral("微软雅黑"), standIn);
    QFont::insertSubstitution(QStringLiteral("Microsoft YaHei"), standIn);
    m_defFont = L"face:微软雅黑,size:14";
    RegisterKitControls(*this);
    m_eventFilter = CreateKitEventFilter(this);
    if (m_qapp) m_qapp->installEventFilter(m_eventFilter);
    StartTestProbe();
    // Screens added, removed or resized: every window hears WM_DISPLAYCHANGE
    // with the primary screen's new size.
    auto notify = [] {
        QScreen* s = QGuiApplication::primaryScreen();
        LPARAM lp = s ? MAKELPARAM(s->geometry().width(), s->geometry().height()) : 0;
        for (HWND h : handles::All()) PostMessage(h, WM_DISPLAYCHANGE, 32, lp);
    };
    auto watch = [this, notify](QScreen* s) { QObject::connect(s, &QScreen::geometryChanged, m_eventFilter, notify); };
    if (m_qapp) {
        for (QScreen* s : QGuiApplication::screens()) watch(s);
        QObject::connect(m_qapp, &QGuiApplication::screenAdded, m_eventFilter, [watch, notify](QScreen* s) {
            watch(s);
            notify();
        });
        QObject::connect(m_qapp, &QGuiApplication::screenRemoved, m_eventFilter, notify);
        QObject::connect(m_qapp, &QGuiApplication::primaryScreenChanged, m_eventFilter, notify);
    }
}

SApplication::~SApplication() {
    if (m_qapp && m_eventFilter) m_qapp->removeEventFilter(m_eventFilter);
    delete m_eventFilter;
    m_skinPools.clear();
    m_stylePools.clear();
    if (m_ownsQApp) delete m_qapp;
    g_app = nullptr;
}

SApplication* SApplication::getSingletonPtr() { return g_app; }

bool SApplication::RegisterFactory(const SStringW& tag, std::function<SWindow*()> make) {
    m_factories[Lower(tag)] = std::move(make);
    return true;
}

SWindow* SApplication::CreateWindowByName(const SStringW& tag) const {
    auto it = m_factories.find(Lower(tag));
    if (it != m_factories.end()) return it->second();
    if (Lower(tag) == L"window" || Lower(tag) == L"root") return new SWindow();
    return nullptr;
}

void SApplication::AddResProvider(std::shared_ptr<IResProvider> p, const SStringW& uidef) {
    if (!p) return;
    m_providers.push_back(std::move(p));
    if (!uidef.empty()) LoadUiDef(uidef);
}

void SApplication::RemoveResProvider(IResProvider* p) {
    for (auto it = m_providers.begin(); it != m_providers.end(); ++it)
        if (it->get() == p) {
            m_providers.erase(it);
            return;
        }
}

bool SApplication::HasResource(const SStringW& type, const SStringW& name) const {
    for (auto it = m_providers.rbegin(); it != m_providers.rend(); ++it)
        if ((*it)->HasResource(type, name)) return true;
    return false;
}

bool SApplication::GetRawData(const SStringW& type, const SStringW& name, std::string& out) const {
    for (auto it = m_providers.rbegin(); it != m_providers.rend(); ++it)
        if ((*it)->GetRawData(type, name, out)) return true;
    return false;
}

SStringW SApplication::GetResEntryAttr(const SStringW& type, const SStringW& name, const SStringW& attr) const {
    for (auto it = m_providers.rbegin(); it != m_providers.rend(); ++it)
        if ((*it)->HasResource(type, name)) return (*it)->GetEntryAttr(type, name, attr);
    return SStringW();
}

bool SApplication::LoadXmlDocument(pugi::xml_document& doc, const SStringW& type, const SStringW& name) const {
    std::string data;
    if (!GetRawData(type, name, data)) return false;
    return bool(doc.load_buffer(data.data(), data.size()));
}

bool SApplication::LoadXmlDocument(pugi::xml_document& doc, const SStringW& resId) const {
    int c = resId.Find(L':');
    if (c <= 0 || c == resId.GetLength() - 1) return false;
    return LoadXmlDocument(doc, resId.Left(c), resId.Mid(c + 1));
}

QImage SApplication::LoadImage(const SStringW& resId) const {
    SStringW type, name;
    SplitResId(resId, L"PNG", type, name);
    std::string data;
    if (!GetRawData(type, name, data)) return QImage();
    QImage img = QImage::fromData(reinterpret_cast<const uchar*>(data.data()), int(data.size()));
    return img.isNull() ? img : img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

bool SApplication::LoadUiDef(const SStringW& resId) {
    pugi::xml_document doc;
    if (!LoadXmlDocument(doc, resId)) return false;
    pugi::xml_node root = doc.document_element();
    if (auto f = root.child("font")) {
        SStringW face = Utf82W(f.attribute("face").value());
        int size = f.attribute("size").as_int(14);
        SetDefFontString(SStringW::Fmt(L"face:%ls,size:%d", face.c_str(), size));
    }
    // Each table either names its own resource (src) or holds its entries.
    auto table = [&](const char* tag, auto&& load) {
        pugi::xml_node n = root.child(tag);
        if (!n) return;
        pugi::xml_document sub;
        if (auto src = n.attribute("src")) {
            if (!LoadXmlDocument(sub, Utf82W(src.value()))) return;
            n = sub.child(tag);
        }
        load(n);
    };
    table("string", [&](const pugi::xml_node& n) { LoadStrings(n); });
    table("color", [&](const pugi::xml_node& n) { LoadColors(n); });
    table("skin", [&](const pugi::xml_node& n) { m_globalSkins.LoadSkins(n); });
    table("style", [&](const pugi::xml_node& n) { m_globalStyles.LoadStyles(n); });
    for (auto o : root.child("objattr").children()) {
        AttrList attrs;
        for (auto a : o.attributes()) attrs.emplace_back(Utf82W(a.name()), Utf82W(a.value()));
        m_objAttrs[Lower(Utf82W(o.name()))] = std::move(attrs);
    }
    return true;
}

const AttrList* SApplication::GetObjDefAttr(const SStringW& tag) const {
    auto it = m_objAttrs.find(Lower(tag));
    return it == m_objAttrs.end() ? nullptr : &it->second;
}

void SApplication::SetDefFontString(const SStringW& f) { m_defFont = f; }

QFont SApplication::GetDefFont() const {
    QFont f = QApplication::font();
    ApplyFontString(f, m_defFont);
    return f;
}

SStringW SApplication::ResolveFontFace(const SStringW& face) const { return m_translator.FontFace(face); }

void SApplication::PushSkinPool(std::shared_ptr<SSkinPool> p) {
    if (p) m_skinPools.push_back(std::move(p));
}
void SApplication::PopSkinPool(const SSkinPool* p) {
    for (auto it = m_skinPools.begin(); it != m_skinPools.end(); ++it)
        if (it->get() == p) {
            m_skinPools.erase(it);
            return;
        }
}
std::shared_ptr<ISkinObj> SApplication::GetSkin(const SStringW& name) const {
    if (name.empty()) return nullptr;
    for (auto it = m_skinPools.rbegin(); it != m_skinPools.rend(); ++it)
        if (auto s = (*it)->Get(name)) return s;
    if (auto s = m_globalSkins.Get(name)) return s;
    return m_sysSkins.Get(name);
}

void SApplication::PushStylePool(std::shared_ptr<SStylePool> p) {
    if (p) m_stylePools.push_back(std::move(p));
}
void SApplication::PopStylePool(const SStylePool* p) {
    for (auto it = m_stylePools.begin(); it != m_stylePools.end(); ++it)
        if (it->get() == p) {
            m_stylePools.erase(it);
            return;
        }
}
const AttrList* SApplication::GetStyle(const SStringW& name) const {
    for (auto it = m_stylePools.rbegin(); it != m_stylePools.rend(); ++it)
        if (auto* s = (*it)->Get(name)) return s;
    return m_globalStyles.Get(name);
}

AttrList SApplication::GetNodeAttributes(const pugi::xml_node& node) {
    AttrList attrs;
    if (const SApplication* app = getSingletonPtr())
        for (auto& c : SplitList(Utf82W(node.attribute("class").value()), L','))
            if (const AttrList* ca = app->GetStyle(c)) attrs.insert(attrs.end(), ca->begin(), ca->end());
    for (auto a : node.attributes()) {
        if (std::string(a.name()) == "class") continue;
        attrs.emplace_back(Utf82W(a.name()), Utf82W(a.value()));
    }
    return attrs;
}

int SApplication::LoadColors(const pugi::xml_node& n) {
    int count = 0;
    for (auto c : n.children()) {
        if (c.type() != pugi::node_element) continue;
        auto v = ParseColor(Utf82W(c.attribute("value").value()));
        if (!v) continue;
        m_colors[Utf82W(c.name())] = *v;
        ++count;
    }
    return count;
}

int SApplication::LoadStrings(const pugi::xml_node& n) {
    int count = 0;
    for (auto c : n.children()) {
        if (c.type() != pugi::node_element) continue;
        m_strings[Utf82W(c.name())] = Utf82W(c.attribute("value").value());
        ++count;
    }
    return count;
}

std::optional<COLORREF> SApplication::GetNamedColor(const SStringW& name) const {
    auto it = m_colors.find(name);
    if (it == m_colors.end()) return std::nullopt;
    return it->second;
}

std::optional<SStringW> SApplication::GetNamedString(const SStringW& name) const {
    auto it = m_strings.find(name);
    if (it == m_strings.end()) return std::nullopt;
    return it->second;
}

SStringW SApplication::ResolveValue(const SStringW& v) const {
    if (v.rfind(L"@string/", 0) == 0) {
        auto s = GetNamedString(v.Mid(8));
        return s ? *s : v;
    }
    if (v.rfind(L"@color/", 0) == 0) {
        auto c = GetNamedColor(v.Mid(7));
        if (!c) return v;
        return SStringW::Fmt(L"rgba(%d,%d,%d,%d)", GetRValue(*c), GetGValue(*c), GetBValue(*c), GetAValue(*c));
    }
    return v;
}

int SApplication::Run(HWND hMainWnd) {
    m_mainWnd = hMainWnd;
    if (!IsWindow(hMainWnd)) return -1;
    m_running = true;
    const int rc = QApplication::exec();
    m_running = false;
    return rc;
}

void SApplication::EndRun(int code) {
    // Not quit(): that asks every visible window to close first and keeps
    // the loop running when one stays, with the main window already gone.
    if (m_running) QCoreApplication::exit(code);
}

void SApplication::AddMessageFilter(IMessageFilter* f) {
    if (f && std::find(m_filters.begin(), m_filters.end(), f) == m_filters.end()) m_filters.push_back(f);
}

void SApplication::RemoveMessageFilter(IMessageFilter* f) {
    m_filters.erase(std::remove(m_filters.begin(), m_filters.end(), f), m_filters.end());
}

bool SApplication::RunMessageFilters(MSG* msg) {
    auto filters = m_filters;  // a filter may remove itself
    for (auto* f : filters)
        if (f->FilterMessage(msg)) return true;
    return false;
}

}  // namespace SOUI
