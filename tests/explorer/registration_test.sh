#!/usr/bin/env bash
# Registers the thumbnail handler and the WIC decoder as a user would, with
# regsvr32, first for every user (where Windows Photo Viewer's key is), then
# for one (/n /i:user); checks each key and value with `reg query`, runs the
# shell-route and WIC tests of explorer_tests against the registration,
# unregisters with regsvr32 /u, and checks that every key it wrote is gone
# (and that a .ecg key the user had keeps what it held, a thumbnail key
# naming another handler stays, and Photo Viewer keeps its other types).
# Every Wine program is bounded in time.
# usage: registration_test.sh WINE_RUN PREFIX win32|win64 DLL TESTS
set -uo pipefail
wine_run=$1
prefix=$2
export WINEARCH=$3
dll=$4
tests=$5

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
wine() { timeout 300 "$wine_run" "$prefix" "$@" </dev/null; }
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

clsid='{17e96a44-f417-4da9-9cb7-512adfc45031}'
thumbnail_key='{e357fccd-a995-4576-b01f-234630154e96}'
decoder='{c378af48-ee99-4d4b-b077-526dcd9249bb}'
decoders='{7ed96837-96f0-4812-b211-f13c24117ed3}'
photo_viewer='HKLM\Software\Microsoft\Windows Photo Viewer\Capabilities\FileAssociations'
dll_windows=$(windows_path "$dll")

# The value NAME of KEY as `reg query` prints it; no NAME: the default
# value, whose name reg prints in the prefix's language.
value_of() {  # KEY [NAME]
  local output
  if [[ -z $2 ]]; then
    output=$(wine reg query "$1" /ve 2>/dev/null) || return 1
  else
    output=$(wine reg query "$1" /v "$2" 2>/dev/null) || return 1
  fi
  tr -d '\r' <<<"$output" | awk -v name="$2" '
    { line = $0; sub(/^ +/, "", line) }
    / REG_[A-Z_]+ / && (name == "" || index(line, name " ") == 1) {
      sub(/^.* REG_[A-Z_]+ +/, "", line); print line; found = 1; exit
    }
    END { exit !found }'
}
expect_value() {  # KEY NAME EXPECTED (case ignored: paths and ids)
  local got
  got=$(value_of "$1" "$2") || { fail "$1 has no value '${2:-(Default)}'"; return; }
  [[ ${got,,} == "${3,,}" ]] || fail "$1 '${2:-(Default)}' is '$got', expected '$3'"
}
expect_gone() {  # KEY
  wine reg query "$1" >/dev/null 2>&1 && fail "$1 is still there"
}
expect_keys() {  # ROOT: the keys of a registration under ROOT\Software\Classes
  local classes="$1\\Software\\Classes"
  expect_value "$classes\\CLSID\\$clsid" "" "ECG picture thumbnail handler"
  expect_value "$classes\\CLSID\\$clsid" DisableProcessIsolation 0x1
  expect_value "$classes\\CLSID\\$clsid\\InprocServer32" "" "$dll_windows"
  expect_value "$classes\\CLSID\\$clsid\\InprocServer32" ThreadingModel Apartment
  expect_value "$classes\\.ecg\\ShellEx\\$thumbnail_key" "" "$clsid"
  expect_value "$classes\\CLSID\\$decoder" FriendlyName "ECG picture decoder"
  expect_value "$classes\\CLSID\\$decoder" FileExtensions .ecg
  expect_value "$classes\\CLSID\\$decoder\\InprocServer32" "" "$dll_windows"
  expect_value "$classes\\CLSID\\$decoder\\InprocServer32" ThreadingModel Both
  expect_value "$classes\\CLSID\\$decoder\\Patterns\\0" Position 0x10
  expect_value "$classes\\CLSID\\$decoder\\Patterns\\0" Pattern 45454C202E454347
  expect_value "$classes\\CLSID\\$decoder\\Patterns\\0" Mask DFDFDFFFFFDFDFDF
  expect_value "$classes\\CLSID\\$decoder\\Patterns\\0" EndOfStream 0x1
  expect_value "$classes\\CLSID\\$decoders\\Instance\\$decoder" CLSID "$decoder"
}
expect_no_keys() {  # ROOT
  local classes="$1\\Software\\Classes"
  expect_gone "$classes\\CLSID\\$clsid"
  expect_gone "$classes\\.ecg\\ShellEx\\$thumbnail_key"
  expect_gone "$classes\\.ecg\\ShellEx"
  expect_gone "$classes\\.ecg\\OpenWithProgids"
  expect_gone "$classes\\CLSID\\$decoder"
  expect_gone "$classes\\CLSID\\$decoders\\Instance\\$decoder"
}
run_tests() {  # FILTER
  wine "$tests" --gtest_filter="$1" || fail "explorer_tests --gtest_filter=$1 failed"
}

