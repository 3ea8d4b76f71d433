#pragma once
// Host windows (a top-level window built from a layout, with a message map)
// and modal dialogs.
#include "platform/soui/SMessage.h"
#include "platform/soui/SStylePool.h"
#include "platform/soui/SWindow.h"

#include <QPointer>

#include <map>
#include <memory>
#include <vector>

class QWidget;
class QEventLoop;

namespace pugi {
class xml_node;
}

namespace SOUI {

class SSkinPool;
class HostWidget;
class IDropTarget;

// A key with modifiers, parsed from "esc", "enter", "n", "F5", "ctrl+x" ...
struct SAccelerator {
    int key = 0;        // Qt key code
    int modifiers = 0;  // Qt::KeyboardModifiers bits (shift, ctrl, alt)
    bool IsValid() const { return key != 0; }
    bool operator==(const SAccelerator& o) const { return key == o.key && modifiers == o.modifiers; }
    static SAccelerator Parse(const SStringW& text);
};

// The host's tooltip object (every program window installs its own).
struct TIPID {
    SWND dwHi = 0;
    uintptr_t dwLow = 0;
};
class IToolTip {
public:
    virtual ~IToolTip() = default;
    // true swallows the message.
    virtual BOOL FilterMessage(MSG* msg) = 0;
    // rc in host client coordinates.
    virtual void SetTip(const TIPID& id, const CRect& rc, const SStringW& text, int scale) = 0;
    virtual void ClearTip() = 0;
    virtual void RelayMouseMessage(const MSG* msg) = 0;
};

// Called about every 10 ms while registered with a host.
class ITimelineHandler {
public:
    virtual ~ITimelineHandler() = default;
    virtual void OnNextFrame() = 0;
};

class IAcceleratorTarget {
public:
    virtual ~IAcceleratorTarget() = default;
    // true when the key was used.
    virtual bool OnAcceleratorPressed(const SAccelerator& acc) = 0;
};

// Message map helpers. Each entry marks the message handled before calling
// its handler; a handler may call SetMsgHandled(FALSE) to let the next
// entry (or the base, or the defaults) see it.
#define BEGIN_MSG_MAP_EX(theClass)                                                                                 \
public:                                                                                                            \
    BOOL ProcessWindowMessage(::SOUI::HWND hWnd, ::SOUI::UINT uMsg, ::SOUI::WPARAM wParam, ::SOUI::LPARAM lParam,  \
                              ::SOUI::LRESULT& lResult, ::SOUI::DWORD = 0) override {                              \
        (void)hWnd;                                                                                                \
        BOOL bOldMsgHandled = IsMsgHandled();                                                                      \
        BOOL bRet = _ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult);                                    \
        SetMsgHandled(bOldMsgHandled);                                                                             \
        return bRet;                                                                                               \
    }                                                                                                              \
    BOOL _ProcessWindowMessage(::SOUI::HWND hWnd, ::SOUI::UINT uMsg, ::SOUI::WPARAM wParam, ::SOUI::LPARAM lParam, \
                               ::SOUI::LRESULT& lResult) {                                                         \
        (void)hWnd;                                                                                                \
        (void)wParam;                                                                                              \
        (void)lParam;
// func: LRESULT (UINT, WPARAM, LPARAM)
#define MESSAGE_HANDLER_EX(msg, func)         \
    if (uMsg == (msg)) {                      \
        SetMsgHandled(TRUE);                  \
        lResult = func(uMsg, wParam, lParam); \
        if (IsMsgHandled()) return TRUE;      \
    }
#define MESSAGE_RANGE_HANDLER_EX(first, last, func) \
    if (uMsg >= (first) && uMsg <= (last)) {        \
        SetMsgHandled(TRUE);                        \
        lResult = func(uMsg, wParam, lParam);       \
        if (IsMsgHandled()) return TRUE;            \
    }
// func: void (UINT_PTR id)
#define MSG_WM_TIMER(func)               \
    if (uMsg == ::SOUI::WM_TIMER) {      \
        SetMsgHandled(TRUE);             \
        func(wParam);                    \
        lResult = 0;                     \
        if (IsMsgHandled()) return TRUE; \
    }
// func: void ()
#define MSG_WM_CLOSE(func) MSG_VOID_HANDLER(::SOUI::WM_CLOSE, func)
#define MSG_WM_DESTROY(func) MSG_VOID_HANDLER(::SOUI::WM_DESTROY, func)
#define MSG_VOID_HANDLER(msg, func)      \
    if (uMsg == (msg)) {                 \
        SetMsgHandled(TRUE);             \
        func();                          \
        lResult = 0;                     \
        if (IsMsgHandled()) return TRUE; \
    }
// func: BOOL (HWND focus, LPARAM)
#define MSG_WM_INITDIALOG(func)                       \
    if (uMsg == ::SOUI::WM_INITDIALOG) {              \
        SetMsgHandled(TRUE);                          \
        lResult = func(::SOUI::HWND(wParam), lParam); \
        if (IsMsgHandled()) return TRUE;              \
    }
// func: void (UINT notifyCode, int id, HWND ctl)
#define MSG_WM_COMMAND(func)                                                        \
    if (uMsg == ::SOUI::WM_COMMAND) {                                               \
        SetMsgHandled(TRUE);                                                        \
        func(::SOUI::HIWORD(wParam), ::SOUI::LOWORD(wParam), ::SOUI::HWND(lParam)); \
        lResult = 0;                                                                \
        if (IsMsgHandled()) return TRUE;                                            \
    }
// func: void (UINT sc, CPoint)
#define MSG_WM_SYSCOMMAND(func)                                                                                 \
    if (uMsg == ::SOUI::WM_SYSCOMMAND) {                                                                        \
        SetMsgHandled(TRUE);                                                                                    \
        func(::SOUI::UINT(wParam), ::SOUI::CPoint(::SOUI::GET_X_LPARAM(lParam), ::SOUI::GET_Y_LPARAM(lParam))); \
        lResult = 0;                                                                                            \
        if (IsMsgHandled()) return TRUE;                                                                        \
    }
#define CHAIN_MSG_MAP(theBase) \
    if (theBase::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult)) return TRUE;
