# ecg_libarchive: the one target every build links for reading archives
# (LZH, ZIP, 7z, tar), with libarchive's archive.h and archive_entry.h.
#
# Natively it is Debian's libarchive-dev. Debian packages no MinGW or
# emscripten build of it, so the Windows builds and the browser's build
# compile Debian's own source packages (cmake/debian-sources.txt, unpacked
# by scripts/setup into ECG_DEBIAN_SOURCES) into static libraries in the
# build folder: libarchive with zlib (ZIP deflate, gzip), liblzma (7z
# LZMA/LZMA2, xz, ZIP LZMA) and libbz2 (7z and ZIP BZip2, bzip2), and
# nothing that reaches beyond the archive's bytes (no ACL, xattr, iconv,
# crypto or XML library). MinGW takes zlib from Debian's libz-mingw-w64-dev.
# A program links only the objects it calls, so the writers libarchive
# builds never reach a program that calls only the readers.
if(TARGET ecg_libarchive)
  return()
endif()

# Natively, Debian's libarchive-dev with liblzma-dev (the xz around a tar
# is read through liblzma itself, under a memory limit of its own); where
# either is missing, no target is defined and the containers read disk
# images alone.
if(NOT WIN32 AND NOT EMSCRIPTEN)
  find_package(LibArchive QUIET)
  find_package(LibLZMA QUIET)
  if(LibArchive_FOUND AND LibLZMA_FOUND)
    add_library(ecg_libarchive INTERFACE)
    target_link_libraries(ecg_libarchive INTERFACE LibArchive::LibArchive LibLZMA::LibLZMA)
  elseif(LibArchive_FOUND)
    message(STATUS "liblzma-dev not found: archives are not read without it")
  endif()
  return()
endif()

include(ExternalProject)

set(ECG_DEBIAN_SOURCES /var/cache/ecgload/sources CACHE PATH
  "Where scripts/setup unpacks the Debian source packages of cmake/debian-sources.txt")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/debian-sources.txt)
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/debian-sources.txt source_lines REGEX "^[^#]")
foreach(line IN LISTS source_lines)
  string(REGEX MATCH "^([^ ]+) ([0-9]+:)?([^ ]+)$" matched "${line}")
  set(folder ${ECG_DEBIAN_SOURCES}/${CMAKE_MATCH_1}_${CMAKE_MATCH_3})
  if(NOT EXISTS ${folder}/.unpacked)
    message(FATAL_ERROR "${folder} is missing: scripts/setup fetches and unpacks it")
  endif()
  string(MAKE_C_IDENTIFIER ${CMAKE_MATCH_1} name)
  set(ecg_source_${name} ${folder})
  set(ecg_version_${name} ${CMAKE_MATCH_3})
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/third_party_notices.cmake)
ecg_write_third_party_notices()

# What was built is kept in ECG_THIRD_PARTY_CACHE under a key of
# everything it was built from (these files, the sources' versions, the
# compiler and its toolchain file), so a fresh build folder or clone on the
# same machine (CI's) takes it instead of building it again.
set(ECG_THIRD_PARTY_CACHE /var/cache/ecgload/built CACHE PATH
  "Where the libraries built from Debian's sources are kept for other build folders; empty: not kept")
