# Where "cmake --install" puts things. The default prefix is Qt's own, so that a plain install lands in
# the QML folder Qt searches (qmake -query QT_INSTALL_QML); the plug-in goes below
# <prefix>/lib/<multiarch>/qt5/qml as Debian's Qt modules do, whatever the prefix.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  get_target_property(zov_qmake Qt5::qmake IMPORTED_LOCATION)
  execute_process(COMMAND ${zov_qmake} -query QT_INSTALL_PREFIX OUTPUT_VARIABLE zov_qt_prefix
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(CMAKE_INSTALL_PREFIX ${zov_qt_prefix} CACHE PATH "Install prefix" FORCE)
endif()
include(GNUInstallDirs)
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(ZOV_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE})
else()
  set(ZOV_INSTALL_LIBDIR lib)
endif()
set(ZOV_INSTALL_QMLDIR ${ZOV_INSTALL_LIBDIR}/qt5/qml)
set(ZOV_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/Oriscope)
set(ZOV_INSTALL_CMAKEDIR ${ZOV_INSTALL_LIBDIR}/cmake/Oriscope)
