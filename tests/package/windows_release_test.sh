#!/usr/bin/env bash
# The Windows release files of DIST_DIR (made by packaging/windows/build.sh)
# tested as their users take them:
#   the portable zip: exactly its documented files, the build's own bytes,
#     THUMBNAILS.txt in CRLF; every PE importing only system DLLs, the
#     plug-in 32-bit with its two exports; THUMBNAILS.txt's own regsvr32
#     lines registering and removing the handlers for one user;
#   the installer, with msiexec /qn in a fresh 64-bit Wine prefix: the
#     files in place; ecgconv.exe converting a test card from its folder
#     and found on PATH by a new cmd; ecghost.exe decoding through the
#     installed plug-in; the handler's and the WIC decoder's keys in both
#     registry views (the same as its own regsvr32 registration writes), a
#     coloured thumbnail for a 64-bit and a 32-bit client (the Explorer
#     tests' programs, through the registry), the same clients opening
#     pictures through WIC, a WIC viewer of each width giving the
#     converter's pixels, Photo Viewer's list given .ecg where it is;
#     msiexec /x leaving no file, key, PATH entry, product or decoder behind; then an older version (built
#     here) installed and replaced by this one, the older one refused over
#     it, and msiexec /x leaving nothing again.
# Needs build/native (ecgsample, ecgconv), build/mingw and build/mingw64
# (the Explorer tests' clients). Every Wine program is bounded in time, and
# the Wine session ends however the script ends.
# usage: windows_release_test.sh DIST_DIR
set -uo pipefail
if (($# != 1)); then
  echo "usage: windows_release_test.sh DIST_DIR" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/../.." && pwd)
dist=$(realpath -- "$1")
version=$(sed -n 's/^project(ecgload VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
msi=$dist/ecgload-$version-win64.msi
zip=$dist/ecgload-$version-windows.zip
bin32=$root/build/mingw/bin
bin64=$root/build/mingw64/bin
native=$root/build/native/bin
work=$root/build/windows-release-test
prefix=$work/wineprefix

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
stop() {  # a check without which the rest says nothing
  echo "FAIL: $*" >&2
  exit 1
}
for file in "$msi" "$zip" "$native/ecgsample" "$native/ecgconv" "$bin32/explorer_tests.exe" \
  "$bin64/explorer_tests.exe" "$bin32/wic_convert.exe" "$bin64/wic_convert.exe"; do
  [[ -f $file ]] || stop "$file is missing"
done

export WINEARCH=win64
wine() { timeout 300 "$root/scripts/wine-run" "$prefix" "$@" </dev/null; }
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
trap '"$root/scripts/wine-session" stop "$prefix"' EXIT
"$root/scripts/wine-session" stop "$prefix"
rm -rf "$work" "$prefix.lock"
mkdir -p "$work"

# The value NAME (none: the default value) of KEY in registry VIEW (64 or
# 32), as `reg query` prints it.
value_of() {  # VIEW KEY [NAME]
  local output
  if [[ -z ${3-} ]]; then
    output=$(wine reg query "$2" /ve "/reg:$1" 2>/dev/null) || return 1
  else
    output=$(wine reg query "$2" /v "$3" "/reg:$1" 2>/dev/null) || return 1
  fi
  tr -d '\r' <<<"$output" | awk -v name="${3-}" '
    { line = $0; sub(/^ +/, "", line) }
    / REG_[A-Z_]+ / && (name == "" || index(line, name " ") == 1) {
      sub(/^.* REG_[A-Z_]+ +/, "", line); print line; found = 1; exit
    }
    END { exit !found }'
}
expect_value() {  # VIEW KEY NAME EXPECTED (case ignored: paths and ids)
  local got
  got=$(value_of "$1" "$2" "$3") || { fail "$2 (view $1) has no value '${3:-(Default)}'"; return; }
  [[ ${got,,} == "${4,,}" ]] || fail "$2 (view $1) '${3:-(Default)}' is '$got', expected '$4'"
}
expect_gone() {  # VIEW KEY
  wine reg query "$2" "/reg:$1" >/dev/null 2>&1 && fail "$2 (view $1) is still there"
}

clsid='{17e96a44-f417-4da9-9cb7-512adfc45031}'
thumbnail_key='{e357fccd-a995-4576-b01f-234630154e96}'
decoder='{c378af48-ee99-4d4b-b077-526dcd9249bb}'
decoders='{7ed96837-96f0-4812-b211-f13c24117ed3}'
photo_viewer='HKLM\Software\Microsoft\Windows Photo Viewer\Capabilities\FileAssociations'
handler_keys() {  # VIEW ROOT DLL: the keys regsvr32 writes under ROOT\Software\Classes
  local classes="$2\\Software\\Classes"
  expect_value "$1" "$classes\\CLSID\\$clsid" "" "ECG picture thumbnail handler"
  expect_value "$1" "$classes\\CLSID\\$clsid" DisableProcessIsolation 0x1
  expect_value "$1" "$classes\\CLSID\\$clsid\\InprocServer32" "" "$3"
  expect_value "$1" "$classes\\CLSID\\$clsid\\InprocServer32" ThreadingModel Apartment
  expect_value "$1" "$classes\\.ecg\\ShellEx\\$thumbnail_key" "" "$clsid"
  expect_value "$1" "$classes\\CLSID\\$decoder\\InprocServer32" "" "$3"
  expect_value "$1" "$classes\\CLSID\\$decoder\\Patterns\\0" Pattern 45454C202E454347
  expect_value "$1" "$classes\\CLSID\\$decoders\\Instance\\$decoder" CLSID "$decoder"
  # A key without values, which the trees below do not show.
  wine reg query "$classes\\CLSID\\$decoder\\Formats\\{6fddc324-4e03-4bfe-b185-3d77768dc904}" "/reg:$1" >/dev/null 2>&1 ||
    fail "$classes\\CLSID\\$decoder\\Formats (view $1) has no 8bppIndexed key"
}
# Every key and value of the handler under ROOT\Software\Classes in VIEW,
# one "key: value" a line, sorted, with ROOT and the DLL's path written as
# such: registrations with the same keys read the same.
handler_tree() {  # VIEW ROOT DLL
  local key tree
  tree=$(for key in "CLSID\\$clsid" "CLSID\\$decoder" "CLSID\\$decoders\\Instance\\$decoder" .ecg; do wine reg query "$2\\Software\\Classes\\$key" /s "/reg:$1" 2>/dev/null; done |
    tr -d '\r')
  tree=${tree,,}
  tree=${tree//"${3,,}"/dll}
  # (Photo Viewer's "Open with" entry is the installer's alone, for every
  # user where Photo Viewer is, and checked on its own.)
  awk '/^hkey_/ {sub(/^[^\\]*\\software\\classes/, "root"); key = $0; next} NF {sub(/^ +/, ""); print key ": " $0}' \
    <<<"$tree" | grep -v '^root\\\.ecg\\openwithprogids:' | LC_ALL=C sort
}
no_handler_keys() {  # VIEW ROOT
  expect_gone "$1" "$2\\Software\\Classes\\CLSID\\$clsid"
  expect_gone "$1" "$2\\Software\\Classes\\.ecg\\ShellEx"
  expect_gone "$1" "$2\\Software\\Classes\\CLSID\\$decoder"
  expect_gone "$1" "$2\\Software\\Classes\\CLSID\\$decoders\\Instance\\$decoder"
}

echo "== the zip: its files"
name=ecgload-$version-windows
expected=$(printf "$name/%s\n" LICENSE README.md THIRD-PARTY-NOTICES.txt THUMBNAILS.txt ecgconv.exe ecghost.exe ecgload.dll ecgthumb32.dll \
  ecgthumb64.dll)
listed=$(python3 -c 'import sys, zipfile; print("\n".join(sorted(zipfile.ZipFile(sys.argv[1]).namelist())))' "$zip") ||
  stop "$zip is not a zip"
[[ $listed == "$expected" ]] || fail "$zip holds"$'\n'"$listed"$'\n'"expected"$'\n'"$expected"
python3 -m zipfile -e "$zip" "$work/zip" || stop "$zip cannot be extracted"
portable=$work/zip/$name
for pair in ecgconv.exe:"$bin32" ecghost.exe:"$bin32" ecgload.dll:"$bin32" ecgthumb32.dll:"$bin32" \
  ecgthumb64.dll:"$bin64" README.md:"$root" LICENSE:"$root"; do
  cmp -s "$portable/${pair%%:*}" "${pair#*:}/${pair%%:*}" || fail "the zip's ${pair%%:*} is not ${pair#*:}/${pair%%:*}"
done
# The licences of every library linked in, as the build wrote them, CRLF.
notices=$root/build/mingw/THIRD-PARTY-NOTICES.txt
cmp -s "$portable/THIRD-PARTY-NOTICES.txt" <(sed 's/$/\r/' "$notices") ||
  fail "the zip's THIRD-PARTY-NOTICES.txt is not $notices with CRLF line ends"
for library in libarchive libz-mingw-w64-dev xz-utils bzip2; do
  grep -q "^==== $library " "$notices" || fail "$notices names no $library"
done
text=$portable/THUMBNAILS.txt
python3 -c 'import sys; t = open(sys.argv[1], "rb").read(); sys.exit(not (t.endswith(b"\r\n") and t.count(b"\n") == t.count(b"\r\n")))' \
  "$text" || fail "THUMBNAILS.txt has lines not ending in CRLF"

echo "== the zip: every program imports only system DLLs; the plug-in is 32-bit with its two exports"
system=" ADVAPI32.DLL COMCTL32.DLL COMDLG32.DLL GDI32.DLL KERNEL32.DLL MSVCRT.DLL OLE32.DLL OLEAUT32.DLL SHELL32.DLL SHLWAPI.DLL USER32.DLL WINDOWSCODECS.DLL "
for pe in ecgconv.exe:pei-i386 ecghost.exe:pei-i386 ecgload.dll:pei-i386 ecgthumb32.dll:pei-i386 \
  ecgthumb64.dll:pei-x86-64; do
  file=$portable/${pe%%:*}
  objdump=i686-w64-mingw32-objdump
  [[ ${pe#*:} == pei-x86-64 ]] && objdump=x86_64-w64-mingw32-objdump
  "$objdump" -f "$file" | grep -q "file format ${pe#*:}\$" || fail "${pe%%:*} is not ${pe#*:}"
  for dll in $("$objdump" -p "$file" | awk '/DLL Name:/ {print toupper($3)}'); do
    [[ $system == *" $dll "* ]] || fail "${pe%%:*} imports $dll, which is not a system DLL"
  done
done
bash "$root/tests/dll/check_pe_tables.sh" i686-w64-mingw32-objdump "$portable/ecgload.dll" ||
  fail "the zip's plug-in has other export or import tables than a host expects"

"$root/scripts/wine-session" start "$prefix" || stop "no 64-bit Wine session in $prefix"

# THUMBNAILS.txt's own command lines, run in the zip's folder as it says:
# two that register, two that remove. (Wine keeps one HKCU\Software\Classes
# for both views, where Windows keeps a 32-bit CLSID of its own, so the
# 64-bit line is checked before the 32-bit one writes over it.)
echo "== the zip: THUMBNAILS.txt's regsvr32 lines for one user, and back"
declare -A user_tree
mapfile -t lines < <(tr -d '\r' <"$text" | sed -n 's/^  \(.*regsvr32.*\)$/\1/p')
((${#lines[@]} == 4)) || stop "THUMBNAILS.txt has ${#lines[@]} regsvr32 lines, expected 4"
for line in "${lines[@]}"; do
  (cd "$portable" && wine cmd /c "$line" >/dev/null 2>&1) || fail "'$line' failed (exit $?)"
  case $line in
    *"/u "*) ;;
    *ecgthumb64.dll)
      handler_keys 64 HKCU "$(windows_path "$portable")\\ecgthumb64.dll"
      user_tree[64]=$(handler_tree 64 HKCU "$(windows_path "$portable")\\ecgthumb64.dll")
      ;;
    *ecgthumb32.dll)
      handler_keys 32 HKCU "$(windows_path "$portable")\\ecgthumb32.dll"
      user_tree[32]=$(handler_tree 32 HKCU "$(windows_path "$portable")\\ecgthumb32.dll")
      ;;
  esac
done
for view in 64 32; do no_handler_keys "$view" HKCU; done
expect_gone 64 'HKCU\Software\Classes\.ecg'

install_dir='C:\Program Files\ecgload'
install_unix=$prefix/drive_c/Program\ Files/ecgload
path_key='HKLM\System\CurrentControlSet\Control\Session Manager\Environment'
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
product_code() { msiinfo export "$1" Property | tr -d '\r' | awk -F'\t' '$1 == "ProductCode" {print $2}'; }
runs=0
msiexec() {  # ACTION MSI: quietly, each run's log in the work folder
  runs=$((runs + 1))
  wine msiexec "$1" "$(windows_path "$2")" /qn /l*v "$(windows_path "$work/msiexec-$runs.log")"
}
# The non-empty elements of the machine's PATH, one a line.
path_elements() { value_of 64 "$path_key" PATH | tr ';' '\n' | sed '/^$/d'; }
products() {  # the installed products named ecgload, one product code a line
  local key
  for key in $(wine reg query "$uninstall_key" /reg:64 2>/dev/null | tr -d '\r' | grep -o '{[0-9A-Fa-f-]*}$'); do
    [[ $(value_of 64 "$uninstall_key\\$key" DisplayName) == ecgload* ]] && echo "$key"
  done | sort
}
path_before=$(path_elements) || stop "the prefix has no machine PATH"

new_code=$(product_code "$msi")
[[ -n $new_code ]] || stop "$msi has no product code"

# What msiexec /x must leave: no file, key, PATH entry or product, and no
# client finding the handler.
nothing_left() {
  [[ ! -e $install_unix ]] || fail "$install_dir is still there: $(cd "$install_unix" && find . | tr '\n' ' ')"
  for view in 64 32; do no_handler_keys "$view" HKLM; done
  [[ $(path_elements) == "$path_before" ]] || fail "the machine's PATH is '$(value_of 64 "$path_key" PATH)' after removal"
  [[ -z $(products) ]] || fail "products still installed: $(products)"
  for client in "$bin64/explorer_tests.exe" "$bin32/explorer_tests.exe"; do
    wine "$client" --gtest_filter='Unregistered.*:WicUnregistered.*' >"$work/client.log" 2>&1 ||
      { cat "$work/client.log" >&2; fail "${client#"$root/"} still finds a handler or a decoder"; }
  done
}
# The machine's PATH: what it was, then the programs' folder once.
path_has_programs() {
  [[ $(path_elements) == "$path_before"$'\n'"$install_dir\\bin" ]] ||
    fail "the machine's PATH is '$(value_of 64 "$path_key" PATH)', expected what it was and then $install_dir\\bin"
}

echo "== msiexec /i where Windows Photo Viewer lists its types: the files in place under $install_dir"
wine reg add "$photo_viewer" /v .tif /d PhotoViewer.FileAssoc.Tiff /f /reg:64 >/dev/null || stop "cannot make Photo Viewer's key"
msiexec /i "$msi" || stop "msiexec /i failed (exit $?)"
[[ $(products) == "$new_code" ]] || fail "the installed products are '$(products)', expected $new_code"
installed=$(cd "$install_unix" && find . -type f | sed 's,^\./,,' | LC_ALL=C sort)
expected=$(printf '%s\n' LICENSE README.md THIRD-PARTY-NOTICES.txt bin/ecgconv.exe bin/ecghost.exe plugin/ecgload.dll thumbnails/ecgthumb32.dll \
  thumbnails/ecgthumb64.dll)
[[ $installed == "$expected" ]] || fail "$install_dir holds"$'\n'"$installed"$'\n'"expected"$'\n'"$expected"
for pair in bin/ecgconv.exe:"$bin32" bin/ecghost.exe:"$bin32" plugin/ecgload.dll:"$bin32" \
  thumbnails/ecgthumb32.dll:"$bin32" thumbnails/ecgthumb64.dll:"$bin64" README.md:"$root" LICENSE:"$root"; do
  file=${pair%%:*}
  cmp -s "$install_unix/$file" "${pair#*:}/${file##*/}" || fail "the installed $file is not ${pair#*:}/${file##*/}"
done
cmp -s "$install_unix/THIRD-PARTY-NOTICES.txt" "$portable/THIRD-PARTY-NOTICES.txt" ||
  fail "the installed THIRD-PARTY-NOTICES.txt is not the zip's"

echo "== the installed programs: ecgconv.exe from its folder and on PATH, ecghost.exe through the plug-in"
"$native/ecgsample" --size 40x30 "$work/card" >/dev/null || stop "ecgsample failed"
"$native/ecgconv" -o "$work/native" "$work/card/TESTCARD.ECG" >/dev/null || stop "the native ecgconv failed"
same_picture() {  # PICTURE: the same pixels as the native converter's
  [[ -f $1 ]] || { fail "$1 was not written"; return; }
  [[ $(compare -metric AE "$1" "$work/native/TESTCARD.png" null: 2>&1) == 0 ]] ||
    fail "$1 differs from the native converter's picture"
}
wine "$install_dir\\bin\\ecgconv.exe" -o "$(windows_path "$work/png")" "$(windows_path "$work/card/TESTCARD.ECG")" \
  >/dev/null || fail "the installed ecgconv.exe failed (exit $?)"
same_picture "$work/png/TESTCARD.png"
wine "$install_dir\\bin\\ecghost.exe" -o "$(windows_path "$work/bmp")" "$install_dir\\plugin\\ecgload.dll" \
  "$(windows_path "$work/card/TESTCARD.ECG")" >/dev/null || fail "the installed ecghost.exe failed (exit $?)"
same_picture "$work/bmp/TESTCARD.bmp"
path_has_programs
# A new process takes PATH from the registry. (Wine's cmd answers 0 also
# for a program it does not find, so its words are what is checked.)
found=$(wine cmd /c ecgconv --version 2>&1 | tr -d '\r')
[[ $found == "ecgconv $version" ]] || fail "a new cmd /c ecgconv --version says '$found'"

echo "== the handler in both registry views, and a coloured thumbnail for a 64-bit and a 32-bit client"
handler_keys 64 HKLM "$install_dir\\thumbnails\\ecgthumb64.dll"
handler_keys 32 HKLM "$install_dir\\thumbnails\\ecgthumb32.dll"
# The same keys as the DLL's own registration (regsvr32, run above from the zip).
for view in 64 32; do
  tree=$(handler_tree "$view" HKLM "$install_dir\\thumbnails\\ecgthumb$view.dll")
  [[ -n $tree && $tree == "${user_tree[$view]-}" ]] ||
    fail "the installer's keys in view $view differ from regsvr32's:"$'\n'"$tree"$'\n'"regsvr32's:"$'\n'"${user_tree[$view]-}"
done
for client in "$bin64/explorer_tests.exe" "$bin32/explorer_tests.exe"; do
  wine "$client" --gtest_filter='ThroughShell.TheRegisteredClass*' >"$work/client.log" 2>&1 ||
    { cat "$work/client.log" >&2; fail "${client#"$root/"} found no working handler through the registry"; }
  wine "$client" --gtest_filter='ThroughWic.*' >"$work/client.log" 2>&1 ||
    { cat "$work/client.log" >&2; fail "${client#"$root/"} found no working WIC decoder"; }
done

echo "== WIC viewers of both widths: the converter's pixels; Photo Viewer lists .ecg"
for width in 64 32; do
  bin=$bin64
  [[ $width == 32 ]] && bin=$bin32
  wine "$bin/wic_convert.exe" "$(windows_path "$work/card/TESTCARD.ECG")" "$(windows_path "$work/wic$width.png")" ||
    fail "the $width-bit WIC viewer failed (exit $?)"
  same_picture "$work/wic$width.png"
done
expect_value 64 "$photo_viewer" .ecg PhotoViewer.FileAssoc.Tiff
expect_value 64 'HKLM\Software\Classes\.ecg\OpenWithProgids' PhotoViewer.FileAssoc.Tiff ""

echo "== msiexec /x: nothing left, Photo Viewer's own types kept"
msiexec /x "$msi" || fail "msiexec /x failed (exit $?)"
nothing_left
value_of 64 "$photo_viewer" .ecg >/dev/null && fail "Photo Viewer still lists .ecg"
expect_value 64 "$photo_viewer" .tif PhotoViewer.FileAssoc.Tiff
wine reg delete 'HKLM\Software\Microsoft\Windows Photo Viewer' /f /reg:64 >/dev/null 2>&1
for view in 64 32; do expect_gone "$view" 'HKLM\Software\Classes\.ecg'; done
found=$(wine cmd /c ecgconv --version 2>&1 | tr -d '\r')
[[ $found != *"ecgconv $version"* ]] || fail "ecgconv is still found on PATH after msiexec /x"

# Wine's msi leaves the separator before a PATH part it removes (an empty
# element, before which Wine's cmd stops looking), so from here on PATH is
# checked in the registry only.
echo "== an upgrade: an older version installed, then this one over it"
"$root/packaging/windows/build.sh" --version 0.0.1 "$work/old" >/dev/null || stop "the older installer was not built"
old_msi=$work/old/ecgload-0.0.1-win64.msi
old_code=$(product_code "$old_msi")
[[ -n $old_code && $old_code != "$new_code" ]] || fail "the older installer's product code is '$old_code', this one's '$new_code'"
# Beside a .ecg key of the machine's own, which must outlive the removal.
wine reg add 'HKLM\Software\Classes\.ecg' /v 'Content Type' /d image/x-ecg /f /reg:64 >/dev/null ||
  fail "cannot make the machine's own .ecg key"
msiexec /i "$old_msi" || stop "msiexec /i of the older installer failed (exit $?)"
[[ $(products) == "$old_code" ]] || fail "after the older install the products are '$(products)', expected $old_code"
# A file changed since it was installed survives an install over it, but
# not the removal of its product: only a real upgrade brings the new one.
echo changed >"$install_unix/README.md"
msiexec /i "$msi" || stop "msiexec /i over the older version failed (exit $?)"
[[ $(products) == "$new_code" ]] || fail "after the upgrade the products are '$(products)', expected only $new_code"
cmp -s "$install_unix/README.md" "$root/README.md" || fail "the upgrade kept the older version's README.md"
path_has_programs
handler_keys 64 HKLM "$install_dir\\thumbnails\\ecgthumb64.dll"
handler_keys 32 HKLM "$install_dir\\thumbnails\\ecgthumb32.dll"
# Without Photo Viewer, nothing of it.
expect_gone 64 'HKLM\Software\Microsoft\Windows Photo Viewer'

echo "== the older installer refused over this one"
msiexec /i "$old_msi" && fail "the older installer went in over this one"
[[ $(products) == "$new_code" ]] || fail "after the refused downgrade the products are '$(products)'"
[[ -f $install_unix/bin/ecgconv.exe ]] || fail "the refused downgrade removed ecgconv.exe"

echo "== msiexec /x after the upgrade: nothing left but the machine's own .ecg key"
msiexec /x "$msi" || fail "msiexec /x failed (exit $?)"
nothing_left
expect_value 64 'HKLM\Software\Classes\.ecg' 'Content Type' image/x-ecg

if ((failures)); then
  echo "windows release: $failures check(s) failed" >&2
  exit 1
fi
echo "windows release: the zip as documented; the installer installed, used, removed, upgraded and removed cleanly"