#define END_MSG_MAP() \
    return FALSE;     \
    }

// Event map helpers (OnEvent): matched by event id and sender name or id.
#define EVENT_MAP_BEGIN() \
public:                   \
    BOOL OnEvent(::SOUI::EventArgs* pEvt) override {
#define EVENT_NAME_COMMAND(name, func)                                  \
    if (pEvt->GetID() == ::SOUI::EVT_CMD && pEvt->nameFrom == (name)) { \
        func();                                                         \
        return TRUE;                                                    \
    }
#define EVENT_ID_COMMAND(id, func)                                  \
    if (pEvt->GetID() == ::SOUI::EVT_CMD && pEvt->idFrom == (id)) { \
        func();                                                     \
        return TRUE;                                                \
    }
// func: void (EventArgs*)
#define EVENT_NAME_HANDLER(name, evtId, func)                   \
    if (pEvt->GetID() == (evtId) && pEvt->nameFrom == (name)) { \
        func(pEvt);                                             \
        return TRUE;                                            \
    }
#define EVENT_MAP_END() \
    return FALSE;       \
    }
#define EVENT_MAP_BREAK() \
    return FALSE;         \
    }
#define CHAIN_EVENT_MAP(theBase) \
    if (theBase::OnEvent(pEvt)) return TRUE;

class SHostWnd : public IMsgTarget {
public:
    // layout: resource "LAYOUT:name" (a name alone means type LAYOUT); empty
    // gives a root without content.
    explicit SHostWnd(const SStringW& layout = SStringW());
    ~SHostWnd() override;
    SHostWnd(const SHostWnd&) = delete;
    SHostWnd& operator=(const SHostWnd&) = delete;

    HWND m_hWnd = 0;
    operator HWND() const { return m_hWnd; }

    // Builds the layout, then sends WM_CREATE. owner != 0 makes a transient
    // window of it; WS_CHILD embeds it in the owner (real-window use). cx/cy 0
    // take the layout's size.
    HWND Create(HWND owner, DWORD style = 0, DWORD exStyle = 0, int x = 0, int y = 0, int cx = 0, int cy = 0);
    HWND CreateEx(HWND owner, DWORD style, DWORD exStyle, int x, int y, int cx, int cy, pugi::xml_node* xml);
    // Sends WM_DESTROY, kills the handle at once, deletes the widget later,
    // then calls OnFinalMessage.
    BOOL DestroyWindow();

