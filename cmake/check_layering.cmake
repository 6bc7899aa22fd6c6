# Checks the layering of the source tree: every file of a library's folder
# includes headers of its own folder and of the folders of the libraries it
# links (directly or below them), and nothing else. Run as a script:
#
#   cmake -DLAYERING_ROOT=<dir> -DLAYERING_TABLE=<file> [-DLAYERING_STAMP=<file>]
#         -P check_layering.cmake
#
# LAYERING_ROOT holds one folder per library; LAYERING_TABLE is a CMake file
# that sets LAYERING_FOLDERS (the folders) and, for each folder F,
# LAYERING_ALLOWED_F (the folders below it that it may include). An include
# is "F/Name.hpp" for a header of folder F, or a bare "Name.hpp" for one of
# the file's own folder; a relative path that leaves the folder ("../x/y.hpp")
# is refused, since it would pass around the rule. Every offending include
# is named with its file and line, and the script then ends in an error; on
# success it touches LAYERING_STAMP.
cmake_minimum_required(VERSION 3.20)

if(NOT LAYERING_ROOT OR NOT LAYERING_TABLE)
  message(FATAL_ERROR "check_layering.cmake needs -DLAYERING_ROOT=<dir> and -DLAYERING_TABLE=<file>")
endif()
include(${LAYERING_TABLE})

set(problems "")
foreach(folder IN LISTS LAYERING_FOLDERS)
  set(allowed ${folder} ${LAYERING_ALLOWED_${folder}})
  file(GLOB_RECURSE files RELATIVE ${LAYERING_ROOT}
       ${LAYERING_ROOT}/${folder}/*.hpp ${LAYERING_ROOT}/${folder}/*.h
       ${LAYERING_ROOT}/${folder}/*.cpp)
  list(SORT files)
  foreach(file IN LISTS files)
    file(READ ${LAYERING_ROOT}/${file} text)
    # The include directives, each with what precedes it on its line
    # (blanks only), so that a commented-out directive is not one.
    string(REGEX MATCHALL "(^|\n)[ \t]*#[ \t]*include[ \t]*[\"<][^\">\n]*[\">]" directives "${text}")
    set(searched 0)
    foreach(raw IN LISTS directives)
      string(REGEX MATCH "([\"<])([^\">]*)[\">]$" quoted "${raw}")
      set(opening "${CMAKE_MATCH_1}")
      set(header "${CMAKE_MATCH_2}")
      # Its line: one more than the newlines up to the directive's end.
      string(SUBSTRING "${text}" ${searched} -1 rest)
      string(FIND "${rest}" "${raw}" at)
      string(LENGTH "${raw}" length)
      math(EXPR searched "${searched} + ${at} + ${length}")
      string(SUBSTRING "${text}" 0 ${searched} upto)
      string(REGEX MATCHALL "\n" newlines "${upto}")
      list(LENGTH newlines line)
      math(EXPR line "${line} + 1")
      set(where "${file}:${line} includes ${quoted}")
      if(header MATCHES "(^|/)\\.\\.(/|$)")
        string(APPEND problems "  ${where}: a relative path out of its folder\n")
        continue()
      endif()
      if(header MATCHES "^([^/]+)/")
        set(target_folder "${CMAKE_MATCH_1}")
        list(FIND LAYERING_FOLDERS "${target_folder}" known)
        if(known EQUAL -1)
          if(opening STREQUAL "\"")
            string(APPEND problems "  ${where}: ${target_folder}/ is no library folder\n")
          endif()
          continue()
        endif()
        list(FIND allowed "${target_folder}" permitted)
        if(permitted EQUAL -1)
          list(JOIN allowed ", " allowed_text)
          string(APPEND problems
                 "  ${where}: ${folder}/ may include only ${allowed_text}\n")
        endif()
      elseif(opening STREQUAL "\"")
        get_filename_component(directory ${LAYERING_ROOT}/${file} DIRECTORY)
        if(NOT EXISTS ${directory}/${header})
          string(APPEND problems
                 "  ${where}: not a header of its own folder (write \"folder/${header}\")\n")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "Includes that break the layering of ${LAYERING_ROOT}:\n${problems}"
          "A folder includes its own headers and those of the libraries it links.")
endif()
if(LAYERING_STAMP)
  file(TOUCH ${LAYERING_STAMP})
endif()
