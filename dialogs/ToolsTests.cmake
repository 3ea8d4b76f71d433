ombrilo_test(NAME dialogs_keyhook_tests SESSION SOURCES tests/KeyMouseHookTest.cpp DEPS dialogs)

ombrilo_test(NAME dialogs_wtmrk_list_tests SESSION SOURCES tests/WtmrkListTest.cpp DEPS dialogs)
add_dependencies(dialogs_wtmrk_list_tests capture-basic)

ombrilo_test(NAME dialogs_paint_tests SESSION SOURCES tests/ToolsTestMain.cpp tests/PaintToolTest.cpp
  DEPS dialogs shell Qt6::Test)
ombrilo_test(NAME dialogs_key_overlay_tests SESSION SOURCES tests/ToolsTestMain.cpp tests/KeyOverlayTest.cpp
  DEPS dialogs shell Qt6::Test)
