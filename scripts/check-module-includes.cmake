# Holds every #include "<folder>/..." in src/ to the plan the build declares:
# a module may include its own folder and the modules named in its DEPENDS,
# nothing else (what a dependency depends on must be named too). Every src/
# folder must be a declared module.
#   cmake -DSRC_DIR=<tree>/src -DPLAN=<build>/modules.txt -P check-module-includes.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT SRC_DIR OR NOT PLAN)
  message(FATAL_ERROR "usage: cmake -DSRC_DIR=... -DPLAN=... -P check-module-includes.cmake")
endif()

file(STRINGS ${PLAN} lines)
set(modules "")
foreach(line ${lines})
  string(REGEX MATCH "^([a-z_]+):(.*)$" _ "${line}")
  set(m ${CMAKE_MATCH_1})
  string(REPLACE " " ";" deps "${CMAKE_MATCH_2}")
  list(APPEND modules ${m})
  set(deps_${m} ${deps})
endforeach()

set(faults "")
file(GLOB folders LIST_DIRECTORIES true RELATIVE ${SRC_DIR} ${SRC_DIR}/*)
foreach(folder ${folders})
  if(IS_DIRECTORY ${SRC_DIR}/${folder} AND NOT folder IN_LIST modules)
    string(APPEND faults "src/${folder}/ is no declared module (clinic_module in its CMakeLists.txt)\n")
  endif()
endforeach()

foreach(m ${modules})
  file(GLOB_RECURSE files RELATIVE ${SRC_DIR} ${SRC_DIR}/${m}/*.h ${SRC_DIR}/${m}/*.cpp ${SRC_DIR}/${m}/*.inc)
  foreach(f ${files})
    file(STRINGS ${SRC_DIR}/${f} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[A-Za-z_0-9]+/")
    foreach(inc ${includes})
      string(REGEX MATCH "\"([A-Za-z_0-9]+)/([^\"]*)\"" _ "${inc}")
      set(target ${CMAKE_MATCH_1})
      if(target STREQUAL m OR NOT IS_DIRECTORY ${SRC_DIR}/${target})
        continue()
      endif()
      if(NOT target IN_LIST deps_${m})
        string(APPEND faults "src/${f}: includes ${target}/${CMAKE_MATCH_2}, but module ${m} does not depend on ${target}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  # One line per fault, unwrapped, then the failure.
  message(NOTICE "${faults}")
  message(FATAL_ERROR "includes outside the declared modules (see above)")
endif()
list(LENGTH modules count)
message(STATUS "${count} modules, every include within its DEPENDS")
