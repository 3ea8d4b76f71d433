#pragma once
// The kit's application object: the message loop, the element factories,
// resources, translator, skin/style pools, named values, message filters
// and the real-window handler.
#include "platform/soui/SResProvider.h"
#include "platform/soui/SSkin.h"
#include "platform/soui/SStylePool.h"
#include "platform/soui/STranslator.h"
#include "platform/soui/SWindow.h"
#include "platform/soui/SouiTypes.h"

#include <QImage>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QApplication;
class QObject;
class QFont;

namespace pugi {
class xml_document;
class xml_node;
}  // namespace pugi

namespace SOUI {

class SRealWnd;

class IMessageFilter {
public:
    virtual ~IMessageFilter() = default;
    // true swallows the message.
    virtual BOOL FilterMessage(MSG* msg) = 0;
};

class IRealWndHandler {
public:
    virtual ~IRealWndHandler() = default;
    // Returns the handle of a host created with WS_CHILD (or 0 for none).
    virtual HWND OnRealWndCreate(SRealWnd* wnd) = 0;
    virtual void OnRealWndDestroy(SRealWnd* wnd) = 0;
    virtual BOOL OnRealWndInit(SRealWnd* wnd) { return FALSE; }
    // FALSE: the kit keeps the child at the element's rectangle.
    virtual BOOL OnRealWndSize(SRealWnd* wnd) { return FALSE; }
};

// Answers geometry questions of the user-journey tests on the socket named by
// OMBRILO_TEST_PROBE; nothing without it.
void StartTestProbe();

class SApplication {
public:
    // Creates the QApplication (high-DPI scaling off, LC_NUMERIC "C") unless
    // one exists; hostClassName becomes the X11 WM_CLASS of every host.
    SApplication(int& argc, char** argv, const SStringW& hostClassName = L"SOUIHOST");
    ~SApplication();
    SApplication(const SApplication&) = delete;
    SApplication& operator=(const SApplication&) = delete;

    static SApplication* getSingletonPtr();
    static SApplication& getSingleton() { return *getSingletonPtr(); }
    const SStringW& GetHostClassName() const { return m_hostClass; }

    // Element factories; tags compare without regard to case.
    template <class T>
    bool RegisterWindowClass() {
        return RegisterFactory(T::GetClassName(), [] { return static_cast<SWindow*>(new T()); });
    }
    bool RegisterFactory(const SStringW& tag, std::function<SWindow*()> make);
    SWindow* CreateWindowByName(const SStringW& tag) const;

    // Resources. Providers added later are searched first. A non-empty uidef
    // ("uidef:xml_init") is loaded from the providers once this one is added.
    void AddResProvider(std::shared_ptr<IResProvider> p, const SStringW& uidef = L"uidef:xml_init");
    void RemoveResProvider(IResProvider* p);
    bool HasResource(const SStringW& type, const SStringW& name) const;
    bool GetRawData(const SStringW& type, const SStringW& name, std::string& out) const;
    SStringW GetResEntryAttr(const SStringW& type, const SStringW& name, const SStringW& attr) const;
    bool LoadXmlDocument(pugi::xml_document& doc, const SStringW& type, const SStringW& name) const;
    // "type:name"; false for a value that does not split in two.
    bool LoadXmlDocument(pugi::xml_document& doc, const SStringW& resId) const;
    // Picture "type:name" as premultiplied ARGB; null image when missing.
    QImage LoadImage(const SStringW& resId) const;

    // UI definition: default font, value tables and objattr defaults.
    bool LoadUiDef(const SStringW& resId);
    const AttrList* GetObjDefAttr(const SStringW& tag) const;
    QFont GetDefFont() const;
    void SetDefFontString(const SStringW& fontString);

    // Translation.
    STranslatorMgr& GetTranslator() { return m_translator; }
    SStringW tr(const SStringW& source, const SStringW& context) const { return m_translator.tr(source, context); }
    // Language font replacement, then the installed substitute face.
    SStringW ResolveFontFace(const SStringW& face) const;

