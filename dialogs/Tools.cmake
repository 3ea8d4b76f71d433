# The on-screen tools: paint board, overlay and tool bar, key and mouse
# watch with the keystroke overlay, watermark list, dialogs and editor.
set(dialogs_tools_sources
  KeyMouseTipQueue.cpp KeyMouseHook.cpp
  WtmrkTimeFormats.cpp AdapterListWtmrk.cpp
  ToolControls.cpp SPaintBoard.cpp PaintInputCatcher.cpp SDlgPaint.cpp SDlgPaintTool.cpp
  WindowLookTarget.cpp SDlgTipKeyboardMouse.cpp
  FileFontSetting.cpp FontChooser.cpp SDlgEditWtmrks.cpp SDlgOptionKeyboard.cpp
  SFlowMaxsize.cpp SDlgOptionWtmrk.cpp)
find_package(libobs REQUIRED)
set(dialogs_tools_deps Qt6::Widgets pugixml platform_soui platform_x11 OBS::libobs)
