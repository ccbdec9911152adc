# What a host application builds against: the host-facing headers and the static libraries behind them,
# as the CMake package "Oriscope" with the one target Oriscope::Host. The dialog itself is the QML
# plug-in, which the host loads through its QML engine and never links.
if(NOT TARGET OriscopePresenters)
  return()
endif()

# The headers HostInterfaces.h, IOpenFilePresenter.h, IFileList.h, BaseSettings.h and Log.h need, and no
# more; the package test builds a host against exactly these.
set(ZOV_HOST_HEADERS
  Utils/CaptureFileManager/src/Calls.h
  Utils/CaptureFileManager/src/FileStats.h
  Utils/CaptureFileManager/src/Gate.h
  Utils/CaptureFileManager/src/GuardedClass.h
  Utils/CaptureFileManager/src/Source.h
  Utils/CaptureFileManager/src/StorageConnection.h
  Utils/CaptureFileManager/src/StorageError.h
  Utils/CaptureFileManager/src/StorageFile.h
  Utils/CaptureFileManager/src/StorageInterfaces.h
  Utils/CaptureFileManager/src/StorageTransport.h
  Utils/Logging/Log.h
  Utils/QT/BasePresenters/BaseListModel.h
  Utils/QT/BasePresenters/BaseSettings.h
  Utils/QT/Oriscope/HostInterfaces.h
  Utils/QT/Oriscope/IFileErrorHandler.h
  Utils/QT/Oriscope/IFileInfo.h
  Utils/QT/Oriscope/IFileList.h
  Utils/QT/Oriscope/IFileOpener.h
  Utils/QT/Oriscope/IOpenFilePresenter.h
  Utils/Utils/Emitter.h
  Utils/Utils/WeakHandle.h
)
foreach(header ${ZOV_HOST_HEADERS})
  get_filename_component(folder ${header} DIRECTORY)
  install(FILES ${PROJECT_SOURCE_DIR}/Sources/${header} DESTINATION ${ZOV_INSTALL_INCLUDEDIR}/${folder})
endforeach()

# Everything a host links, in one target: the settings base class, the shared logger, the storage
# interfaces a host implements (a progress or a transport) and the Qt modules of the dialog.
set(ZOV_HOST_LIBRARIES BasePresenters CaptureFilesStorage CaptureFilesCompatibility ZovUtils ZovQtUtils ZovLogging
  ZovPlatform ZovThreads)
add_library(OriscopeHost INTERFACE)
add_library(Oriscope::Host ALIAS OriscopeHost)
set_target_properties(OriscopeHost PROPERTIES EXPORT_NAME Host)
target_link_libraries(OriscopeHost INTERFACE ${ZOV_HOST_LIBRARIES} Qt5::Core Qt5::Gui Qt5::Qml Qt5::Quick)
target_include_directories(OriscopeHost INTERFACE $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/Sources>
  $<INSTALL_INTERFACE:${ZOV_INSTALL_INCLUDEDIR}>)

install(TARGETS OriscopeHost ${ZOV_HOST_LIBRARIES} EXPORT OriscopeTargets
  ARCHIVE DESTINATION ${ZOV_INSTALL_LIBDIR}/oriscope)
install(EXPORT OriscopeTargets NAMESPACE Oriscope:: DESTINATION ${ZOV_INSTALL_CMAKEDIR})

include(CMakePackageConfigHelpers)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/package/OriscopeConfig.cmake.in
  ${PROJECT_BINARY_DIR}/package/OriscopeConfig.cmake INSTALL_DESTINATION ${ZOV_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/OriscopeConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/package/OriscopeConfig.cmake
  ${PROJECT_BINARY_DIR}/package/OriscopeConfigVersion.cmake DESTINATION ${ZOV_INSTALL_CMAKEDIR})