set(key "${CMAKE_C_COMPILER}|${CMAKE_C_COMPILER_VERSION}|${ECG_MINGW_PROCESSOR}")
file(GLOB_RECURSE key_files ${CMAKE_CURRENT_LIST_DIR}/third_party/*)
list(SORT key_files)
foreach(file IN ITEMS ${CMAKE_CURRENT_LIST_FILE} ${CMAKE_CURRENT_LIST_DIR}/debian-sources.txt
    ${CMAKE_TOOLCHAIN_FILE} ${EMSCRIPTEN_ROOT_PATH}/emscripten-version.txt ${key_files})
  if(EXISTS ${file})
    file(SHA256 ${file} hash)
    string(APPEND key "|${hash}")
  endif()
endforeach()
string(SHA256 key "${key}")
string(SUBSTRING ${key} 0 16 key)
if(WIN32)
  set(kept ${ECG_THIRD_PARTY_CACHE}/mingw-${CMAKE_SYSTEM_PROCESSOR}-${key})
else()
  set(kept ${ECG_THIRD_PARTY_CACHE}/wasm-${key})
endif()

set(third_party ${CMAKE_BINARY_DIR}/third_party)
if(ECG_THIRD_PARTY_CACHE AND EXISTS ${kept}/.complete)
  message(STATUS "libarchive and the libraries under it: built before, in ${kept}")
  set(prefix ${kept})
  set(build_here OFF)
else()
  set(prefix ${third_party}/install)
  set(build_here ON)
  file(MAKE_DIRECTORY ${prefix}/include)
endif()
set(lib ${prefix}/lib)

# Each library is configured with this build's own compiler (the MinGW or
# emscripten toolchain file), optimised, static only.
set(common_args
  -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
  -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_INSTALL_PREFIX=${prefix}
  -DCMAKE_INSTALL_LIBDIR=lib
  -DBUILD_SHARED_LIBS=OFF)
# Optimised by the Release type's flags, which the configure checks leave
# out: with emscripten an optimised link of their test programs runs a
# JavaScript optimiser that needs node modules this machine lacks.
set(c_flags "")
if(WIN32)
  list(APPEND common_args -DECG_MINGW_PROCESSOR=${ECG_MINGW_PROCESSOR})
  # ADVAPI32's calls made directly, not through an import: the three that
  # libarchive makes are ours (no_random_names_windows.c).
  string(APPEND c_flags " -DWINIMPM=")
endif()
if(EMSCRIPTEN)
  string(APPEND c_flags " -mbulk-memory")
endif()
list(APPEND common_args "-DCMAKE_C_FLAGS=${c_flags}")

if(WIN32)
  # Debian's libz-mingw-w64-dev, its static archive (not the import library
  # of zlib1.dll).
  find_library(ECG_MINGW_ZLIB NAMES libz.a REQUIRED)
  find_path(ECG_MINGW_ZLIB_INCLUDE zlib.h REQUIRED)
  set(zlib_library ${ECG_MINGW_ZLIB})
  set(zlib_include ${ECG_MINGW_ZLIB_INCLUDE})
else()
  set(zlib_library ${lib}/libz.a)
  set(zlib_include ${prefix}/include)
endif()

if(build_here)
  if(EMSCRIPTEN)
    ExternalProject_Add(ecg_zlib_build
      SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/third_party/zlib
      PREFIX ${third_party}/zlib
      CMAKE_ARGS ${common_args} -DZLIB_SOURCE=${ecg_source_zlib}
      BUILD_BYPRODUCTS ${lib}/libz.a
      EXCLUDE_FROM_ALL TRUE)
  else()
    add_custom_target(ecg_zlib_build)
  endif()


  ExternalProject_Add(ecg_bz2_build
    SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/third_party/bzip2
    PREFIX ${third_party}/bzip2
    CMAKE_ARGS ${common_args} -DBZIP2_SOURCE=${ecg_source_bzip2}
    BUILD_BYPRODUCTS ${lib}/libbz2.a
    EXCLUDE_FROM_ALL TRUE)

  # liblzma's decoders and encoders (xz's CMake build has no switch for
  # fewer); only what libarchive's readers call is linked.
  # CMake's byte-order test finds no answer in emscripten's objects; wasm is
  # little-endian.
  set(lzma_args)
  if(EMSCRIPTEN)
    set(lzma_args -DHAVE_is_big=TRUE -Dis_big=0)
  endif()
  ExternalProject_Add(ecg_lzma_build
    SOURCE_DIR ${ecg_source_xz_utils}
    PREFIX ${third_party}/xz
    CMAKE_ARGS ${common_args} ${lzma_args}
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target liblzma
    INSTALL_COMMAND ${CMAKE_COMMAND} --install <BINARY_DIR> --component liblzma_Development
    BUILD_BYPRODUCTS ${lib}/liblzma.a
    EXCLUDE_FROM_ALL TRUE)

  # libarchive's own CMake build, with every optional library left out but
  # the three decompressors above; only the static library is built.
  # libarchive names its static library apart from the DLL's import library
  # on Windows.
  set(archive_built libarchive.a)
  if(WIN32)
    set(archive_built libarchive_static.a)
  endif()
  set(off)
  foreach(option IN ITEMS MBEDTLS NETTLE OPENSSL LIBB2 LZ4 LZO ZSTD LIBXML2 EXPAT PCREPOSIX LIBGCC CNG
      TAR CPIO CAT XATTR ACL ICONV TEST INSTALL WERROR)
    list(APPEND off -DENABLE_${option}=OFF)
  endforeach()
  ExternalProject_Add(ecg_libarchive_build
    SOURCE_DIR ${ecg_source_libarchive}
    PREFIX ${third_party}/libarchive
    CMAKE_ARGS ${common_args} ${off}
      -DENABLE_ZLIB=ON -DENABLE_BZip2=ON -DENABLE_LZMA=ON
      -DZLIB_LIBRARY=${zlib_library} -DZLIB_INCLUDE_DIR=${zlib_include}
      -DBZIP2_LIBRARY_RELEASE=${lib}/libbz2.a -DBZIP2_INCLUDE_DIR=${prefix}/include
      -DLIBLZMA_LIBRARY=${lib}/liblzma.a -DLIBLZMA_INCLUDE_DIR=${prefix}/include
      -DLZMA_API_STATIC=ON
      # Regular expressions serve only its tar and cpio programs, not built.
      -DPOSIX_REGEX_LIB=NONE
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target archive_static
    INSTALL_COMMAND ${CMAKE_COMMAND} -E copy <BINARY_DIR>/libarchive/${archive_built} ${lib}/libarchive.a
      COMMAND ${CMAKE_COMMAND} -E copy <SOURCE_DIR>/libarchive/archive.h <SOURCE_DIR>/libarchive/archive_entry.h
        ${prefix}/include
    DEPENDS ecg_zlib_build ecg_bz2_build ecg_lzma_build
    BUILD_BYPRODUCTS ${lib}/libarchive.a
    EXCLUDE_FROM_ALL TRUE)

  # Then kept for the next build folder (cmake/third_party/keep.cmake).
  if(ECG_THIRD_PARTY_CACHE)
    ExternalProject_Add_Step(ecg_libarchive_build keep
      COMMAND ${CMAKE_COMMAND} -DFROM=${prefix} -DTO=${kept} -P ${CMAKE_CURRENT_LIST_DIR}/third_party/keep.cmake
      DEPENDEES install)
  endif()
endif()

add_library(ecg_libarchive INTERFACE)
if(build_here)
  add_dependencies(ecg_libarchive ecg_libarchive_build)
endif()
target_include_directories(ecg_libarchive SYSTEM INTERFACE ${prefix}/include)
# Declared as linked in, not imported from DLLs.
target_compile_definitions(ecg_libarchive INTERFACE LIBARCHIVE_STATIC LZMA_API_STATIC)
set(archive_parts ${lib}/libarchive.a)
if(WIN32)
  # After libarchive, ahead of the system's ADVAPI32 that the linker adds last.
  add_library(ecg_libarchive_no_random_names STATIC ${CMAKE_CURRENT_LIST_DIR}/third_party/libarchive/no_random_names_windows.c)
  target_compile_definitions(ecg_libarchive_no_random_names PRIVATE WINIMPM=)
  list(APPEND archive_parts ecg_libarchive_no_random_names)
elseif(EMSCRIPTEN)
  add_library(ecg_libarchive_no_files STATIC ${CMAKE_CURRENT_LIST_DIR}/third_party/libarchive/no_files_wasm.c)
  list(APPEND archive_parts ecg_libarchive_no_files)
endif()
target_link_libraries(ecg_libarchive INTERFACE ${archive_parts} ${lib}/liblzma.a ${lib}/libbz2.a ${zlib_library})
