# Runs the example host's --list over a fresh sample folder and a configured capture folder, and compares
# its output with the expected lines ({samples} and {captures} stand for the two folders).
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/home/Documents/ZOV)
set(samples ${WORK}/samples)
set(captures ${WORK}/captures)
foreach(folder ${samples} ${captures})
  execute_process(COMMAND ${SAMPLES} ${folder} RESULT_VARIABLE result OUTPUT_QUIET)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the sample writer failed for ${folder}")
  endif()
endforeach()
# The configured capture folder holds one capture less.
file(REMOVE "${captures}/No thumbnail.zov_frame")
file(WRITE ${WORK}/home/Documents/ZOV/VigiloConfig.json
  "{ \"server_settings\": { \"capture_files_location\": \"${captures}\" } }\n")

# As on a machine without a display, with no platform chosen: the listing picks the offscreen one itself.
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=QT_QPA_PLATFORM --unset=DISPLAY --unset=WAYLAND_DISPLAY
  ${HOST} --list ${samples} --log-folder ${WORK}/logs
  OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 120)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "oriscope-host --list failed (${result}): ${errors}")
endif()
file(READ ${EXPECTED} expected)
string(REPLACE "{samples}" "${samples}" expected "${expected}")
string(REPLACE "{captures}" "${captures}" expected "${expected}")
if(NOT output STREQUAL expected)
  message(FATAL_ERROR "oriscope-host --list printed:\n${output}\nexpected:\n${expected}\nstandard error:\n${errors}")
endif()
if(NOT errors MATCHES "15 captures, metadata after [0-9]+ ms, longest event-loop pass [0-9]+ ms")
  message(FATAL_ERROR "no figures on standard error: ${errors}")
endif()
# The host shares its logger, which took the log folder.
if(NOT EXISTS ${WORK}/logs/disabled.lgs)
  message(FATAL_ERROR "the shared logger did not take the log folder ${WORK}/logs")
endif()
# The settings went to the INI file under the XDG config home, with both folders remembered.
file(READ ${WORK}/home/.config/Trellan/oriscope-host.ini settings)
foreach(folder ${samples} ${captures})
  string(FIND "${settings}" "${folder}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "the settings do not remember ${folder}:\n${settings}")
  endif()
endforeach()
message(STATUS "${errors}")
