#!/usr/bin/env bash
# Checks the built DLL's export and import tables with the toolchain's
# objdump: exactly _DPDecode @1 and _DPGetInfo @2 by name, and imports only
# from KERNEL32, USER32 and the C runtime (no libgcc, libstdc++ or pthread DLL).
# usage: check_pe_tables.sh OBJDUMP DLL
set -euo pipefail
objdump=$1
dll=$2
table=$("$objdump" -p "$dll")
status=0

exports=$(awk '/\[Ordinal\/Name Pointer\] Table/ {on=1; next} on && /^[ \t]*\[/ {print $NF; next} on {exit}' <<<"$table" | sort | tr '\n' ' ')
if [[ $exports != "_DPDecode _DPGetInfo " ]]; then
  echo "exports by name: expected '_DPDecode _DPGetInfo', found '$exports'" >&2
  status=1
fi

# Export Address Table: ordinal base 1, so entry [0] is ordinal 1.
ordinals=$(awk '/Export Address Table -- Ordinal Base/ {on=1; next} on && /^[ \t]*\[/ {print $4; next} on {exit}' <<<"$table" | tr '\n' ' ')
base=$(awk '/^Ordinal Base/ {print $3}' <<<"$table")
name_index=$(awk '/\[Ordinal\/Name Pointer\] Table/ {on=1; next} on && /^[ \t]*\[/ {sub(/\]/, "", $2); print $2 "=" $NF; next} on {exit}' <<<"$table" | tr '\n' ' ')
if [[ $base != 1 || $ordinals != "1] 2] " || $name_index != "0=_DPDecode 1=_DPGetInfo " ]]; then
  echo "ordinals: expected _DPDecode @1 and _DPGetInfo @2, found base '$base', entries '$ordinals', names '$name_index'" >&2
  status=1
fi

imports=$(awk '/DLL Name:/ {print toupper($3)}' <<<"$table" | sort | tr '\n' ' ')
if [[ $imports != "KERNEL32.DLL MSVCRT.DLL USER32.DLL " ]]; then
  echo "imported DLLs: expected KERNEL32, MSVCRT and USER32, found '$imports'" >&2
  status=1
fi

[[ $status == 0 ]] && echo "export and import tables as expected: $exports/ $imports"
exit $status