    // The message map; handlers set lResult and return TRUE when handled.
    virtual BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                                      DWORD msgMapID = 0) {
        return FALSE;
    }
    // The event map (unhandled element events end here).
    virtual BOOL OnEvent(EventArgs* e) { return FALSE; }
    virtual void OnFinalMessage(HWND hWnd) {}
    // Builds the tree from the layout's <SOUI> node; overridable.
    virtual BOOL InitFromXml(const pugi::xml_node& xmlRoot, int nWidth, int nHeight);

    void SetMsgHandled(BOOL h) { m_msgHandled = h; }
    BOOL IsMsgHandled() const { return m_msgHandled; }

    LRESULT SendMessage(UINT msg, WPARAM wp = 0, LPARAM lp = 0);
    BOOL PostMessage(UINT msg, WPARAM wp = 0, LPARAM lp = 0);
    LRESULT DispatchMsg(UINT msg, WPARAM wp, LPARAM lp) override;
    virtual LRESULT DefWindowProc(UINT msg, WPARAM wp, LPARAM lp);

    SWindow* GetRoot() const { return m_root; }
    SWindow* FindChildByName(const SStringW& name, int depth = -1) const;
    SWindow* FindChildByID(int id, int depth = -1) const;
    template <class T>
    T* FindChildByName2(const SStringW& name, int depth = -1) const {
        return m_root ? m_root->FindChildByName2<T>(name, depth) : nullptr;
    }
    // The program's own stacking of its top-levels, lowest first. Shown
    // windows of a layer stay above every shown window of a lower one
    // whenever any of them is shown or raised; kLayerNone leaves a window to
    // the window manager. A hint is kept right above its owner instead.
    enum WindowLayer {
        kLayerNone = -1,
        kLayerBall = 1,     // the floating ball
        kLayerBoard = 2,    // full-screen overlays and boards
        kLayerToolbar = 4,  // toolbars and their pop-ups
        kLayerPrompt = 5,   // modal prompts
        kLayerHint = 100,   // right above its owner (a hint, the magnifier over its overlay), hidden with it
    };
    void SetWindowLayer(int layer);
    // Always on top or not, keeping the native window (a video surface in it
    // stays attached).
    void SetStaysOnTop(bool top);
    int GetWindowLayer() const { return m_layer; }
    const SStringW& GetName() const { return m_hostName; }
    const SStringW& GetLayoutId() const { return m_layoutId; }
    SStringW GetTrCtx() const { return m_trCtx.empty() ? m_hostName : m_trCtx; }

    // Host timers: WM_TIMER(id) in the message map; setting an id again
    // restarts it.
    BOOL SetTimer(uintptr_t id, UINT elapse);
    BOOL KillTimer(uintptr_t id);

    void UpdateLayout();
    void RequestRelayout();
    int GetScale() const { return 100; }

    // Window functions.
    BOOL ShowWindow(int cmd);
    BOOL IsWindowVisible() const;
    BOOL IsIconic() const;
    BOOL IsZoomed() const;
    BOOL MoveWindow(int x, int y, int w, int h, BOOL repaint = TRUE);
    BOOL SetWindowPos(HWND after, int x, int y, int cx, int cy, UINT flags);
    CRect GetWindowRect() const;  // screen
    CRect GetClientRect() const;
    void ClientToScreen(POINT* pt) const;
    void ScreenToClient(POINT* pt) const;
    void CenterWindow(HWND parent = 0);
    void SetWindowText(const SStringW& text);
    SStringW GetWindowText() const;
    BOOL EnableWindow(BOOL enable);
    BOOL IsWindowEnabled() const;
    void SetForegroundWindow();
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    // WS_EX_TRANSPARENT (mouse-through) and WS_EX_TOPMOST can change at run time.
    void ModifyExStyle(DWORD remove, DWORD add);
    // Whole-window opacity 0-255.
    void SetWindowAlpha(BYTE alpha);
    void AnimateHostWindow(DWORD ms, DWORD flags);

    // Caption behaviour (driven by caption elements).
    void BeginCaptionMove(const QPoint& globalPos);
    void CaptionMoveTo(const QPoint& globalPos);
    void EndCaptionMove();
    BOOL IsResizable() const { return m_resizable; }

    // Private skin and style pools of this window (from its layout).
    SStylePool* GetPrivateStylePool() const { return m_stylePool.get(); }

    // Per-host keys, checked before the focused element sees the key.
    // The tooltip object (not owned); null for none.
    void SetToolTip(IToolTip* tip);
    IToolTip* GetToolTip() const { return m_toolTip; }
    void OnElementTipChanged(SWindow* w);
    // Mouse messages reach the tooltip; the element under the mouse sets it.
    void UpdateTipElement(SWindow* under);

    void RegisterTimelineHandler(ITimelineHandler* h);
    void UnregisterTimelineHandler(ITimelineHandler* h);

    // What is dragged onto one of this window's elements goes to target (not
    // owned); a new registration replaces the element's old one. FALSE for
    // an element this window does not hold or a null target.
    BOOL RegisterDragDrop(SWND swnd, IDropTarget* target);
    BOOL RevokeDragDrop(SWND swnd);

    void RegisterAccelerator(const SAccelerator& acc, IAcceleratorTarget* target);
    void UnregisterAccelerator(const SAccelerator& acc, IAcceleratorTarget* target);
    bool ProcessAccelerator(const SAccelerator& acc);

    // Kit internals: the widget behind the handle; the X window id.
    QWidget* GetHostWidget() const;
    uintptr_t GetNativeWindowId() const;
    // Event routing from elements.
    BOOL HandleEvent(EventArgs* e);

