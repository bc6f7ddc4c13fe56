/* The WASI calls that libarchive brings into the browser's module through
 * the C library (stdio and write for its error messages, lseek, getenv
 * for a temporary folder its writers use), none of which a reader from
 * memory makes in use. The page gives the module no files and no
 * environment, so each is answered here, inside the module, instead of
 * becoming an import the page would have to supply: files are not there
 * (ENOSYS) and the environment is empty. */
#include <wasi/api.h>

__wasi_errno_t __wasi_fd_close(__wasi_fd_t fd) {
  (void)fd;
  return __WASI_ERRNO_NOSYS;
}

__wasi_errno_t __wasi_fd_read(__wasi_fd_t fd, const __wasi_iovec_t* iovs, size_t count, __wasi_size_t* read) {
  (void)fd, (void)iovs, (void)count;
  *read = 0;
  return __WASI_ERRNO_NOSYS;
}

__wasi_errno_t __wasi_fd_write(__wasi_fd_t fd, const __wasi_ciovec_t* iovs, size_t count, __wasi_size_t* written) {
  (void)fd, (void)iovs, (void)count;
  *written = 0;
  return __WASI_ERRNO_NOSYS;
}

__wasi_errno_t __wasi_fd_seek(__wasi_fd_t fd, __wasi_filedelta_t offset, __wasi_whence_t whence,
                              __wasi_filesize_t* position) {
  (void)fd, (void)offset, (void)whence;
  *position = 0;
  return __WASI_ERRNO_NOSYS;
}

__wasi_errno_t __wasi_environ_sizes_get(__wasi_size_t* count, __wasi_size_t* size) {
  *count = 0;
  *size = 0;
  return __WASI_ERRNO_SUCCESS;
}

__wasi_errno_t __wasi_environ_get(uint8_t** environ, uint8_t* buffer) {
  (void)environ, (void)buffer;
  return __WASI_ERRNO_SUCCESS;
}
