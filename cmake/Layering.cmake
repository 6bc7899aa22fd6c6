# The layering enforced by the build: every library folder under src/ may
# include the headers of its own folder and of the libraries it links,
# directly or below them (cmake/check_layering.cmake), so that an include
# that climbs (a computation reaching into the run, a companion into the
# menu) fails the build instead of waiting for a review.
#
# korvel_check_layering() is called once every library is defined. It writes
# the table of what each folder may include, read from the libraries' links,
# and adds the target `layering`, built before any library, which checks
# every source file again whenever one changes.

# The folders of src/ below `target`: of the libraries it links, and of the
# libraries they link, and so on.
function(korvel_folders_below target out)
  set(seen "")
  set(pending ${target})
  while(pending)
    list(POP_FRONT pending current)
    get_target_property(links ${current} LINK_LIBRARIES)
    if(NOT links)
      continue()
    endif()
    foreach(link IN LISTS links)
      if(TARGET ${link} AND NOT link IN_LIST seen)
        list(APPEND seen ${link})
        list(APPEND pending ${link})
      endif()
    endforeach()
  endwhile()
  set(folders "")
  foreach(link IN LISTS seen)
    get_target_property(directory ${link} SOURCE_DIR)
    get_filename_component(parent ${directory} DIRECTORY)
    if(parent STREQUAL "${PROJECT_SOURCE_DIR}/src")
      get_filename_component(folder ${directory} NAME)
      list(APPEND folders ${folder})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES folders)
  list(SORT folders)
  set(${out} ${folders} PARENT_SCOPE)
endfunction()

function(korvel_check_layering)
  set(root ${PROJECT_SOURCE_DIR}/src)
  get_property(directories DIRECTORY ${PROJECT_SOURCE_DIR} PROPERTY SUBDIRECTORIES)
  set(folders "")
  set(libraries "")
  set(table "# Written by cmake/Layering.cmake: what each folder of src/ may include.\n")
  set(sources "")
  foreach(directory IN LISTS directories)
    get_filename_component(parent ${directory} DIRECTORY)
    if(NOT parent STREQUAL root)
      continue()
    endif()
    get_filename_component(folder ${directory} NAME)
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    set(below "")
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type MATCHES "LIBRARY$")
        korvel_folders_below(${target} target_below)
        list(APPEND below ${target_below})
        list(APPEND libraries ${target})
      endif()
    endforeach()
    list(REMOVE_DUPLICATES below)
    list(REMOVE_ITEM below ${folder})
    list(APPEND folders ${folder})
    string(APPEND table "set(LAYERING_ALLOWED_${folder} \"${below}\")\n")
    file(GLOB_RECURSE folder_sources CONFIGURE_DEPENDS
         ${root}/${folder}/*.hpp ${root}/${folder}/*.h ${root}/${folder}/*.cpp)
    list(APPEND sources ${folder_sources})
  endforeach()
  string(APPEND table "set(LAYERING_FOLDERS \"${folders}\")\n")
  set(table_file ${PROJECT_BINARY_DIR}/layering_table.cmake)
  file(CONFIGURE OUTPUT ${table_file} CONTENT "${table}" @ONLY)

  set(script ${PROJECT_SOURCE_DIR}/cmake/check_layering.cmake)
  set(stamp ${PROJECT_BINARY_DIR}/layering.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DLAYERING_ROOT=${root} -DLAYERING_TABLE=${table_file}
            -DLAYERING_STAMP=${stamp} -P ${script}
    DEPENDS ${script} ${table_file} ${sources}
    COMMENT "Checking that every folder of src/ includes only the folders below it"
    VERBATIM)
  add_custom_target(layering ALL DEPENDS ${stamp})
  foreach(library IN LISTS libraries)
    add_dependencies(${library} layering)
  endforeach()
endfunction()
