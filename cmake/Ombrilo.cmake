# Shared build helpers for every subsystem folder.

find_package(PkgConfig REQUIRED)
find_package(GTest REQUIRED)
find_package(Threads REQUIRED)

set(OMBRILO_SESSION ${CMAKE_SOURCE_DIR}/tools/test-session)

# ombrilo_library(NAME <target> [SOURCES ...] [DEPS ...] [GLOB_DIRS ...])
# Without SOURCES, every .cpp/.c of the calling folder (and of GLOB_DIRS,
# relative to it) is compiled; tests/ is never globbed.
function(ombrilo_library)
  cmake_parse_arguments(A "" "NAME" "SOURCES;DEPS;GLOB_DIRS" ${ARGN})
  set(srcs ${A_SOURCES})
  if(NOT srcs)
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
    foreach(d ${A_GLOB_DIRS})
      file(GLOB more CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.c)
      list(APPEND srcs ${more})
    endforeach()
  endif()
  add_library(${A_NAME} STATIC ${srcs})
  target_include_directories(${A_NAME} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${A_NAME} PUBLIC ${A_DEPS} Threads::Threads)
  target_compile_options(${A_NAME} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()

# ombrilo_test(NAME <name> [SESSION] [TIMEOUT s] SOURCES ... [DEPS ...])
# One GoogleTest executable, one CTest entry. SESSION runs it inside the
# private X/PulseAudio/D-Bus session; every test gets private HOME/XDG folders.
function(ombrilo_test)
  cmake_parse_arguments(A "SESSION" "NAME;TIMEOUT" "SOURCES;DEPS" ${ARGN})
  add_executable(${A_NAME} ${A_SOURCES})
  set_target_properties(${A_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/tests)
  target_link_libraries(${A_NAME} PRIVATE ${A_DEPS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  target_include_directories(${A_NAME} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${A_NAME} PRIVATE
    OMBRILO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    OMBRILO_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  if(A_SESSION)
    set(mode --session)
  else()
    set(mode --folders-only)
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
  add_library(${A_NAME} MODULE ${A_SOURCES})
  set_target_properties(${A_NAME} PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${OMBRILO_MODULE_DIR})
  target_include_directories(${A_NAME} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${A_NAME} PRIVATE OBS::libobs ${A_DEPS} Threads::Threads)
  target_compile_options(${A_NAME} PRIVATE -Wall -Wextra -Wno-unused-parameter)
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
