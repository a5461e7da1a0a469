#!/usr/bin/env bash
# scripts/setup on systems other than this one: the real script and its
# helpers, copied beside package lists of the test's own, run with a PATH
# that holds only the tools it is given here. Without dpkg or apt-get it
# passes when every check finds its thing and otherwise names what is
# missing; with apt-get it installs exactly the packages whose checks fail,
# and says so when a check still fails afterwards. The real lists parse.
set -uo pipefail

source_dir="${TARNVEL_SOURCE_DIR:?}"
scratch="$(mktemp -d /tmp/tarnvel-setup-test.XXXXXX)"
trap 'rm -rf "$scratch"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

copy="$scratch/tree"
mkdir -p "$copy/scripts/lib" "$scratch/bin" "$scratch/data"
cp "$source_dir/scripts/setup" "$copy/scripts/setup"
cp "$source_dir/scripts/lib/common.sh" "$copy/scripts/lib/common.sh"

# The tools setup itself uses, and a program for the checks to find. No
# dpkg, apt-get, pkg-config or sudo unless a case adds them.
for tool in bash dirname id sed head find grep cat printf env; do
  ln -s "$(command -v "$tool")" "$scratch/bin/$tool"
done
printf '#!/bin/sh\nexit 0\n' >"$scratch/bin/tarnvel-test-tool"
chmod +x "$scratch/bin/tarnvel-test-tool"
# A D-Bus service whose program is there, found through XDG_DATA_DIRS.
mkdir -p "$scratch/data/dbus-1/services"
printf '[D-BUS Service]\nName=example.tarnvel.Test\nExec=%s --flag\n' "$scratch/bin/tarnvel-test-tool" \
  >"$scratch/data/dbus-1/services/example.tarnvel.Test.service"

lists() {  # lists BUILD_TEXT TEST_TEXT
  printf '%s\n' "$1" >"$copy/scripts/packages-build.txt"
  printf '%s\n' "$2" >"$copy/scripts/packages-test.txt"
}
run_setup() {  # run_setup SCOPE: output in $scratch/out, status in $status
  status=0
  env -i PATH="$scratch/bin" HOME="$scratch" XDG_DATA_DIRS="$scratch/data" \
    bash "$copy/scripts/setup" "$1" >"$scratch/out" 2>&1 || status=$?
}
said() { grep -qF -- "$1" "$scratch/out"; }
not() { ! "$@"; }

# Everything there, no dpkg: nothing to do.
lists "# a comment
tool-package   command:tarnvel-test-tool   # and a comment after the checks
portal-package dbus-service:example.tarnvel.Test
data-package   file:$scratch/bin/tarnvel-test-tool" "other-tool command:tarnvel-test-tool"
run_setup test
check "with every check passing and no dpkg, setup passes ($(cat "$scratch/out"))" [ "$status" -eq 0 ]
check "and says nothing" [ ! -s "$scratch/out" ]

# Something missing, no package manager: each missing thing named with its package.
lists "tool-package command:tarnvel-test-tool
compiler-package command:tarnvel-no-such-compiler
library-dev pkg-config:tarnvel-no-such-module
data-package file:$scratch/no-such-data
plugin-package qt-plugin:platformthemes/libtarnvel-no-such-theme.so" "service-package dbus-service:example.tarnvel.Missing"
run_setup build
check "a missing program fails setup without a package manager" [ "$status" -ne 0 ]
check "the missing program is named with its package" said "the program tarnvel-no-such-compiler (Debian: compiler-package)"
check "a library without pkg-config is named with its package" \
  said "the library with the pkg-config module tarnvel-no-such-module (Debian: library-dev)"
check "a missing file is named with its package" said "the file $scratch/no-such-data (Debian: data-package)"
check "a missing Qt plugin is named with its package" \
  said "the Qt plugin platformthemes/libtarnvel-no-such-theme.so (Debian: plugin-package)"
check "what is there is not named" not said "tool-package"
check "the build scope leaves the test list alone" not said "service-package"
run_setup test
check "the test scope names the missing D-Bus service" \
  said "the D-Bus service example.tarnvel.Missing (Debian: service-package)"

# A package named without a check cannot be checked without dpkg: said, with its line.
lists "tool-package command:tarnvel-test-tool

bare-package" ""
run_setup build
check "a package without a check fails where there is no dpkg" [ "$status" -ne 0 ]
check "with its line and package" said "packages-build.txt:3: bare-package has no check"

# A check of an unknown kind is a mistake in the list, not a missing package.
lists "tool-package comand:tarnvel-test-tool" ""
run_setup build
check "an unknown check fails setup" [ "$status" -ne 0 ]
check "and is named as such" said "packages-build.txt:1: unknown check 'comand:tarnvel-test-tool' for tool-package"

# With apt-get (and sudo, for a run that is not root's): exactly the missing
# packages are installed; one whose check still fails is named afterwards.
cat >"$scratch/bin/apt-get" <<EOF
#!/bin/sh
echo "\$*" >>"$scratch/apt-get.calls"
# installing "provider" brings the program its check looks for
case " \$* " in *" provider "*) printf '#!/bin/sh\nexit 0\n' >"$scratch/bin/tarnvel-provided"; chmod +x "$scratch/bin/tarnvel-provided" ;; esac
exit 0
EOF
printf '#!/bin/sh\n[ "$1" = -- ] && shift\nexec "$@"\n' >"$scratch/bin/sudo"
chmod +x "$scratch/bin/apt-get" "$scratch/bin/sudo"
lists "tool-package command:tarnvel-test-tool
provider command:tarnvel-provided" ""
run_setup build
check "apt-get installs what is missing and setup passes ($(cat "$scratch/out"))" [ "$status" -eq 0 ]
check "only the missing package is installed" grep -qx -- "-y -q -o DPkg::Lock::Timeout=300 install -- provider" \
  "$scratch/apt-get.calls"
check "the package that was there is not installed" not grep -q "tool-package" "$scratch/apt-get.calls"

rm -f "$scratch/apt-get.calls" "$scratch/bin/tarnvel-provided"
lists "broken-package command:tarnvel-never-provided" ""
run_setup build
check "a package whose check still fails after the install fails setup" [ "$status" -ne 0 ]
check "and it is named" said "still missing after the install"
check "with what it lacks" said "the program tarnvel-never-provided (Debian: broken-package)"
rm -f "$scratch/bin/apt-get" "$scratch/bin/sudo"

# The real lists: every line parses, and where their things are missing (here
# every program and library: the PATH holds only the tools above), each
# package is named rather than some line refused.
cp "$source_dir/scripts/packages-build.txt" "$source_dir/scripts/packages-test.txt" "$copy/scripts/"
run_setup test
check "the real lists fail only by naming what is missing" [ "$status" -ne 0 ]
check "no line of the real lists is refused" not said "has no check"
check "no check of the real lists is unknown" not said "unknown check"
for package in cmake qt6-base-dev libgtest-dev xvfb; do
  check "the real lists name $package when its check fails" said "(Debian: $package)"
done

finish
