# `cmake --install` lays the program out the way a desktop expects:
#   bin/ombrilo                     -> the program (a link into its folder)
#   <libdir>/ombrilo/               the program, its helpers and CaptureModule/
#   share/applications/ombrilo.desktop, share/metainfo/ombrilo.metainfo.xml
#   share/icons/hicolor/<n>x<n>/apps/ombrilo.png and scalable/apps/ombrilo.svg
#   share/man/man1/ombrilo.1
# Nothing else: no test, benchmark or stand-in program. A release build
# installs stripped binaries (`cmake --install build --strip` does it for any
# build type).
# The program finds its helpers and modules beside its real path, so the
# folder stays together as in the build tree; its UI resources are compiled in.
include(GNUInstallDirs)
set(OMBRILO_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/ombrilo)

if(CMAKE_BUILD_TYPE STREQUAL "Release")
  install(CODE "if(NOT DEFINED CMAKE_INSTALL_DO_STRIP)\n  set(CMAKE_INSTALL_DO_STRIP 1)\nendif()")
endif()
install(TARGETS ombrilo RUNTIME DESTINATION ${OMBRILO_INSTALL_DIR})
# The updater stays out while it has nothing it can install.
foreach(helper VexoSetupLoading ombrilo-graphics-check)
  if(TARGET ${helper})
    install(TARGETS ${helper} RUNTIME DESTINATION ${OMBRILO_INSTALL_DIR})
  endif()
endforeach()
get_property(_ombrilo_modules GLOBAL PROPERTY OMBRILO_CAPTURE_MODULES)
install(TARGETS ${_ombrilo_modules} LIBRARY DESTINATION ${OMBRILO_INSTALL_DIR}/CaptureModule)

# bin/ombrilo, relative so that the installed tree can move as a whole.
file(RELATIVE_PATH _ombrilo_link_target /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${OMBRILO_INSTALL_DIR}/ombrilo)
install(CODE "
  set(_bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(MAKE_DIRECTORY \"\${_bin}\")
  file(REMOVE \"\${_bin}/ombrilo\")
  file(CREATE_LINK \"${_ombrilo_link_target}\" \"\${_bin}/ombrilo\" SYMBOLIC)
  message(STATUS \"Installing: \${_bin}/ombrilo -> ${_ombrilo_link_target}\")
")

install(FILES ${CMAKE_SOURCE_DIR}/shell/app/ombrilo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${CMAKE_BINARY_DIR}/shell/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${CMAKE_SOURCE_DIR}/shell/app/ombrilo.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
configure_file(${CMAKE_SOURCE_DIR}/shell/app/ombrilo.metainfo.xml.in ${CMAKE_BINARY_DIR}/shell/ombrilo.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/shell/ombrilo.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/shell/app/ombrilo.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# What `bash build.sh run` builds: the program, its helpers and modules.
set(_ombrilo_program_parts ombrilo ombrilo_icons ${_ombrilo_modules})
foreach(helper VexoSetupLoading ombrilo-graphics-check VexoUp)
  if(TARGET ${helper})
    list(APPEND _ombrilo_program_parts ${helper})
  endif()
endforeach()
add_custom_target(ombrilo_program DEPENDS ${_ombrilo_program_parts})
