#!/usr/bin/env bash
# run_script_test.sh RUN: runs a scratch copy of the project's ./run against
# stand-ins for dpkg-query, dpkg, apt-get, id and cmake (stand-ins.sh), and
# checks what it installs, what it says and its exit code: packages missing
# or unknown, not root, a failing step, a failing build, re-configuring, and
# a fuzz run whose first target fails while the next still runs.
set -uo pipefail
run_script=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/stand-ins.sh"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
write_stand_ins "$scratch/bin"
export PATH=$scratch/bin:$PATH JOBS=2
unset BUILD_ROOT  # the copies build in their own scratch tree, never in the real one
failures=0

# fresh_tree: an empty project around a copy of ./run, and stand-ins that
# report every package installed and the i386 architecture enabled.
fresh_tree() {
    rm -rf "$scratch/tree" "$scratch/state"
    mkdir -p "$scratch/tree/cmake" "$scratch/state"
    cp "$run_script" "$scratch/tree/run"
    touch "$scratch/tree/CMakeLists.txt" "$scratch/tree/cmake/"toolchain-{linux32,win32,fuzz32}.cmake
    export STAND_IN_CALLS=$scratch/state/calls STAND_IN_ARCHES=$scratch/state/arches
    export STAND_IN_INSTALLED=$scratch/state/installed
    export STAND_IN_UID=0 STAND_IN_UNKNOWN= STAND_IN_REMOVED= STAND_IN_ARCH_SUFFIX=0 STAND_IN_FAIL= STAND_IN_NO_EFFECT=0
    export STAND_IN_NO_I386=0
    : >"$STAND_IN_ARCHES"
    : >"$STAND_IN_CALLS"
}

# check NAME SETTINGS ARGS STATUS EXPECTED...: runs ./run ARGS in a fresh tree
# with the stand-in SETTINGS (VAR=value words); it must exit with STATUS and
# its output must hold every EXPECTED text. "calls:TEXT" must be in what the
# stand-ins were asked, "!calls:TEXT" must not.
check() {
    local name=$1 settings=$2 setting
    shift 2
    fresh_tree
    for setting in $settings; do export "${setting?}"; done
    expect_run "$name" "$@"
}

# expect_run NAME ARGS STATUS EXPECTED...: as check, in the tree as it is.
expect_run() {
    local name=$1 args=$2 status=$3 rc=0 want problems=()
    shift 3
    : >"$STAND_IN_CALLS"
    (cd "$scratch" && ./tree/run $args) >"$scratch/state/output" 2>&1 || rc=$?
    [[ $rc == "$status" ]] || problems+=("exit $rc, expected $status")
    for want in "$@"; do
        case $want in
            '!calls:'*) ! grep -qF -- "${want#!calls:}" "$STAND_IN_CALLS" || problems+=("called: ${want#!calls:}") ;;
            calls:*) grep -qF -- "${want#calls:}" "$STAND_IN_CALLS" || problems+=("not called: ${want#calls:}") ;;
            *) grep -qF -- "$want" "$scratch/state/output" || problems+=("no line: $want") ;;
        esac
    done
    report "$name" "${problems[@]}"
}

