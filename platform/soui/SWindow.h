#pragma once
// The kit element: a light (non-native) widget carrying the kit's state:
// name, id, attributes, style, skin, check/hover/push state, translation
// context, layout parameters and its event set.
#include "platform/soui/SEvents.h"
#include "platform/soui/SString.h"
#include "platform/soui/SouiTypes.h"

#include <QWidget>

#include <map>
#include <memory>
#include <vector>

namespace pugi {
class xml_node;
}

namespace SOUI {

class ISkinObj;
class SHostWnd;

using AttrList = std::vector<std::pair<SStringW, SStringW>>;

// Declares the kit class name of an element class and its "is class" chain.
#define SOUI_CLASS_NAME(theClass, baseClass, className)                          \
public:                                                                          \
    static const wchar_t* GetClassName() { return className; }                   \
    const wchar_t* GetObjectClass() const override { return className; }         \
    bool IsClass(const wchar_t* name) const override {                           \
        return ::SOUI::EqualNoCase(name, className) || baseClass::IsClass(name); \
    }

bool EqualNoCase(const wchar_t* a, const wchar_t* b);

// One item of a pos attribute.
struct PosItem {
    enum Ref { kStart, kEnd, kPrevEnd, kPrevStart, kSize, kCenter } ref = kStart;
    int value = 0;
};

// A width or height value: a pixel number, or one of these.
enum : int { SIZE_WRAP_CONTENT = -1, SIZE_MATCH_PARENT = -2 };

struct LayoutParam {
    std::vector<PosItem> pos;
    int width = SIZE_WRAP_CONTENT, height = SIZE_WRAP_CONTENT;
    bool widthSet = false, heightSet = false;
    float offsetX = 0, offsetY = 0;
    float weight = 0;
    CRect extend;
};

enum class LayoutKind { Anchor, VBox, HBox };
enum : int { GRAVITY_START = 0, GRAVITY_CENTER = 1, GRAVITY_END = 2 };

struct SwndStyle {
    COLORREF colorBkgnd = CR_INVALID;
    COLORREF colorText = CR_INVALID;
    COLORREF colorTextHover = CR_INVALID;
    COLORREF colorTextPush = CR_INVALID;
    COLORREF colorTextDisable = CR_INVALID;
    COLORREF colorBorder = CR_INVALID;
    CRect padding, margin, inset;
    int align = 0;   // 0 left, 1 center, 2 right
    int valign = 1;  // 0 top, 1 middle, 2 bottom
    bool dotted = false, multiLines = false, wordWrap = false;
    int alpha = 255;
    int roundX = 0, roundY = 0;
    SStringW font;    // kit font string, applied over the application's default
    SStringW cursor;  // "hand", "sizeall", ... or a cursor resource
};

class SWindow : public QWidget {
public:
    SWindow();
    ~SWindow() override;

    static const wchar_t* GetClassName() { return L"window"; }
    virtual const wchar_t* GetObjectClass() const { return L"window"; }
    virtual bool IsClass(const wchar_t* name) const { return EqualNoCase(name, L"window"); }

    // Identity and data.
    const SStringW& GetName() const { return m_name; }
    void SetName(const SStringW& n) { m_name = n; }
    int GetID() const { return m_id; }
    void SetID(int id) { m_id = id; }
    SWND GetSwnd() const { return m_swnd; }
    uintptr_t GetUserData() const { return m_userData; }
    void SetUserData(uintptr_t d) { m_userData = d; }

    // Tree.
    SHostWnd* GetContainer() const;
    SWindow* GetParent() const;
    std::vector<SWindow*> GetChildren() const;
    SWindow* GetWindow(int code) const;  // GSW_FIRSTCHILD / GSW_NEXTSIBLING ...
    SWindow* FindChildByName(const SStringW& name, int depth = -1) const;
    SWindow* FindChildByID(int id, int depth = -1) const;
    template <class T>
    T* FindChildByName2(const SStringW& name, int depth = -1) const {
        SWindow* w = FindChildByName(name, depth);
        return (w && w->IsClass(T::GetClassName())) ? static_cast<T*>(w) : nullptr;
    }
    // Parses an XML fragment (one or more elements) and builds it as children.
    bool CreateChildren(const SStringW& xml);
    SWindow* InsertChild(SWindow* child, SWindow* after = nullptr);
    // Runs the element teardown (OnDestroy on the subtree) and deletes later.
    bool DestroyChild(SWindow* child);
    void DestroyAllChildren();

    // Building from XML: attributes (objattr, classes, own), then children.
    virtual bool InitFromXml(const pugi::xml_node& node);
    virtual bool CreateChildren(const pugi::xml_node& node);
    // After attributes and children exist.
    virtual void OnInitFinished(const pugi::xml_node& node) {}

    // Attributes. Return S_OK handled, S_FALSE handled (relayout done by the
    // caller when needed), E_NOTIMPL unknown, E_FAIL/E_INVALIDARG refused.
    virtual HRESULT SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading = FALSE);
    HRESULT SetAttribute(const wchar_t* name, const wchar_t* value, BOOL bLoading = FALSE) {
        return SetAttribute(SStringW(name), SStringW(value), bLoading);
    }
    void ApplyAttributes(const AttrList& attrs, BOOL bLoading);

