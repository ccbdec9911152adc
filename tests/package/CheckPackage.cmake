# Installs the build into ${WORK}/prefix, builds the host in ${HOST_SOURCE} against that prefix only, and
# runs it on a sample folder with the installed QML folder as its only import path.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY $ENV{HOME})
set(prefix ${WORK}/prefix)

function(run what)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result
    TIMEOUT 300)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed (${result}):\n${output}\n${errors}")
  endif()
endfunction()

run("the install" ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix})
foreach(file ${QML_SUBDIR}/Trellan/Oriscope/libOriscope.so ${QML_SUBDIR}/Trellan/Oriscope/plugins.qmltypes
             include/Oriscope/Utils/QT/Oriscope/HostInterfaces.h)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "the install has no ${file}")
  endif()
endforeach()
file(READ ${prefix}/${QML_SUBDIR}/Trellan/Oriscope/qmldir qmldir)
if(NOT qmldir STREQUAL "module Trellan.Oriscope\nplugin Oriscope\nclassname OriscopeLoader\ntypeinfo plugins.qmltypes\n")
  message(FATAL_ERROR "installed qmldir:\n${qmldir}")
endif()

# Nothing of the source or build tree is on the host's paths: only the prefix.
run("configuring the host" ${CMAKE_COMMAND} -S ${HOST_SOURCE} -B ${WORK}/host -G Ninja
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
run("building the host" ${CMAKE_COMMAND} --build ${WORK}/host)

set(samples ${WORK}/samples)
run("the sample writer" ${SAMPLES} ${samples})
set(ENV{QML2_IMPORT_PATH} ${prefix}/${QML_SUBDIR})
execute_process(COMMAND ${WORK}/host/capture-picker ${samples}
  OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 120)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "capture-picker failed (${result}):\n${output}\n${errors}")
endif()
# One line per capture of the folder on standard error, then the opened capture's path.
file(GLOB captures RELATIVE ${samples} ${samples}/*)
foreach(capture ${captures})
  string(FIND "${errors}" "capture ${capture} " found)
  if(found EQUAL -1)
    message(FATAL_ERROR "capture-picker did not list ${capture}:\n${errors}")
  endif()
endforeach()
if(NOT output MATCHES "^open ${samples}/([^\n]+)\n$" OR NOT EXISTS ${samples}/${CMAKE_MATCH_1})
  message(FATAL_ERROR "capture-picker opened no capture of the folder:\n${output}\n${errors}")
endif()
if(errors MATCHES "Unknown method return type|StaticSingletonFactory")
  message(FATAL_ERROR "capture-picker met a registration fault:\n${errors}")
endif()
