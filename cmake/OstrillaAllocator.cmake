# ostrilla_use_allocator(<executable>)
#
# The program allocates with mimalloc (Debian's libmimalloc-dev) in place of
# glibc's malloc: it keeps freed memory for the next file instead of giving it
# back and faulting it in again, and it uses large pages. Only executables get
# it; the libraries and the tests keep glibc. Sanitizer builds replace malloc
# themselves, so there the program keeps glibc's too.
function(ostrilla_use_allocator target)
  if(OSTRILLA_SANITIZE OR OSTRILLA_TSAN)
    return()
  endif()
  find_package(mimalloc 2.0 CONFIG REQUIRED)
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/allocator_options.cpp)
  target_link_libraries(${target} PRIVATE mimalloc)
endfunction()
