#pragma once
// The paint overlay: a full-size, near-transparent, top-most window holding
// the drawing board over the recorded area. The tool bar owns and drives
// it; its own interface is a one-item context menu that ends drawing.
#include <memory>

#include "dialogs/PaintInputCatcher.h"
#include "dialogs/SPaintBoard.h"
#include "platform/soui/SHostWnd.h"

class SDlgPaint : public SOUI::SHostWnd {
public:
    static constexpr int kExitCommand = 104;

    SDlgPaint();
    ~SDlgPaint() override;

    // Creates the window hidden over the first monitor, top-most.
    void Create();

    void Undo() {
        if (m_board) m_board->Undo();
    }
    void Clear() {
        if (m_board) m_board->Clear();
    }
    void SetPenColor(SOUI::COLORREF c) {
        if (m_board) m_board->SetPenColor(c);
    }
    void SetPenWidth(int w) {
        if (m_board) m_board->SetPenWidth(w);
    }
    void SetPenType(int t) {
        if (m_board) m_board->SetPenType(t);
    }
    SOUI::COLORREF GetPenColor() const { return m_board ? m_board->GetPenColor() : 0; }
    int GetPenType() const { return m_board ? m_board->GetPenType() : -1; }
    void SaveSnapshot() {
        if (m_board) m_board->SaveSnapshot();
    }
    void DeleteHistory() {
        if (m_board) m_board->DeleteHistory();
    }
    void ClearAndDeleteHistory() {
        Clear();
        DeleteHistory();
    }
    // Lets the mouse pass through to the windows below, or takes it again.
    void SetTransparent(bool transparent);
    bool IsTransparent() const;
    SOUI::SPaintBoard* GetBoard() const { return m_board; }
    // No compositor: the window is cut to its strokes, and while it takes
    // the mouse an input-only window catches the clicks beside them.
    bool IsShaped() const { return m_board && m_board->IsShapeHost(); }
    const ombrilo::dialogs::PaintInputCatcher* GetInputCatcher() const { return m_catcher.get(); }

    using BOOL = SOUI::BOOL;  // the message map macros name it unqualified
    BEGIN_MSG_MAP_EX(SDlgPaint)
    MSG_WM_INITDIALOG(OnInitDialog)
    MESSAGE_HANDLER_EX(SOUI::WM_RBUTTONUP, OnContextMenu)
    MSG_WM_COMMAND(OnCommand)
    MSG_WM_SYSCOMMAND(OnSysCommand)
    MSG_WM_CLOSE(OnClose)
    MESSAGE_HANDLER_EX(SOUI::WM_SHOWWINDOW, OnPlaceChanged)
    MESSAGE_HANDLER_EX(SOUI::WM_SIZE, OnPlaceChanged)
    MESSAGE_HANDLER_EX(SOUI::WM_MOVE, OnPlaceChanged)
    END_MSG_MAP()

private:
    BOOL OnInitDialog(SOUI::HWND focus, SOUI::LPARAM lp);
    SOUI::LRESULT OnContextMenu(SOUI::UINT msg, SOUI::WPARAM wp, SOUI::LPARAM lp);
    void OnCommand(SOUI::UINT code, int id, SOUI::HWND ctl);
    void OnSysCommand(SOUI::UINT sc, SOUI::CPoint pt);
    void OnClose();
    SOUI::LRESULT OnPlaceChanged(SOUI::UINT msg, SOUI::WPARAM wp, SOUI::LPARAM lp);
    void UpdateSeeThrough();

    SOUI::SPaintBoard* m_board = nullptr;
    std::unique_ptr<ombrilo::dialogs::PaintInputCatcher> m_catcher;
};
