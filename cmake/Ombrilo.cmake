# Shared build helpers for every subsystem folder.

find_package(PkgConfig REQUIRED)
find_package(GTest REQUIRED)
find_package(Threads REQUIRED)

set(OMBRILO_SESSION ${CMAKE_SOURCE_DIR}/tools/test-session)

# Every .cpp/.c directly in a folder must be in a source list of one of the
# folder's targets: an unlisted file stops the configuration with its name
# instead of a link failing later with missing symbols.
function(_ombrilo_note_sources)
  set_property(DIRECTORY APPEND PROPERTY OMBRILO_LISTED_SOURCES ${ARGN})
  get_property(armed DIRECTORY PROPERTY OMBRILO_LISTED_CHECK)
  if(NOT armed)
    set_property(DIRECTORY PROPERTY OMBRILO_LISTED_CHECK TRUE)
    cmake_language(DEFER CALL _ombrilo_check_listed)
  endif()
endfunction()

function(_ombrilo_check_listed)
  get_property(listed DIRECTORY PROPERTY OMBRILO_LISTED_SOURCES)
  file(GLOB present RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(f ${present})
    if(NOT f IN_LIST listed)
      message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/${f} is in no SOURCES list of this folder's CMakeLists.txt")
    endif()
  endforeach()
endfunction()

# ombrilo_library(NAME <target> SOURCES ... [DEPS ...])
# A static library of the sources listed by hand, so a reader sees what is
# built; a new file joins the build by being added to its list.
function(ombrilo_library)
  cmake_parse_arguments(A "" "NAME" "SOURCES;DEPS" ${ARGN})
  if(NOT A_SOURCES)
    message(FATAL_ERROR "ombrilo_library(${A_NAME}): list its sources by hand with SOURCES")
  endif()
  _ombrilo_note_sources(${A_SOURCES})
  add_library(${A_NAME} STATIC ${A_SOURCES})
  target_include_directories(${A_NAME} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${A_NAME} PUBLIC ${A_DEPS} Threads::Threads)
endfunction()

# Test programs share precompiled headers: gtest and the standard library, Qt
# Core for the tests on Qt, Qt Widgets and the window kit for the kit's users,
# libobs for the engine's. GCC takes a precompiled header only where the
# options it was made with (-fPIE/-fPIC, -m options) are the same and the
# macros it was made with are defined alike, so a test's kind follows from
# what it links, and each kind's header is made once by a small host program
# that links the least every test of that kind links. CMake compiles the users
# with -Winvalid-pch: under -Werror a header that no longer fits fails the
# build instead of quietly costing time.
option(OMBRILO_TEST_PCH "Share precompiled headers between the test programs" ON)

# Test programs carry line tables only (file and line in backtraces and
# sanitizer reports, no variables): a third less compile time for the tests.
# The program keeps its full debugging information.
option(OMBRILO_TEST_FULL_DEBUG "Full debugging information in the test programs too" OFF)
set(OMBRILO_TEST_OPTIONS "")
if(NOT OMBRILO_TEST_FULL_DEBUG)
  set(OMBRILO_TEST_OPTIONS $<$<CONFIG:RelWithDebInfo>:-g1>)
endif()
set(OMBRILO_PCH_STD <algorithm> <atomic> <chrono> <cstdlib> <cstring> <filesystem> <fstream> <functional> <map>
    <memory> <mutex> <set> <sstream> <string> <thread> <vector> <gtest/gtest.h>)
set(OMBRILO_PCH_QT <QCoreApplication> <QString> <QTimer>)
set(OMBRILO_PCH_KIT <QApplication> <QImage> <QWidget> "${CMAKE_SOURCE_DIR}/platform/soui/soui.h")
set(OMBRILO_PCH_OBS <obs.h>)

# The names of everything `target` links, directly or through other targets.
# Imported targets of another folder are not visible here: their names still
# count, which is all the kind needs.
function(_ombrilo_link_names target out)
  set(seen "")
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue t)
    if(t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    if(NOT TARGET ${t})
      continue()
    endif()
    foreach(prop LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(libs ${t} ${prop})
      foreach(l IN LISTS libs)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" l "${l}")
        if(l AND NOT l MATCHES "^\\$<|-NOTFOUND$")
          list(APPEND queue ${l})
        endif()
      endforeach()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Runs at the end of the test's folder, once the libraries it links exist.
function(_ombrilo_test_pch test)
  _ombrilo_link_names(${test} names)
  set(kind std)
  set(headers ${OMBRILO_PCH_STD})
  set(links GTest::gtest Threads::Threads)
  if("platform_soui" IN_LIST names)
    set(kind kit)
    list(APPEND headers ${OMBRILO_PCH_QT} ${OMBRILO_PCH_KIT})
    list(APPEND links platform_soui)
  elseif(names MATCHES "(^|;)Qt6::")
    set(kind qt)
    list(APPEND headers ${OMBRILO_PCH_QT})
    find_package(Qt6 REQUIRED COMPONENTS Core)
    list(APPEND links Qt6::Core)
  endif()
  if("OBS::libobs" IN_LIST names)
    string(APPEND kind _obs)
    list(APPEND headers ${OMBRILO_PCH_OBS})
    find_package(libobs REQUIRED)
    list(APPEND links OBS::libobs)
  endif()
  set(host ombrilo_pch_${kind})
  if(NOT TARGET ${host})
    # A program, so that it is compiled with the tests' -fPIE.
    set(src ${CMAKE_BINARY_DIR}/ombrilo_pch/${kind}.cpp)
    if(NOT EXISTS ${src})
      file(WRITE ${src} "// Makes the precompiled header the ${kind} tests share.\nint main() { return 0; }\n")
    endif()
    add_executable(${host} ${src})
    set_target_properties(${host} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/ombrilo_pch)
    target_link_libraries(${host} PRIVATE ${links})
    target_include_directories(${host} PRIVATE ${CMAKE_SOURCE_DIR})
    target_compile_options(${host} PRIVATE ${OMBRILO_TEST_OPTIONS})
    target_precompile_headers(${host} PRIVATE ${headers})
    if(OMBRILO_PCH_LAUNCHER)
      set_target_properties(${host} PROPERTIES CXX_COMPILER_LAUNCHER "${OMBRILO_PCH_LAUNCHER}")
    endif()
  endif()
  set_target_properties(${test} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM ${host})
  if(OMBRILO_PCH_LAUNCHER)
    set_target_properties(${test} PROPERTIES CXX_COMPILER_LAUNCHER "${OMBRILO_PCH_LAUNCHER}")
  endif()
endfunction()

# ombrilo_test(NAME <name> [SESSION] [TIMEOUT s] SOURCES ... [DEPS ...])
# One GoogleTest executable, one CTest entry. SESSION runs it inside the
# private X/PulseAudio/D-Bus session; every test gets private HOME/XDG folders.
function(ombrilo_test)
  cmake_parse_arguments(A "SESSION" "NAME;TIMEOUT" "SOURCES;DEPS" ${ARGN})
  _ombrilo_note_sources(${A_SOURCES})
  add_executable(${A_NAME} ${A_SOURCES})
  set_target_properties(${A_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/tests)
  target_link_libraries(${A_NAME} PRIVATE ${A_DEPS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  target_include_directories(${A_NAME} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(${A_NAME} PRIVATE ${OMBRILO_TEST_OPTIONS})
  target_compile_definitions(${A_NAME} PRIVATE
    OMBRILO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    OMBRILO_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  if(A_SESSION)
    set(mode --session)
  else()
    set(mode --folders-only)
  endif()
  if(OMBRILO_TEST_PCH)
    # A deferred call reads variables when it runs: hand it the name itself.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL _ombrilo_test_pch [[${A_NAME}]])")
  endif()
  add_test(NAME ${A_NAME} COMMAND ${OMBRILO_SESSION} ${mode} $<TARGET_FILE:${A_NAME}>)
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 600)
  endif()
  set_tests_properties(${A_NAME} PROPERTIES TIMEOUT ${A_TIMEOUT})
  if(A_SESSION)
    set_tests_properties(${A_NAME} PROPERTIES LABELS session)
  endif()
endfunction()

# ombrilo_capture_module(NAME <name> SOURCES ... [DEPS ...])
# A libobs plug-in module built as bin/CaptureModule/<name>.so; the engine
# loads exactly the modules of that folder.
function(ombrilo_capture_module)
  cmake_parse_arguments(A "" "NAME" "SOURCES;DEPS" ${ARGN})
  find_package(libobs REQUIRED)
  _ombrilo_note_sources(${A_SOURCES})
  add_library(${A_NAME} MODULE ${A_SOURCES})
  set_property(GLOBAL APPEND PROPERTY OMBRILO_CAPTURE_MODULES ${A_NAME})
  set_target_properties(${A_NAME} PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${OMBRILO_MODULE_DIR})
  target_include_directories(${A_NAME} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${A_NAME} PRIVATE OBS::libobs ${A_DEPS} Threads::Threads)
endfunction()

# Adds every direct sub-folder of the calling folder that has a CMakeLists.txt.
function(ombrilo_add_subfolders)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(c ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${c} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${c}/CMakeLists.txt)
      add_subdirectory(${c})
    endif()
  endforeach()
endfunction()
