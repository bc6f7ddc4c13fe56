#!/usr/bin/env bash
set -euo pipefail
usage() {
  cat <<'EOF'
usage: packaging/windows/build.sh [--version VERSION] DIST_DIR
       packaging/windows/build.sh --help

Makes the Windows release files from the programs already built in
build/mingw (build preset tools-mingw) and build/mingw64 (tools-mingw64):
  DIST_DIR/ecgload-VERSION-win64.msi     the installer (msitools' wixl)
  DIST_DIR/ecgload-VERSION-windows.zip   the portable zip
VERSION is the one of CMakeLists.txt's project(); --version gives another
(the tests build an older installer with it). The product code follows from
the version, so a rebuild of a version is the same product. An existing
file of the same name in DIST_DIR is replaced.

Exit status: 0 when both files were written, 1 when a program is missing or
a tool failed, 2 for a wrong argument.
EOF
}
die() {
  echo "packaging/windows/build.sh: $*" >&2
  exit 1
}
version=
while (($#)); do
  case $1 in
    -h | --help) usage; exit 0 ;;
    --version)
      (($# >= 2)) || { echo "packaging/windows/build.sh: --version needs a value" >&2; exit 2; }
      version=$2
      shift 2
      ;;
    -*) echo "packaging/windows/build.sh: unknown option '$1' (see --help)" >&2; exit 2 ;;
    *) break ;;
  esac
done
if (($# != 1)); then
  echo "packaging/windows/build.sh: give one DIST_DIR (see --help)" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
if [[ -z $version ]]; then
  version=$(sed -n 's/^project(ecgload VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
fi
# What Windows Installer compares versions by: up to three numbers.
[[ $version =~ ^[0-9]+\.[0-9]+(\.[0-9]+)?$ ]] || die "'$version' is not a version of the form 1.2 or 1.2.3"

bin32=$root/build/mingw/bin
bin64=$root/build/mingw64/bin
for file in "$bin32"/{ecgconv.exe,ecghost.exe,ecgload.dll,ecgthumb32.dll} "$bin64/ecgthumb64.dll"; do
  [[ -f $file ]] || die "$file is missing; build it first:" \
    "cmake --build --preset tools-mingw && cmake --build --preset tools-mingw64"
done
for tool in wixl msibuild python3; do
  command -v "$tool" >/dev/null || die "$tool is missing (Debian packages wixl, msitools, python3; see scripts/setup)"
done

mkdir -p "$1" || die "cannot make the folder $1"
dist=$(cd "$1" && pwd)
# The files' times in the cabinet and the zip: the last commit's.
stamp=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || echo 315532800)}
work=$(mktemp -d "${TMPDIR:-/tmp}/ecgload-windows.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The install folder as it lands under C:\Program Files\ecgload.
stage=$work/msi
mkdir -p "$stage"/{bin,plugin,thumbnails}
cp "$bin32/ecgconv.exe" "$bin32/ecghost.exe" "$stage/bin/"
cp "$bin32/ecgload.dll" "$stage/plugin/"
cp "$bin32/ecgthumb32.dll" "$bin64/ecgthumb64.dll" "$stage/thumbnails/"
cp "$root/README.md" "$root/LICENSE" "$stage/"
# The licences of the libraries linked into the programs (written by the
# build from their Debian packages), CRLF for Notepad.
notices=$root/build/mingw/THIRD-PARTY-NOTICES.txt
[[ -f $notices ]] || die "$notices is missing (configure build/mingw)"
sed 's/$/\r/' "$notices" >"$stage/THIRD-PARTY-NOTICES.txt"
touch -d "@$stamp" "$stage"/*/* "$stage"/*.md "$stage/LICENSE" "$stage/THIRD-PARTY-NOTICES.txt"

# Name-based ids: the product code from the version alone (every version a
# new product, the same one each time it is built), the package code from
# the version and the files the package holds.
namespace=4bd57d40-58ae-4171-af3c-29502e6845b3
content=$(cd "$stage" && find . -type f | LC_ALL=C sort | xargs sha256sum | sha256sum | cut -d' ' -f1)
read -r product_code package_code < <(python3 - "$namespace" "$version" "$content" <<'EOF'
import sys, uuid
space, version, content = uuid.UUID(sys.argv[1]), sys.argv[2], sys.argv[3]
print(uuid.uuid5(space, "ecgload product " + version), uuid.uuid5(space, "ecgload package " + version + " " + content))
EOF
)

msi=$work/ecgload.msi
(cd "$stage" && wixl -a x64 -D Version="$version" -D ProductCode="$product_code" -o "$msi" "$here/ecgload.wxs") ||
  die "wixl failed on $here/ecgload.wxs"
# What wixl has no element or type for, added to its tables: the PATH entry
# (the Environment table); the WIC decoder's pattern as binary values
# ("#x"), its empty Formats key ("*": made on install, removed on
# uninstall) in both views, and the condition that writes Photo Viewer's
# .ecg only where Photo Viewer is.
formats_key='Software\Classes\CLSID\{c378af48-ee99-4d4b-b077-526dcd9249bb}\Formats\{6fddc324-4e03-4bfe-b185-3d77768dc904}'
# wixl has no Environment element: the PATH entry is added as a table.
# "=-*": set on install, removed on uninstall, the machine's variable;
# "[~];" before the value appends it to what PATH holds. (The backquotes
# are SQL's, for msibuild.)
# shellcheck disable=SC2016
msibuild "$msi" \
  -q 'CREATE TABLE `Environment` (`Environment` CHAR(72) NOT NULL, `Name` CHAR(255) NOT NULL LOCALIZABLE, `Value` CHAR(255) LOCALIZABLE, `Component_` CHAR(72) NOT NULL PRIMARY KEY `Environment`)' \
  -q "INSERT INTO \`Environment\` (\`Environment\`, \`Name\`, \`Value\`, \`Component_\`) VALUES ('PATH', '=-*PATH', '[~];[INSTALLDIR]bin', 'Converter')" \
  -q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Sequence\`) VALUES ('RemoveEnvironmentStrings', 3300)" \
  -q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Sequence\`) VALUES ('WriteEnvironmentStrings', 5200)" \
  -q "UPDATE \`Registry\` SET \`Value\` = '#x45454C202E454347' WHERE \`Name\` = 'Pattern'" \
  -q "UPDATE \`Registry\` SET \`Value\` = '#xDFDFDFFFFFDFDFDF' WHERE \`Name\` = 'Mask'" \
  -q "INSERT INTO \`Registry\` (\`Registry\`, \`Root\`, \`Key\`, \`Name\`, \`Component_\`) VALUES ('DecoderFormat64', 2, '$formats_key', '*', 'Thumbnails64')" \
  -q "INSERT INTO \`Registry\` (\`Registry\`, \`Root\`, \`Key\`, \`Name\`, \`Component_\`) VALUES ('DecoderFormat32', 2, '$formats_key', '*', 'Thumbnails32')" \
  -q "UPDATE \`Component\` SET \`Condition\` = 'PHOTOVIEWER' WHERE \`Component\` = 'PhotoViewer'" \
  -s "ecgload $version: X680x0 ECG pictures on Windows" "the ecgload authors" "x64;1033" "{${package_code^^}}" ||
  die "msibuild failed to add the PATH entry and the decoder's rows"
mv -f "$msi" "$dist/ecgload-$version-win64.msi"

# The portable zip: one folder of the programs, the handlers and the text
# saying how to register them for one user (CRLF, for Notepad).
name=ecgload-$version-windows
portable=$work/zip/$name
mkdir -p "$portable"
cp "$bin32"/{ecgconv.exe,ecghost.exe,ecgload.dll,ecgthumb32.dll} "$bin64/ecgthumb64.dll" \
  "$root/README.md" "$root/LICENSE" "$portable/"
sed 's/$/\r/' "$here/THUMBNAILS.txt" >"$portable/THUMBNAILS.txt"
cp "$stage/THIRD-PARTY-NOTICES.txt" "$portable/"
python3 "$here/portable_zip.py" "$work/$name.zip" "$work/zip" "$name" "$stamp" || die "the zip could not be written"
mv -f "$work/$name.zip" "$dist/$name.zip"
echo "packaging/windows/build.sh: wrote $dist/ecgload-$version-win64.msi and $dist/$name.zip"