# A registration left by an earlier run that was killed.
wine regsvr32 /s /u "$dll_windows" >/dev/null 2>&1
wine regsvr32 /s /u /n /i:user "$dll_windows" >/dev/null 2>&1

echo "== for every user: regsvr32, where Windows Photo Viewer lists its types"
wine reg add "$photo_viewer" /v .tif /d PhotoViewer.FileAssoc.Tiff /f >/dev/null || fail "cannot make Photo Viewer's key"
wine regsvr32 /s "$dll_windows" || fail "regsvr32 failed (exit $?)"
expect_keys HKLM
expect_value "$photo_viewer" .ecg PhotoViewer.FileAssoc.Tiff
expect_value 'HKLM\Software\Classes\.ecg\OpenWithProgids' PhotoViewer.FileAssoc.Tiff ""
# The merged view the shell reads.
expect_value "HKCR\\.ecg\\ShellEx\\$thumbnail_key" "" "$clsid"
run_tests 'ThroughShell.*:ThroughWic.*'
wine regsvr32 /s /u "$dll_windows" || fail "regsvr32 /u failed (exit $?)"
expect_no_keys HKLM
expect_gone 'HKLM\Software\Classes\.ecg'
value_of "$photo_viewer" .ecg >/dev/null && fail "Photo Viewer still lists .ecg"
expect_value "$photo_viewer" .tif PhotoViewer.FileAssoc.Tiff
run_tests 'Unregistered.*:WicUnregistered.*'
wine reg delete 'HKLM\Software\Microsoft\Windows Photo Viewer' /f >/dev/null 2>&1

echo "== regsvr32 /u after another program took .ecg's thumbnail key"
other='{0b1d2c3e-4f50-4617-8a9b-0c1d2e3f4a5b}'
wine regsvr32 /s "$dll_windows" || fail "regsvr32 failed (exit $?)"
# Without Photo Viewer nothing of it is made.
expect_gone 'HKLM\Software\Microsoft\Windows Photo Viewer'
wine reg add "HKLM\\Software\\Classes\\.ecg\\ShellEx\\$thumbnail_key" /ve /d "$other" /f >/dev/null ||
  fail "cannot name another handler"
wine regsvr32 /s /u "$dll_windows" || fail "regsvr32 /u failed (exit $?)"
expect_value "HKLM\\Software\\Classes\\.ecg\\ShellEx\\$thumbnail_key" "" "$other"
expect_gone "HKLM\\Software\\Classes\\CLSID\\$clsid"
expect_gone "HKLM\\Software\\Classes\\CLSID\\$decoder"
wine reg delete 'HKLM\Software\Classes\.ecg' /f >/dev/null 2>&1

echo "== for one user: regsvr32 /n /i:user, beside a .ecg key of the user's own"
wine reg add 'HKCU\Software\Classes\.ecg' /v 'Content Type' /d image/x-ecg /f >/dev/null ||
  fail "cannot make the user's own .ecg key"
wine regsvr32 /s /n /i:user "$dll_windows" || fail "regsvr32 /n /i:user failed (exit $?)"
expect_keys HKCU
expect_gone "HKLM\\Software\\Classes\\CLSID\\$clsid"
expect_gone "HKLM\\Software\\Classes\\CLSID\\$decoder"
# Wine 8's HKCR does not merge in HKCU\Software\Classes as Windows does,
# so no shell route finds a per-user handler here: its keys are all that
# can be checked.
wine regsvr32 /s /u /n /i:user "$dll_windows" || fail "regsvr32 /u /n /i:user failed (exit $?)"
expect_no_keys HKCU
expect_value 'HKCU\Software\Classes\.ecg' 'Content Type' image/x-ecg
run_tests 'Unregistered.*:WicUnregistered.*'
wine reg delete 'HKCU\Software\Classes\.ecg' /f >/dev/null 2>&1

if ((failures)); then
  echo "registration: $failures check(s) failed" >&2
  exit 1
fi
echo "registration: every key written, found by the shell's route and by WIC, and removed"
