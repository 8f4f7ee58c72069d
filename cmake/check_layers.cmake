# Checks that the code of each layer includes only its own layer and the layers below it:
#   platform -> base -> env -> bgl -> refresh -> app
# The BGL fixture writer (bglwriter) stands apart and includes only itself.
# Run as: cmake -DROOT=<repository> -P check_layers.cmake
cmake_minimum_required(VERSION 3.20)
set(layers platform base env bgl refresh app)
set(project_folders ${layers} bglwriter tests tools fuzz)

set(faults "")
function(check_folder folder allowed)
  file(GLOB_RECURSE files ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
  foreach(file ${files})
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
    foreach(line ${includes})
      string(REGEX MATCH "\"([^\"/]+)/" _ "${line}")
      set(target ${CMAKE_MATCH_1})
      if(target IN_LIST project_folders AND NOT target IN_LIST allowed)
        file(RELATIVE_PATH shown ${ROOT} ${file})
        set(faults "${faults}\n  ${shown}: ${line}")
      endif()
    endforeach()
  endforeach()
  set(faults "${faults}" PARENT_SCOPE)
endfunction()

set(below "")
foreach(layer ${layers})
  list(APPEND below ${layer})
  check_folder(${layer} "${below}")
endforeach()
check_folder(bglwriter "bglwriter")

if(faults)
  message(FATAL_ERROR "Includes that reach up the layers (${layers}):${faults}")
endif()
