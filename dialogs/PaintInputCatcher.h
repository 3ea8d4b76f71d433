#pragma once
// Without a compositor the paint overlay is cut to the shape of its strokes,
// and the X server then gives the clicks beside the strokes to the windows
// below. While the overlay takes the mouse, an input-only window of the same
// size, stacked just above it (and so below the tool bar it owns), catches
// those clicks and hands them to the drawing board as Qt mouse events.
#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QRect>
#include <QWidget>

namespace ombrilo::dialogs {

class PaintInputCatcher : public QAbstractNativeEventFilter {
public:
    // target: the widget that gets the clicks (the board, filling the
    // overlay's window); not owned.
    explicit PaintInputCatcher(QWidget* target);
    ~PaintInputCatcher() override;
    PaintInputCatcher(const PaintInputCatcher&) = delete;
    PaintInputCatcher& operator=(const PaintInputCatcher&) = delete;

    // Maps the catcher over the target's screen rectangle, just above its window.
    void Show();
    void Hide();
    bool IsShown() const { return m_shown; }
    unsigned long WindowId() const { return m_window; }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

private:
    void Restack();
    void Forward(int kind, int button, unsigned state, QPoint global);

    QPointer<QWidget> m_target;
    unsigned long m_window = 0;
    unsigned long m_frame = 0;  // the target's window-manager frame, watched for restacking
    bool m_shown = false;
};

}  // namespace ombrilo::dialogs
