# Two kinds of library, and the wall between them.
#
# Engine libraries (ostrilla_engine_library) are plain C++ over Debian's
# libraries. They never see wxWidgets: no wx include path, no wx definitions,
# no wx link. Window libraries (ostrilla_window_library) are the only targets
# that find and apply wxWidgets; they exist only with OSTRILLA_BUILD_GUI.
# tests/architecture checks the wall on the generated compile commands.

define_property(GLOBAL PROPERTY OSTRILLA_ENGINE_TARGETS BRIEF_DOCS "engine libraries" FULL_DOCS "engine libraries")
define_property(GLOBAL PROPERTY OSTRILLA_WINDOW_TARGETS BRIEF_DOCS "window libraries" FULL_DOCS "window libraries")

# ostrilla_engine_library(<name> SOURCES <files...> [PUBLIC <libs...>] [PRIVATE <libs...>])
# SOURCES may be omitted: every *.cpp of the calling folder (not its subfolders).
function(ostrilla_engine_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} Threads::Threads PRIVATE ${ARG_PRIVATE})
  set_property(GLOBAL APPEND PROPERTY OSTRILLA_ENGINE_TARGETS ${name})
endfunction()

# ostrilla_window_library(<name> SOURCES <files...> [PUBLIC <libs...>] [PRIVATE <libs...>])
function(ostrilla_window_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  if(NOT OSTRILLA_BUILD_GUI)
    message(FATAL_ERROR "window library ${name} requested with OSTRILLA_BUILD_GUI=OFF")
  endif()
  ostrilla_find_wx()
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} ostrilla_wx Threads::Threads PRIVATE ${ARG_PRIVATE})
  set_property(GLOBAL APPEND PROPERTY OSTRILLA_WINDOW_TARGETS ${name})
endfunction()

# One imported target carries wxWidgets' flags; only window targets link it.
function(ostrilla_find_wx)
  if(TARGET ostrilla_wx)
    return()
  endif()
  find_package(wxWidgets 3.2 REQUIRED COMPONENTS html adv core base net)
  add_library(ostrilla_wx INTERFACE IMPORTED GLOBAL)
  # wxWidgets_CXX_FLAGS holds -I, -D and -pthread in one list.
  set(includes "")
  set(defs "")
  foreach(flag ${wxWidgets_CXX_FLAGS})
    if(flag MATCHES "^-D(.*)")
      list(APPEND defs ${CMAKE_MATCH_1})
    endif()
  endforeach()
  target_include_directories(ostrilla_wx SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
  target_compile_definitions(ostrilla_wx INTERFACE ${wxWidgets_DEFINITIONS} ${defs})
  target_link_libraries(ostrilla_wx INTERFACE ${wxWidgets_LIBRARIES})
endfunction()

# Writes the two target lists and each target's direct link libraries for the
# wall check. Called once at the end of the top-level file.
function(ostrilla_write_wall_manifest path)
  get_property(engine GLOBAL PROPERTY OSTRILLA_ENGINE_TARGETS)
  get_property(window GLOBAL PROPERTY OSTRILLA_WINDOW_TARGETS)
  set(text "")
  foreach(t ${engine})
    string(APPEND text "engine\t${t}\t$<TARGET_PROPERTY:${t},SOURCE_DIR>\t$<JOIN:$<TARGET_PROPERTY:${t},SOURCES>,;>\t$<JOIN:$<TARGET_PROPERTY:${t},LINK_LIBRARIES>,;>\n")
  endforeach()
  foreach(t ${window})
    string(APPEND text "window\t${t}\t$<TARGET_PROPERTY:${t},SOURCE_DIR>\t\t$<JOIN:$<TARGET_PROPERTY:${t},LINK_LIBRARIES>,;>\n")
  endforeach()
  file(GENERATE OUTPUT ${path} CONTENT "${text}")
endfunction()
