# The engine side of the program: the switch map and usage text, the shell's
# small routines, the runtime folder, the single-instance lock and the pipe.
ostrilla_engine_library(app_core
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/command_line_args.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/shell_routines.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/runtime_folder.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/single_instance.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/instance_pipe.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/cmdline_conversion.cpp
  PUBLIC app_options picture fin locale settings diag platform)
