"""The close prompt with the floating ball showing: the ball shows while a
recording runs, the main window is brought back by a second start and
closed.
The prompt is above the ball and its buttons are whole on the screen; once
it is cancelled (its X, or Escape) the ball is back above the main window.
Enter works its default choice, "minimise", with no tray here: the main
window leaves the screen while the program and its recording go on."""

MAIN = "LAYOUT:XML_MAINWND"
BALL = "LAYOUT:XML_FLOW"
PROMPT = "LAYOUT:dlg_tip_close_ovs"
SETTINGS = "[window]\nwindow_enable_countdown=0\n"


def run(s):
    s.start()
    s.click(MAIN + "|btn_start")
    s.wait_host(BALL)
    s.step("recording: the ball is up", ("ball painted", s.painted(BALL, share=0.6)))
    s.start_again()  # the running program brings its main window back
    s.wait_host(MAIN)
    s.step("main window back during the recording", ("ball above the main window", s.above(BALL, MAIN)))
    s.click(MAIN + "|btn_close")
    s.wait_host(PROMPT)
    s.step("close prompt over the ball", ("prompt above the ball", s.above(PROMPT, BALL)),
           ("prompt above the main window", s.above(PROMPT, MAIN)), ("prompt painted whole", s.painted(PROMPT, 0.95)),
           ("prompt has the focus", s.focused(PROMPT)))
    s.click(PROMPT + "|btn_close")
    s.wait_gone(PROMPT)
    s.step("prompt cancelled: the ball above the main window again", ("ball above the main window", s.above(BALL, MAIN)),
           ("ball painted", s.painted(BALL, share=0.6)))
    s.click(MAIN + "|btn_close")
    s.wait_host(PROMPT)
    s.until("the prompt has the focus", s.focused(PROMPT))
    s.key("Escape")
    s.step("Escape cancels the prompt: the main window stays", ("prompt gone", s.not_shown(PROMPT)),
           ("main window still shown", lambda: s.host(MAIN) and s.x.viewable(s.host(MAIN)["xid"])),
           ("main window painted", s.painted(MAIN)),
           ("ball above the main window", s.above(BALL, MAIN)))
    s.click(MAIN + "|btn_close")
    s.wait_host(PROMPT)
    s.until("the prompt has the focus", s.focused(PROMPT))
    main = s.host(MAIN)["xid"]
    s.key("Return")
    s.step("Enter works the default choice: the main window minimised, the recording goes on",
           ("prompt gone", s.not_shown(PROMPT)), ("main window off the screen", lambda: not s.x.viewable(main)),
           ("the program still runs", lambda: s.proc.poll() is None), ("ball painted", s.painted(BALL, share=0.6)))
    s.key("ctrl+r")
    s.step("recording stopped", ("ball gone", s.not_shown(BALL)), wait_s=60)
