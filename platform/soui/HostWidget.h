#pragma once
// The Qt widget behind a host handle (kit-internal): turns Qt events into the
// host's kit messages.
#include <QWidget>

namespace SOUI {

class SHostWnd;

class HostWidget : public QWidget {
public:
    HostWidget(SHostWnd* host, QWidget* parent);
    ~HostWidget() override;

    SHostWnd* m_host;  // null once the window is destroyed
    bool m_destroying = false;

protected:
    void resizeEvent(QResizeEvent*) override;
    void moveEvent(QMoveEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void timerEvent(QTimerEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};

// The host widget holding w, or null.
HostWidget* HostOf(QWidget* w);

// A key nothing inside a dialog took: Enter clicks its OK button (id IDOK),
// Escape its cancel button (id IDCANCEL) or, without one, closes it as its
// close button does. False for other keys and other windows.
bool HandleDialogKey(SHostWnd* host, int key, int modifiers);

}  // namespace SOUI
