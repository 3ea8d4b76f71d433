# The list, header, tab, tile, region, magnifier and screen controls: their
# sources (added to the uikit library) and their tests.
find_package(X11 REQUIRED)
set(uikit_list_sources SMcAdapterBaseEx.cpp SHeaderCtrlEx.cpp SMCListViewEx.cpp SMCListViewEx2.cpp ListControls.cpp
  SCtrlSelectRectagle.cpp SCtrlMagnifier.cpp STabCtrlEx.cpp STileViewEx.cpp SListBoxEx.cpp SComboBoxEx.cpp
  SCtrlObssource.cpp SCtrlWndicon.cpp SCtrlWndThumbnail.cpp WindowBitmap.cpp SRealWndEx.cpp)
set(uikit_list_deps common_kit)

ombrilo_test(NAME uikit_lists_tests SOURCES tests/ListsTestMain.cpp tests/SMcAdapterBaseExTest.cpp
  tests/SHeaderCtrlExTest.cpp tests/SMCListViewExTest.cpp tests/SCtrlSelectRectagleTest.cpp
  tests/STabCtrlExTest.cpp tests/STileViewExTest.cpp tests/SComboBoxExTest.cpp
  tests/SCtrlWndThumbnailTest.cpp
  DEPS uikit)

ombrilo_test(NAME uikit_lists_session_tests SESSION SOURCES tests/ListsTestMain.cpp tests/ListsSessionTest.cpp
  DEPS uikit common_kit X11::X11)
