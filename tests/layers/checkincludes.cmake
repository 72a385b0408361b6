# Reads the includes of every file below the session and of the session
# itself; prints each that reaches a layer above, and fails if any does.
# Run as: cmake -DSOURCE_DIR=<full path of src> -DWINDOW_HEADER_DIRS=<QtWidgets;QtPrintSupport dirs> -P checkincludes.cmake
cmake_minimum_required(VERSION 3.21)

set(_window_headers "")
foreach(_dir IN LISTS WINDOW_HEADER_DIRS)
  file(GLOB _names RELATIVE ${_dir} ${_dir}/*)
  list(APPEND _window_headers ${_names})
endforeach()
if(NOT _window_headers)
  message(FATAL_ERROR "No widget headers found in '${WINDOW_HEADER_DIRS}'.")
endif()

file(GLOB_RECURSE _files LIST_DIRECTORIES false
  ${SOURCE_DIR}/common/*.h ${SOURCE_DIR}/common/*.cpp
  ${SOURCE_DIR}/db/*.h ${SOURCE_DIR}/db/*.cpp
  ${SOURCE_DIR}/*/core/*.h ${SOURCE_DIR}/*/core/*.cpp
  ${SOURCE_DIR}/lists/reportengine/*.h ${SOURCE_DIR}/lists/reportengine/*.cpp
  ${SOURCE_DIR}/session/*.h ${SOURCE_DIR}/session/*.cpp)

set(_faults 0)
foreach(_file IN LISTS _files)
  file(RELATIVE_PATH _rel ${SOURCE_DIR} ${_file})
  file(STRINGS ${_file} _lines REGEX "^[ \t]*#[ \t]*include")
  foreach(_line IN LISTS _lines)
    string(REGEX MATCH "[<\"]([^>\"]+)[>\"]" _m "${_line}")
    set(_inc "${CMAKE_MATCH_1}")
    set(_why "")
    if(_inc MATCHES "^(QtWidgets|QtPrintSupport)/")
      set(_why "a widget header")
    elseif(_line MATCHES "<" AND _inc IN_LIST _window_headers)
      set(_why "a widget header")
    elseif(_inc MATCHES "^(app|widgets)/" OR _inc MATCHES "^[a-z]+/ui/")
      set(_why "a layer with windows")
    elseif(_inc MATCHES "^session/" AND NOT _rel MATCHES "^session/")
      set(_why "the session")
    endif()
    if(_why)
      message("${_rel} includes ${_why}: ${_inc}")
      math(EXPR _faults "${_faults} + 1")
    endif()
  endforeach()
endforeach()
if(_faults GREATER 0)
  message(FATAL_ERROR "${_faults} include(s) reach above the layers without windows.")
endif()