    // Skins: private pools (newest first), the global pool, system skins.
    SSkinPool& GetGlobalSkinPool() { return m_globalSkins; }
    SSkinPool& GetSystemSkinPool() { return m_sysSkins; }
    void PushSkinPool(std::shared_ptr<SSkinPool> p);
    void PopSkinPool(const SSkinPool* p);
    std::shared_ptr<ISkinObj> GetSkin(const SStringW& name) const;

    // Style classes: private pools (newest first), then the global pool.
    SStylePool& GetGlobalStylePool() { return m_globalStyles; }
    void PushStylePool(std::shared_ptr<SStylePool> p);
    void PopStylePool(const SStylePool* p);
    const AttrList* GetStyle(const SStringW& className) const;
    // A layout node's attributes as they apply: its style classes' in their
    // order, then its own, later ones winning; "class" itself left out.
    // Without an application, its own only.
    static AttrList GetNodeAttributes(const pugi::xml_node& node);

    // Named colours (@color/x) and strings (@string/x).
    int LoadColors(const pugi::xml_node& colorNode);
    int LoadStrings(const pugi::xml_node& stringNode);
    std::optional<COLORREF> GetNamedColor(const SStringW& name) const;
    std::optional<SStringW> GetNamedString(const SStringW& name) const;
    // Resolves @string/ and @color/ references; other values pass unchanged.
    SStringW ResolveValue(const SStringW& v) const;

    void SetRealWndHandler(IRealWndHandler* h) { m_realWndHandler = h; }
    IRealWndHandler* GetRealWndHandler() const { return m_realWndHandler; }

    // The message loop: runs until the main window is destroyed.
    int Run(HWND hMainWnd);
    HWND GetMainWnd() const { return m_mainWnd; }
    // Ends Run and every loop nested in it (dialogs, pickers); those opened
    // afterwards return at once. Nothing is asked to close. Called when the
    // main window is destroyed; does nothing outside Run.
    void EndRun(int code);
    SApplication* GetMessageLoop() { return this; }
    void AddMessageFilter(IMessageFilter* f);
    void RemoveMessageFilter(IMessageFilter* f);
    // Offers msg to the filters; true when one swallowed it.
    bool RunMessageFilters(MSG* msg);

    // X11: whether a compositing manager runs, and the display connection
    // (Display*) for native helpers; null off X11.
    bool HasCompositor() const;
    void* GetX11Display() const;
    // Makes Qt's idea of a shown top-level's place agree with the server's.
    // True when they differed and Qt was told.
    bool SyncWindowPosition(QWidget* top) const;
    // Without a compositor the X server leaves a moved window's pixels where
    // it stood until the windows it uncovered repaint. This has the server
    // carry out every request made so far, repaints at once what this
    // program's shown top-levels (but except) have inside rc (screen
    // coordinates), and waits until the server has drawn it: a screen grab
    // made afterwards on any connection sees them.
    void RepaintUncovered(const CRect& rc, const QWidget* except) const;
    // Puts the shown top-levels that have a window layer in their order
    // (SHostWnd::SetWindowLayer); soon, after the current event, and again
    // until the server shows that order.
    void ScheduleRestack();

private:
    QApplication* m_qapp = nullptr;
    bool m_ownsQApp = false;
    SStringW m_hostClass;
    std::map<SStringW, std::function<SWindow*()>> m_factories;  // lower-case tag
    std::vector<std::shared_ptr<IResProvider>> m_providers;
    std::map<SStringW, AttrList> m_objAttrs;  // lower-case tag
    SStringW m_defFont;
    STranslatorMgr m_translator;
    SSkinPool m_globalSkins, m_sysSkins;
    std::vector<std::shared_ptr<SSkinPool>> m_skinPools;
    SStylePool m_globalStyles;
    std::vector<std::shared_ptr<SStylePool>> m_stylePools;
    std::map<SStringW, COLORREF> m_colors;
    std::map<SStringW, SStringW> m_strings;
    IRealWndHandler* m_realWndHandler = nullptr;
    std::vector<IMessageFilter*> m_filters;
    HWND m_mainWnd = 0;
    bool m_running = false;
    QObject* m_eventFilter = nullptr;
    friend class SHostWnd;
};

}  // namespace SOUI
