"""The close prompt with the floating ball showing: the prompt is above the
ball and its buttons are whole on the screen."""

MAIN = "LAYOUT:XML_MAINWND"
BALL = "LAYOUT:XML_FLOW"
PROMPT = "LAYOUT:dlg_tip_close_ovs"


def run(s):
    s.start()
    s.key("ctrl+b")
    s.wait_host(BALL)
    s.step("the ball is up", ("ball painted", s.painted(BALL, share=0.6)))
    s.click(MAIN + "|btn_close")
    s.wait_host(PROMPT)
    s.step("close prompt over the ball", ("prompt above the ball", s.above(PROMPT, BALL)),
           ("prompt above the main window", s.above(PROMPT, MAIN)), ("prompt painted whole", s.painted(PROMPT, 0.95)),
           ("prompt has the focus", s.focused(PROMPT)))
