/* The three CryptoAPI calls libarchive's Windows build makes, only to give
 * its temporary files random names (archive_util.c), which only its
 * writers make. Our programs only read, so each call fails here as
 * unsupported, and the programs import nothing from ADVAPI32.DLL for it.
 * libarchive is compiled with WINIMPM defined empty, so it calls these
 * directly rather than through the DLL's import table. */
#include <windows.h>
#include <wincrypt.h>

BOOL WINAPI CryptAcquireContextA(HCRYPTPROV* provider, LPCSTR container, LPCSTR name, DWORD type, DWORD flags) {
  (void)container, (void)name, (void)type, (void)flags;
  *provider = 0;
  SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}

BOOL WINAPI CryptGenRandom(HCRYPTPROV provider, DWORD size, BYTE* buffer) {
  (void)provider, (void)size, (void)buffer;
  SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}

BOOL WINAPI CryptReleaseContext(HCRYPTPROV provider, DWORD flags) {
  (void)provider, (void)flags;
  return TRUE;
}
