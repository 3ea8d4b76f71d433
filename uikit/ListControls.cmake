# The list, header, tab, tile, region, magnifier and screen controls: their
# sources (added to the uikit library) and their tests.
find_package(X11 REQUIRED)
set(uikit_list_sources SMcAdapterBaseEx.cpp SHeaderCtrlEx.cpp SMCListViewEx.cpp SMCListViewEx2.cpp ListControls.cpp
  SCtrlSelectRectagle.cpp SCtrlMagnifier.cpp STabCtrlEx.cpp STileViewEx.cpp)

ombrilo_test(NAME uikit_lists_tests SOURCES tests/ListsTestMain.cpp tests/SMcAdapterBaseExTest.cpp
  tests/SHeaderCtrlExTest.cpp tests/SMCListViewExTest.cpp tests/SCtrlSelectRectagleTest.cpp
  tests/STabCtrlExTest.cpp tests/STileViewExTest.cpp
  DEPS uikit)

ombrilo_test(NAME uikit_lists_session_tests SESSION SOURCES tests/ListsTestMain.cpp tests/ListsSessionTest.cpp
  DEPS uikit X11::X11)
