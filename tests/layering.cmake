# The layers, as a table of what the files of each folder may include. From
# the top: the programs, how they run the game (play), the screens, the game,
# its windows, the devices and services, and at the bottom the host: the
# emulated PC, the front ends' kit on it, and the front ends beside the kit.
# A file follows every row whose path holds it (data/screenshots/x.cpp
# follows "data" and "data/screenshots"); an
# include belongs to the longest folder of the table that holds it. Every
# quoted include names its folder.
#
# Run by the configure step and again as the test "layering":
#   cmake -DSOURCE_DIR=<source> -P tests/layering.cmake
cmake_minimum_required(VERSION 3.20)

set(layers
  # path                 may include
  "programs            : programs play screens game windows devices services data host/pc host/kit host/sdl host/sim host/web"
  # The hall of fame: games sent to it, played again for what they reached.
  "hall                : hall play screens game windows devices services host/pc host/kit host/sim"
  # Benchmarks: what the hall's verdict costs.
  "bench               : hall host/pc host/sim"
  # How the programs run the game: its recordings, replays and resume.
  "play                : play screens game windows devices services host/pc host/kit host/sdl host/sim host/web"
  "screens             : screens game windows devices services"
  "game                : game windows devices services"
  "windows             : windows devices services"
  # Only the devices and services reach the host: the emulated PC, never
  # the front ends' kit.
  "devices             : devices services host/pc"
  "services            : services host/pc"
  # The picture tool draws the game's picture in the simulated PC.
  "data                : data game services host/pc host/kit host/sim"
  # The software centre's screenshots: the whole program played, enlarged
  # as the window enlarges its picture.
  "data/screenshots    : screens host/sdl"
  "tests               : tests programs play screens game windows devices services data host/pc host/kit host/sdl host/sim host/web"
  # Fuzz targets feed untrusted bytes to the readers, as the programs do.
  "fuzz                : fuzz screens game windows devices services host/pc host/kit host/sim"
  # The host: the emulated PC at the bottom, which knows no front end; the
  # front ends' kit on it; and the front ends (simulation, window, page),
  # each on the kit and the PC.
  "host/pc             : host/pc"
  "host/kit            : host/kit host/pc"
  "host/sim            : host/sim host/kit host/pc"
  "host/sdl            : host/sdl host/kit host/pc"
  "host/web            : host/web host/kit host/pc")
# Tests of any folder run in the simulation, look at the emulated PC and use
# the test support.
set(test_extras tests host/pc host/kit host/sim)

set(paths)
foreach(row ${layers})
  string(REGEX MATCH "^[^ :]+" path "${row}")
  list(APPEND paths ${path})
endforeach()

# The folder of the table that holds a path: the longest row path it starts with.
function(folder_of file result)
  set(best "")
  foreach(path ${paths})
    string(LENGTH "${path}" length)
    string(LENGTH "${best}" best_length)
    if(NOT path MATCHES "\\.(cpp|hpp)$" AND length GREATER best_length)
      string(FIND "${file}/" "${path}/" at)
      if(at EQUAL 0)
        set(best ${path})
      endif()
    endif()
  endforeach()
  set(${result} "${best}" PARENT_SCOPE)
endfunction()

set(failures "")
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.cpp ${SOURCE_DIR}/*.hpp)
foreach(source ${sources})
  if(source MATCHES "^build" OR source MATCHES "/build" OR source MATCHES "^\\.")
    continue()
  endif()
  folder_of(${source} home)
  if(home STREQUAL "")
    string(APPEND failures "\n  ${source}: in no folder of the table")
    continue()
  endif()
  set(allowed "")
  foreach(row ${layers})
    string(REGEX MATCH "^[^ :]+" path "${row}")
    string(FIND "${source}/" "${path}/" at)
    if(source STREQUAL path OR at EQUAL 0)
      string(REGEX REPLACE "^[^:]*:" "" row_allowed "${row}")
      string(REGEX MATCHALL "[^ ]+" row_allowed "${row_allowed}")
      list(APPEND allowed ${row_allowed})
    endif()
  endforeach()
  if(source MATCHES "_test\\.(cpp|hpp)$")
    list(APPEND allowed ${test_extras})
  endif()
  file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^#include \"")
  foreach(line ${includes})
    string(REGEX REPLACE "^#include \"([^\"]*)\".*" "\\1" included "${line}")
    folder_of(${included} target)
    if(target STREQUAL "")
      string(APPEND failures "\n  ${source}: \"${included}\" names no folder of the table")
    elseif(NOT target IN_LIST allowed)
      string(APPEND failures "\n  ${source}: ${target}/ is not below ${home}/ (\"${included}\")")
    endif()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "includes against the layers:${failures}")
endif()
message(STATUS "layering holds")
