# Writes the module's plugins.qmltypes with qmlplugindump, in a home of its own (the dump creates the
# dialog, which reads the launcher configuration under the user's Documents).
# usage: cmake -DDUMP=<qmlplugindump> -DQML_DIR=<import path> -DOUTPUT=<file> -DHOME=<folder> -P DumpQmlTypes.cmake
file(MAKE_DIRECTORY ${HOME})
set(ENV{HOME} ${HOME})
set(ENV{XDG_CONFIG_HOME} ${HOME}/.config)
set(ENV{QT_QPA_PLATFORM} offscreen)
execute_process(COMMAND ${DUMP} -nonrelocatable Trellan.Oriscope 1.0 ${QML_DIR}
  OUTPUT_VARIABLE dump ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 100)
if(NOT result EQUAL 0 OR NOT dump MATCHES "Trellan\\.Oriscope/OpenFilePresenter 1\\.0")
  message(FATAL_ERROR "qmlplugindump failed (${result}): ${errors}")
endif()
file(WRITE ${OUTPUT} "${dump}")