protected:
    virtual BOOL OnDefaultEvent(EventArgs* e) { return FALSE; }
    void ApplyHostAttributes(const pugi::xml_node& xmlRoot);
    void RefitToContent();
    // Sends the window's whole rectangle, as the kit has it, to its native
    // window (see the definition).
    void PushNativeGeometry();
    // The destroy sequence; widgetDying when Qt is deleting the widget itself
    // (a parent widget went), which must then be left alone.
    BOOL DestroyHost(bool widgetDying);

    SStringW m_layoutId;
    SWindow* m_root = nullptr;
    // Guarded: a child's widget may be deleted by Qt with its parent.
    QPointer<HostWidget> m_widget;
    BOOL m_msgHandled = FALSE;
    DWORD m_style = 0, m_exStyle = 0;
    SStringW m_hostName, m_title, m_trCtx;
    int m_width = 0, m_height = 0;  // -1 fits the content
    CSize m_minSize;
    bool m_resizable = false, m_translucent = false, m_toolWindow = false, m_appWnd = true;
    int m_resizeMargin = 4;
    int m_alpha = 255;
    int m_layer = kLayerNone;
    std::shared_ptr<SSkinPool> m_skinPool;
    std::shared_ptr<SStylePool> m_stylePool;
    std::map<uintptr_t, int> m_timers;  // kit id -> Qt id
    std::vector<std::pair<SAccelerator, IAcceleratorTarget*>> m_accels;
    IToolTip* m_toolTip = nullptr;
    SWND m_tipSwnd = 0;
    std::vector<ITimelineHandler*> m_timeline;
    int m_timelineTimer = 0;
    bool m_layoutPending = false;
    bool m_inLayout = false;
    // caption move
    bool m_moving = false;
    QPoint* m_moveStart = nullptr;
    // Expires with the object: a handler may delete its own window object.
    std::shared_ptr<int> m_life = std::make_shared<int>(0);
    CRect m_moveStartRect;
    friend class HostWidget;
    friend class KitEventFilter;
};

class SHostDialog : public SHostWnd {
public:
    using SHostWnd::SHostWnd;
    ~SHostDialog() override;
    // Creates the window with the owner, sends WM_INITDIALOG, shows it,
    // disables a real owner, runs a nested loop until EndDialog, re-enables
    // the owner, destroys the window and returns the code.
    virtual int DoModal(HWND owner = 0);
    // Ends this dialog's loop (a loop nested inside it returns first); without
    // a loop it only hides the window.
    virtual void EndDialog(int code);
    bool IsModal() const { return m_loop != nullptr; }
    LRESULT DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

protected:
    BOOL OnDefaultEvent(EventArgs* e) override;
    QEventLoop* m_loop = nullptr;
    int m_result = 0;
    bool m_ended = false;
};

}  // namespace SOUI

namespace SOUI {

// Window functions on handles (main thread). The desktop handle answers
// with the primary screen; other unknown handles fail.
BOOL ShowWindow(HWND h, int cmd);
BOOL IsWindowVisible(HWND h);
BOOL IsIconic(HWND h);
BOOL IsWindowEnabled(HWND h);
BOOL GetWindowRect(HWND h, RECT* rc);
BOOL GetClientRect(HWND h, RECT* rc);
BOOL MoveWindow(HWND h, int x, int y, int w, int hgt, BOOL repaint = TRUE);
BOOL SetWindowPos(HWND h, HWND after, int x, int y, int cx, int cy, UINT flags);
BOOL EnableWindow(HWND h, BOOL enable);
BOOL DestroyWindow(HWND h);
BOOL SetForegroundWindow(HWND h);
BOOL SetWindowText(HWND h, const wchar_t* text);

BOOL GetCursorPos(POINT* pt);
// High bit set while the key or button is down.
enum : int {
    VK_LBUTTON = 0x01,
    VK_RBUTTON = 0x02,
    VK_MBUTTON = 0x04,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12
};
int16_t GetKeyState(int vk);
using HCURSOR = intptr_t;
enum : int {
    IDC_ARROW = 32512,
    IDC_IBEAM = 32513,
    IDC_WAIT = 32514,
    IDC_CROSS = 32515,
    IDC_SIZENWSE = 32642,
    IDC_SIZENESW = 32643,
    IDC_SIZEWE = 32644,
    IDC_SIZENS = 32645,
    IDC_SIZEALL = 32646,
    IDC_HAND = 32649,
    IDC_HELP = 32651,
};
HCURSOR LoadCursor(void* instance, int id);
// Sets the cursor of the kit window under the mouse.
HCURSOR SetCursor(HCURSOR cursor);
SHostWnd* HostFromHandle(HWND h);

enum : UINT {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_SYSTEMMODAL = 0x1000,
    MB_TOPMOST = 0x40000,
};
// A message box run in a nested loop (no window modality): IDOK, IDCANCEL,
// IDYES or IDNO; closing it gives IDCANCEL (IDOK for a plain OK box).
int MessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type);

}  // namespace SOUI
