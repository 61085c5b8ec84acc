# The statement conversion run and the statement preview text: engine code of
# the main window's Start and list selection, tested without a window.
ostrilla_engine_library(statement_run
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/statement_run.cpp ${CMAKE_CURRENT_SOURCE_DIR}/statement_preview.cpp
  PUBLIC app_options fin locale platform)
