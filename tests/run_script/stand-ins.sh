# Sourced by run_script_test.sh: writes stand-ins for the tools ./run calls
# into $1 (a bin folder put first on PATH). Each appends what it was asked
# to $STAND_IN_CALLS and acts on the STAND_IN_* variables:
#   STAND_IN_UID          what `id -u` prints
#   STAND_IN_UNKNOWN      packages dpkg-query has never heard of
#   STAND_IN_REMOVED      packages it knows as removed ("config-files")
#   STAND_IN_ARCH_SUFFIX  1: it names native packages "name:amd64"
#   STAND_IN_NO_I386      1: the i386 architecture is not enabled
#   STAND_IN_ARCHES       file of the architectures added with dpkg --add-architecture
#   STAND_IN_INSTALLED    file of packages apt-get installed (then installed)
#   STAND_IN_FAIL         update, install (apt-get), cmake or ninja: that one fails
#   STAND_IN_NO_EFFECT    1: apt-get install succeeds but installs nothing
write_stand_ins() {
    local bin=$1
    mkdir -p "$bin"
    cat >"$bin/id" <<'TOOL'
#!/usr/bin/env bash
[[ $1 == -u ]] && echo "$STAND_IN_UID"
TOOL
    cat >"$bin/dpkg-query" <<'TOOL'
#!/usr/bin/env bash
echo "dpkg-query $*" >>"$STAND_IN_CALLS"
shift 2  # -W -f=FORMAT
rc=0
for p in "$@"; do
    if grep -qxF "$p" "$STAND_IN_INSTALLED" 2>/dev/null; then
        echo "$p installed"
    elif [[ " $STAND_IN_UNKNOWN " == *" $p "* ]]; then
        echo "dpkg-query: no packages found matching $p" >&2
        rc=1
    elif [[ " $STAND_IN_REMOVED " == *" $p "* ]]; then
        echo "$p config-files"
    elif [[ $STAND_IN_ARCH_SUFFIX == 1 && $p != *:* ]]; then
        echo "$p:amd64 installed"
    else
        echo "$p installed"
    fi
done
exit $rc
TOOL
    cat >"$bin/dpkg" <<'TOOL'
#!/usr/bin/env bash
echo "dpkg $*" >>"$STAND_IN_CALLS"
case $1 in
    --print-foreign-architectures) [[ $STAND_IN_NO_I386 == 1 ]] || echo i386; cat "$STAND_IN_ARCHES" ;;
    --add-architecture) echo "$2" >>"$STAND_IN_ARCHES" ;;
esac
TOOL
    cat >"$bin/apt-get" <<'TOOL'
#!/usr/bin/env bash
echo "apt-get $*" >>"$STAND_IN_CALLS"
echo "apt-get stand-in: $1"
if [[ $STAND_IN_FAIL == "$1" ]]; then
    echo "E: stand-in failure of apt-get $1"
    exit 100
fi
if [[ $1 == install && $STAND_IN_NO_EFFECT != 1 ]]; then
    option_value=0  # the word after -o is an option's value, not a package
    for p in "$@"; do
        if [[ $option_value == 1 ]]; then option_value=0
        elif [[ $p == -o ]]; then option_value=1
        elif [[ $p != -* && $p != install ]]; then echo "$p" >>"$STAND_IN_INSTALLED"
        fi
    done
fi
exit 0
TOOL
    cat >"$bin/cmake" <<'TOOL'
#!/usr/bin/env bash
echo "cmake $*" >>"$STAND_IN_CALLS"
if [[ $STAND_IN_FAIL == cmake ]]; then
    echo "CMake Error: stand-in failure" >&2
    exit 1
fi
# A configure run leaves a build.ninja in its build tree.
while [[ $# -gt 0 ]]; do
    if [[ $1 == -B ]]; then mkdir -p "$2" && touch "$2/build.ninja"; fi
    shift
done
TOOL
    cat >"$bin/ninja" <<'TOOL'
#!/usr/bin/env bash
echo "ninja $*" >>"$STAND_IN_CALLS"
if [[ $STAND_IN_FAIL == ninja ]]; then
    echo "ninja: build stopped: stand-in failure"
    exit 1
fi
TOOL
    chmod +x "$bin"/*
}
