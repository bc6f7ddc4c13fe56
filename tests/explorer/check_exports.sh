#!/usr/bin/env bash
# Checks the thumbnail handler's export and import tables with the
# toolchain's objdump: exactly the five functions of a self-registering COM
# server by name, and imports only from DLLs every Windows has (no libgcc,
# libstdc++ or pthread DLL).
# usage: check_exports.sh OBJDUMP DLL
set -euo pipefail
objdump=$1
dll=$2
table=$("$objdump" -p "$dll")
status=0

exports=$(awk '/\[Ordinal\/Name Pointer\] Table/ {on=1; next} on && /^[ \t]*\[/ {print $NF; next} on {exit}' <<<"$table" | sort | tr '\n' ' ')
expected="DllCanUnloadNow DllGetClassObject DllInstall DllRegisterServer DllUnregisterServer "
if [[ $exports != "$expected" ]]; then
  echo "exports by name: expected '$expected', found '$exports'" >&2
  status=1
fi

imports=$(awk '/DLL Name:/ {print toupper($3)}' <<<"$table" | sort | tr '\n' ' ')
system="ADVAPI32.DLL GDI32.DLL KERNEL32.DLL MSVCRT.DLL OLE32.DLL SHELL32.DLL SHLWAPI.DLL "
if [[ $imports != "$system" ]]; then
  echo "imported DLLs: expected '$system', found '$imports'" >&2
  status=1
fi

[[ $status == 0 ]] && echo "export and import tables as expected: $exports/ $imports"
exit $status