    // Text and state.
    virtual SStringW GetWindowText(BOOL bRawText = FALSE) const;
    virtual void SetWindowText(const SStringW& text);
    const SStringW& GetToolTipText() const { return m_tip; }
    void SetToolTipText(const SStringW& tip);
    SStringW GetTrCtx() const;
    SStringW tr(const SStringW& src) const;
    void SetVisible(BOOL show, BOOL redraw = TRUE);
    BOOL IsVisible(BOOL checkParents = FALSE) const;
    void EnableWindow(BOOL enable, BOOL redraw = TRUE);
    BOOL IsDisabled(BOOL checkParents = FALSE) const;
    virtual void SetCheck(BOOL check);
    BOOL IsChecked() const { return m_checked; }
    BOOL IsMsgTransparent() const { return m_msgTransparent; }
    const SwndStyle& GetStyle() const { return m_style; }
    SwndStyle& GetStyle() { return m_style; }
    std::shared_ptr<ISkinObj> GetSkin() const { return m_skin; }
    QFont GetFont() const;
    int GetScale() const { return 100; }
    int GetState() const;  // skin state index for the current look

    // Geometry in host-client coordinates.
    CRect GetWindowRect() const;
    CRect GetClientRect() const;
    void Invalidate() { update(); }
    void InvalidateRect(const CRect& rc);
    void Update() { repaint(); }

    // Layout.
    LayoutParam& GetLayoutParam() { return m_layout; }
    LayoutKind GetLayoutKind() const { return m_layoutKind; }
    virtual CSize GetDesiredSize(int wHint = -1, int hHint = -1);
    // Places this element in rc (parent-local) and lays its children out.
    void Move(const CRect& rcParentLocal);
    virtual void UpdateChildrenPosition();
    void RequestRelayout();
    void UpdateLayout();
    CSize MeasureText(const SStringW& text, int maxWidth = -1) const;

    // Focus and capture.
    void SetFocus();
    void KillFocus();
    BOOL IsFocused() const;
    void SetCapture();
    void ReleaseCapture();
    // "hand", "sizeall", "arrow", ... or a CURSOR resource name.
    void SetCursor(const SStringW& cursor);

    // Events and element messages.
    SEventSet* GetEventSet() { return &m_evtSet; }
    virtual BOOL FireEvent(EventArgs& evt);
    BOOL FireCommand();
    // Synchronous element message (forwarded host messages, 0x2B11 ...).
    LRESULT SendSwndMessage(UINT msg, WPARAM wp = 0, LPARAM lp = 0, BOOL* pHandled = nullptr);
    virtual BOOL ProcessSwndMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& lResult) { return FALSE; }
    void SetMsgHandled(BOOL h) { m_msgHandled = h; }
    BOOL IsMsgHandled() const { return m_msgHandled; }

    // Element timers reach OnTimer.
    BOOL SetTimer(char id, UINT elapse);
    void KillTimer(char id);

    // Teardown of the element (before the widget goes).
    virtual void OnDestroy() {}

    // The keyboard was used in that top-level window: its controls show from
    // now on which one has it.
    static void ShowKeyboardCuesIn(QWidget* top);

protected:
    virtual void OnTimer(char id) {}
    // A full left click (press and release inside, enabled).
    virtual void OnClick();
    // Painting: background, skin by state, text. Controls override pieces.
    virtual void OnPaint(QPainter& p);
    void DrawBkgnd(QPainter& p);
    void DrawSkin(QPainter& p, const QRect& rc, int state);
    virtual void DrawText(QPainter& p, const QRect& rc);
    virtual CSize MeasureContent(int wHint, int hHint);
    CSize MeasureChildren(int wHint, int hHint);
    QRect ContentRect() const;  // client minus margin and padding
    // Lays the children out in area (this element's coordinates).
    void LayoutChildren(const QRect& area);
    void ApplyCursor();

    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void timerEvent(QTimerEvent*) override;
    void changeEvent(QEvent*) override;
    bool event(QEvent*) override;
    // Controls reached with Tab only (buttons, check boxes, drop-down lists):
    // Space works them as a click does, the arrow keys move on as Tab does,
    // and a dotted frame shows which one has the keyboard.
    void keyPressEvent(QKeyEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    bool KeyboardCuesShown() const;
    void ShowKeyboardCues();
    void focusOutEvent(QFocusEvent*) override;
    bool IsKeyboardControl() const { return focusPolicy() == Qt::TabFocus; }

    SStringW m_name;
    int m_id = 0;
    SWND m_swnd = 0;
    uintptr_t m_userData = 0;
    SStringW m_strText, m_tip, m_trCtx;
    SwndStyle m_style;
    std::shared_ptr<ISkinObj> m_skin;
    LayoutParam m_layout;
    LayoutKind m_layoutKind = LayoutKind::Anchor;
    int m_gravity = GRAVITY_START;
    bool m_checked = false, m_hover = false, m_pushed = false;
    bool m_msgTransparent = false;
    BOOL m_msgHandled = FALSE;
    SEventSet m_evtSet;
    std::map<int, int> m_timers;  // kit id -> Qt id
    bool m_destroyed = false;
    friend class SHostWnd;
    friend void DestroySubtree(SWindow*);
};

enum : int { GSW_FIRSTCHILD = 0, GSW_LASTCHILD, GSW_PREVSIBLING, GSW_NEXTSIBLING, GSW_PARENT };

// Runs OnDestroy over a subtree, children first.
void DestroySubtree(SWindow* w);

}  // namespace SOUI
