# THIRD-PARTY-NOTICES.txt in the build folder: the copyright and licence
# texts of the libraries a Windows or browser build links in statically
# (libarchive, zlib, liblzma, libbz2), each from its Debian package's own
# copyright file, which a binary release must carry beside the programs.
# Natively the programs use Debian's shared libraries, whose packages carry
# their own.
function(ecg_write_third_party_notices)
  set(text "The programs of this release contain the following libraries, built\n")
  string(APPEND text "from Debian's source packages. Their copyright and licence texts follow,\n")
  string(APPEND text "each as its Debian package states it.\n")
  foreach(name IN ITEMS libarchive zlib xz_utils bzip2)
    set(copyright ${ecg_source_${name}}/debian/copyright)
    set(package ${name})
    string(REPLACE "_" "-" package ${package})
    set(version ${ecg_version_${name}})
    # MinGW links zlib from Debian's libz-mingw-w64-dev, not from the source.
    if(name STREQUAL "zlib" AND WIN32 AND EXISTS /usr/share/doc/libz-mingw-w64-dev/copyright)
      set(copyright /usr/share/doc/libz-mingw-w64-dev/copyright)
      set(package libz-mingw-w64-dev)
      set(version "(Debian's package)")
    endif()
    file(READ ${copyright} body)
    string(APPEND text "\n\n==== ${package} ${version} ====\n\n${body}")
  endforeach()
  # Written only when it changes, so a new configure rebuilds nothing.
  set(notices ${CMAKE_BINARY_DIR}/THIRD-PARTY-NOTICES.txt)
  if(EXISTS ${notices})
    file(READ ${notices} before)
    if(before STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE ${notices} "${text}")
endfunction()
