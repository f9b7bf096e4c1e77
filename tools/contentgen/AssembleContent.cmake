# Merges content folders into the one folder the game loads:
#
#   cmake -DSOURCES=<dir>|<dir>... -DDEST=<dir> [-DSTAMP=<file>] -P AssembleContent.cmake
#
# Every file of every source is copied to the same relative path under DEST;
# unchanged files (same timestamp) are left alone, so a rebuild costs little.
# Build stamps (*.stamp) and hidden files (half-written ".name.part" files of
# the generator) are not content and are left out. A path found in two sources
# is an error and nothing is copied: one must not silently hide the other.
# Files in DEST that no source has any more are removed, so a deleted scene
# does not linger in the game's folder. STAMP is touched when all is done.
cmake_minimum_required(VERSION 3.25)

if(NOT SOURCES OR NOT DEST)
  message(FATAL_ERROR "usage: cmake -DSOURCES=<dir>|<dir>... -DDEST=<dir> [-DSTAMP=<file>] -P ${CMAKE_CURRENT_LIST_FILE}")
endif()
string(REPLACE "|" ";" sources "${SOURCES}")

set(clashes)
foreach(source IN LISTS sources)
  if(NOT IS_DIRECTORY "${source}")
    message(FATAL_ERROR "content folder '${source}' does not exist")
  endif()
  file(GLOB_RECURSE files RELATIVE "${source}" LIST_DIRECTORIES false "${source}/*")
  list(SORT files)
  foreach(file IN LISTS files)
    if(file MATCHES "(^|/)\\." OR file MATCHES "\\.stamp$")
      continue()
    endif()
    # Keyed by a hash: a path may hold characters a variable name may not.
    string(MD5 key "${file}")
    if(DEFINED from_${key})
      list(APPEND clashes "  ${file}: in ${from_${key}} and in ${source}")
    else()
      set(from_${key} "${source}")
    endif()
  endforeach()
endforeach()
if(clashes)
  list(JOIN clashes "\n" text)
  message(FATAL_ERROR "the same content path comes from two folders:\n${text}")
endif()

foreach(source IN LISTS sources)
  file(COPY "${source}/" DESTINATION "${DEST}"
       PATTERN ".*" EXCLUDE
       PATTERN "*.stamp" EXCLUDE)
endforeach()

file(GLOB_RECURSE present RELATIVE "${DEST}" LIST_DIRECTORIES false "${DEST}/*")
foreach(file IN LISTS present)
  string(MD5 key "${file}")
  if(NOT DEFINED from_${key})
    file(REMOVE "${DEST}/${file}")
  endif()
endforeach()

if(STAMP)
  file(TOUCH "${STAMP}")
endif()
