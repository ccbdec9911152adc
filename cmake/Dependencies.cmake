# Third-party libraries, all from Debian packages.
find_package(Qt5 5.15 REQUIRED COMPONENTS Core Gui Qml Quick Test)
find_package(CURL REQUIRED)
find_package(RapidJSON REQUIRED)
find_package(fmt REQUIRED)
find_package(Boost 1.74 REQUIRED COMPONENTS nowide)
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)

if(NOT TARGET RapidJSON::RapidJSON)
  add_library(RapidJSON::RapidJSON INTERFACE IMPORTED)
  set_target_properties(RapidJSON::RapidJSON PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${RapidJSON_INCLUDE_DIRS}${RAPIDJSON_INCLUDE_DIRS}")
endif()

if(ZOV_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(ZOV_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
