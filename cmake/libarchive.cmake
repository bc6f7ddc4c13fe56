# ecg_libarchive: the one target every build links for reading archives
# (LZH, ZIP, 7z, tar), with libarchive's archive.h and archive_entry.h.
# Natively it is Debian's libarchive-dev; the Windows and browser builds
# define it from their own static build of the library. Where no build
# defines it, the containers read disk images alone.
if(TARGET ecg_libarchive)
  return()
endif()

if(NOT WIN32 AND NOT EMSCRIPTEN)
  find_package(LibArchive QUIET)
  if(LibArchive_FOUND)
    add_library(ecg_libarchive INTERFACE)
    target_link_libraries(ecg_libarchive INTERFACE LibArchive::LibArchive)
  endif()
endif()