# report NAME PROBLEMS...: one line per case; the output and calls when it failed.
report() {
    local name=$1
    shift
    if [[ $# == 0 ]]; then
        echo "ok      $name"
        return
    fi
    failures=$((failures + 1))
    echo "FAILED  $name"
    printf '        %s\n' "$@"
    echo "        --- output of ./run:"
    sed 's/^/        | /' "$scratch/state/output"
    echo "        --- calls to the stand-ins:"
    sed 's/^/        | /' "$STAND_IN_CALLS"
}

install_cmd='apt-get install -y --no-install-recommends'
# As root in a chroot or a container (as CI runs), dpkg is told to skip its per-file syncs.
root_install_cmd=$install_cmd
if ischroot 2>/dev/null || [[ -f /.dockerenv || -f /run/.containerenv ]]; then
    root_install_cmd="$install_cmd -o Dpkg::Options::=--force-unsafe-io"
fi

echo "== ./run setup and what it finds installed"
check "everything installed: nothing to do, nothing said" \
    "STAND_IN_UID=1000" setup 0 '!calls:apt-get' '!calls:dpkg --add'
check "native packages named with :amd64 count as installed" \
    "STAND_IN_UID=1000 STAND_IN_ARCH_SUFFIX=1" setup 0 '!calls:apt-get'
check "one package unknown to dpkg-query, not root: the exact commands, exit 1" \
    "STAND_IN_UID=1000 STAND_IN_UNKNOWN=fonts-liberation" setup 1 \
    "setup: missing packages: fonts-liberation" \
    "  apt-get update && $install_cmd fonts-liberation" \
    "setup: not root, nothing installed" '!calls:apt-get'
check "a removed package and an unknown one, not root" \
    "STAND_IN_UID=1000 STAND_IN_UNKNOWN=ffmpeg STAND_IN_REMOVED=valgrind" setup 1 \
    "setup: missing packages: ffmpeg valgrind" "$install_cmd ffmpeg valgrind"
check "no i386 architecture, not root: the dpkg command too" \
    "STAND_IN_UID=1000 STAND_IN_NO_I386=1 STAND_IN_UNKNOWN=wine32:i386" setup 1 \
    "setup: and the i386 architecture is not enabled" "  dpkg --add-architecture i386" \
    "$install_cmd wine32:i386" '!calls:dpkg --add'

echo "== ./run setup as root"
check "one package unknown: says what it installs, installs it, goes on" \
    "STAND_IN_UNKNOWN=fonts-liberation" setup 0 \
    "setup: apt-get install fonts-liberation" "setup: done" \
    "calls:apt-get update" "calls:$root_install_cmd fonts-liberation"
check "no i386 architecture: added before apt-get update" \
    "STAND_IN_NO_I386=1 STAND_IN_UNKNOWN=wine32:i386" setup 0 \
    "setup: adding the i386 architecture" "calls:dpkg --add-architecture i386
apt-get update" "calls:$root_install_cmd wine32:i386"
check "./run build installs the missing package first, then builds" \
    "STAND_IN_UNKNOWN=fonts-liberation" build 0 \
    "setup: done" "calls:$root_install_cmd fonts-liberation" "calls:cmake --build"
check "./run build leaves a package only the tests use (chromium) for ./run test" \
    "STAND_IN_UNKNOWN=chromium" build 0 '!calls:apt-get' "calls:cmake --build"
check "./run setup installs every set, the tests' packages too" \
    "STAND_IN_UNKNOWN=chromium" setup 0 "calls:$root_install_cmd chromium"
check "apt-get update fails: the step is named, apt's last lines shown, exit 1" \
    "STAND_IN_UNKNOWN=fonts-liberation STAND_IN_FAIL=update" setup 1 \
    "setup: 'apt-get update' failed (exit 100)" "E: stand-in failure of apt-get update" \
    "!calls:apt-get install"
check "apt-get install fails: the step is named" \
    "STAND_IN_UNKNOWN=fonts-liberation STAND_IN_FAIL=install" setup 1 \
    "setup: 'apt-get install' failed (exit 100)" "E: stand-in failure of apt-get install"
check "the install leaves the package missing: said, exit 1" \
    "STAND_IN_UNKNOWN=fonts-liberation STAND_IN_NO_EFFECT=1" setup 1 \
    "setup: still missing after the install: fonts-liberation"
check "./run demo, not root: every package the demo needs, in one list" \
    "STAND_IN_UID=1000 STAND_IN_REMOVED=g++-mingw-w64-i686-posix STAND_IN_UNKNOWN=ffmpeg" demo 1 \
    "setup: missing packages: g++-mingw-w64-i686-posix ffmpeg" '!calls:apt-get' '!calls:ninja -C'
check "./run demo as root: the compilers, the build, ffmpeg; a failed build lets ffmpeg's install end" \
    "STAND_IN_REMOVED=g++-mingw-w64-i686-posix STAND_IN_UNKNOWN=ffmpeg STAND_IN_FAIL=ninja" demo 1 \
    "calls:$root_install_cmd g++-mingw-w64-i686-posix" "calls:ninja -C" "calls:$root_install_cmd ffmpeg" \
    "setup: done (video)" "demo: the build failed (above)"
# Under sudo, the build folder and the log stay the user's (checked for
# another user when the test runs as root, else for the test's own user).
sudo_uid=$UID
[[ $EUID == 0 ]] && sudo_uid=4321
check "under sudo: says what it installs, the build folder stays the user's" \
    "STAND_IN_UNKNOWN=ffmpeg SUDO_UID=$sudo_uid SUDO_GID=$sudo_uid" setup 0 "setup: apt-get install ffmpeg"
owner=$(stat -c %u:%u "$scratch/tree/build" "$scratch/tree/build/setup.log" | sort -u)
if [[ $owner == "$sudo_uid:$sudo_uid" ]]; then report "  the build folder's owner"; else report "  the build folder's owner" "owned by $owner"; fi
unset SUDO_UID SUDO_GID

echo "== other failures name themselves"
check "a failing CMake run names the command" \
    "STAND_IN_FAIL=cmake" build 1 "CMake Error: stand-in failure" 'run: stopped: "cmake '
check "an unknown command" "" frobnicate 2 "run: no command 'frobnicate'" "usage: ./run COMMAND"

echo "== configure: again when the CMake set-up changed, from a new cache when a toolchain did"
# configured: the build trees ./run build configured, "fresh NAME" for a new cache.
configured() {
    awk '/ -S / { fresh = $2 == "--fresh" ? "fresh " : ""
                           for (i = 1; i < NF; i++) if ($i == "-B") { n = split($(i + 1), p, "/"); print fresh p[n] } }' \
        "$STAND_IN_CALLS" | tr '\n' ' '
}
# configure_case NAME EXPECTED: ./run build configures exactly EXPECTED.
configure_case() {
    local got
    (cd "$scratch" && ./tree/run build) >"$scratch/state/output" 2>&1 </dev/null
    got=$(configured)
    if [[ $got == "$2" ]]; then report "$1"; else report "$1" "configured '$got', expected '$2'"; fi
    : >"$STAND_IN_CALLS"
}
# settle: the set-up files older than the last configure, as after a while.
settle() {
    touch -d '2 hours ago' "$scratch/tree/CMakeLists.txt" "$scratch/tree/cmake/"*
    touch -d '1 hour ago' "$scratch/build/"*/configured-by-run
}
fresh_tree
export BUILD_ROOT=$scratch/build
configure_case "a new tree: both builds configured" "linux32 win32 "
configure_case "nothing changed: none" ""
settle; touch "$scratch/tree/cmake/toolchain-win32.cmake"
configure_case "the win32 toolchain changed: win32 from a new cache" "fresh win32 "
settle; touch "$scratch/tree/cmake/testing.cmake"
configure_case "a cmake/*.cmake file changed: both again" "linux32 win32 "
settle; touch "$scratch/tree/CMakeLists.txt"
configure_case "the top CMakeLists.txt changed: both again" "linux32 win32 "
rm "$scratch/build/"*/configured-by-run
configure_case "trees configured before ./run kept a stamp: from a new cache" "fresh linux32 fresh win32 "
unset BUILD_ROOT

echo "== ./run fuzz: one target fails at once, the other still runs"
fresh_tree
mkdir -p "$scratch/tree/tests/fuzz/corpus/"{a_fuzz,b_fuzz}
cat >"$scratch/tree/tests/fuzz/run-fuzzer.sh" <<'TOOL'
#!/usr/bin/env bash
# Stand-in: a_fuzz fails at once with nothing in its log and no found/ folder;
# b_fuzz runs on a little longer and finds one input.
case $(basename "$1") in
    a_fuzz) rm -rf "$4/found"; exit 1 ;;
    b_fuzz) sleep 1; echo "stat::number_of_executed_units: 42"; touch "$4/found/input-1" ;;
esac
TOOL
chmod +x "$scratch/tree/tests/fuzz/run-fuzzer.sh"
expect_run "the failure is reported, the running target waited for and reported too" "fuzz 1" 1 \
    "fuzz: a_fuzz       FAILED ? inputs run, 0 kept" "fuzz: b_fuzz       ok     42 inputs run, 1 kept" \
    "fuzz: a fuzz target failed"

if [[ $failures == 0 ]]; then
    echo "run script: every case passed"
else
    echo "run script: $failures case(s) FAILED"
    exit 1
fi
