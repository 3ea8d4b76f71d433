ombrilo_test(NAME dialogs_keyhook_tests SESSION SOURCES tests/KeyMouseHookTest.cpp DEPS dialogs)

ombrilo_test(NAME dialogs_wtmrk_list_tests SESSION SOURCES tests/WtmrkListTest.cpp DEPS dialogs)
add_dependencies(dialogs_wtmrk_list_tests capture-basic)

ombrilo_test(NAME dialogs_paint_tests SESSION SOURCES tests/ToolsTestMain.cpp tests/PaintToolTest.cpp
  DEPS dialogs resources Qt6::Test X11::X11)
ombrilo_test(NAME dialogs_key_overlay_tests SESSION SOURCES tests/ToolsTestMain.cpp tests/KeyOverlayTest.cpp
  DEPS dialogs resources Qt6::Test X11::X11)

# Shows the tools' windows and takes a picture of them (looking at them).
add_executable(ombrilo-tools-preview tools/ToolsPreview.cpp)
target_link_libraries(ombrilo-tools-preview PRIVATE dialogs resources)
set_target_properties(ombrilo-tools-preview PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
ombrilo_test(NAME dialogs_wtmrk_dialog_tests SESSION SOURCES tests/ToolsTestMain.cpp tests/WtmrkDialogTest.cpp
  DEPS dialogs resources Qt6::Test)
add_dependencies(dialogs_wtmrk_dialog_tests capture-basic)

# The tools in recorded files: screen recorded through the engine, frames decoded with FFmpeg.
ombrilo_test(NAME dialogs_recorded_tools_tests SESSION SOURCES tests/ToolsTestMain.cpp tests/RecordedToolsTest.cpp
  DEPS dialogs resources Qt6::Test X11::X11)
add_dependencies(dialogs_recorded_tools_tests capture-basic capture-x11 capture-ffmpeg)
