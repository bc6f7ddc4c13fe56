# Copies the libraries just built (FROM) to where later builds take them
# (TO): into a folder of its own first, then renamed into place, so a build
# never sees half of one. When another build kept them first, or the cache
# cannot be written, nothing is kept and this build goes on.
# usage: cmake -DFROM=DIR -DTO=DIR -P keep.cmake
if(EXISTS ${TO}/.complete)
  return()
endif()
string(RANDOM LENGTH 8 suffix)
set(staging ${TO}.part-${suffix})
file(COPY ${FROM}/ DESTINATION ${staging})
file(TOUCH ${staging}/.complete)
file(RENAME ${staging} ${TO} RESULT failed)
if(failed)
  file(REMOVE_RECURSE ${staging})
endif()
