# The engine side of the program: the switch map and usage text, the shell's
# small routines, the single-instance lock and the pipe.
ostrilla_engine_library(app_core
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/command_line_args.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/shell_routines.cpp
  PUBLIC app_options fin locale settings diag platform)
