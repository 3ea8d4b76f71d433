#pragma once
// Giving the keyboard to a window the user is to type into.
class QWidget;

namespace SOUI {

// Gives the keyboard to a top-level window shown for input, once the server
// shows it: the server's input focus (asked of the window manager, or of the
// server itself for a window outside the window manager's hands) and with it
// Qt's active window. Asked again while the window comes up, for a few
// seconds at most.
void ActivateForInput(QWidget* top);

}  // namespace SOUI
