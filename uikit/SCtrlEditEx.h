#pragma once
// Single-line edit that knows when it is being edited ("edit2"): focus starts
// the editing state, losing it ends it; while editing, a click outside the
// field or its accelerator key takes the focus away. Each change raises
// 10000011 with the new state.
#include "platform/soui/SApp.h"
#include "platform/soui/SEdit.h"
#include "platform/soui/SHostWnd.h"

namespace SOUI {

enum : int { EVT_EDIT_STATE_CHANGED = 10000011 };

class SEvtEditStateChanged : public TplEventArgs<EVT_EDIT_STATE_CHANGED> {
public:
    using TplEventArgs::TplEventArgs;
    static const wchar_t* GetName() { return L"on_richedit_edit_end"; }
    bool bEditing = false;
};

class SCtrlEditEx : public SEdit, public IAcceleratorTarget, public IMessageFilter {
    SOUI_CLASS_NAME(SCtrlEditEx, SEdit, L"edit2")
public:
    SCtrlEditEx();
    ~SCtrlEditEx() override;
    HRESULT SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading = FALSE) override;
    void SetEditState(bool editing);
    bool IsEditing() const { return m_editing; }
    void SetAccel(const SStringW& text);
    const SAccelerator& GetAccel() const { return m_accel; }
    void OnDestroy() override;

    BOOL FilterMessage(MSG* msg) override;
    bool OnAcceleratorPressed(const SAccelerator& acc) override;

protected:
    bool eventFilter(QObject* obj, QEvent* e) override;
    void changeEvent(QEvent* e) override;
    void WatchEditor();
    void ApplyStateColors();
    void GiveUpFocus();

    bool m_editing = false;
    SAccelerator m_accel;
    bool m_accelRegistered = false;
    bool m_filtering = false;
    QObject* m_watched = nullptr;
};

}  // namespace SOUI
