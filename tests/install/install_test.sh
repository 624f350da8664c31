#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks the tree a user gets: the commands, the
# program directory with its tools and help file, the menu entry, the icons and the file types
# (checked with desktop-file-validate and xmllint), and that the installed program finds its tools
# through the link it was started by.
#   install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
program_pid=
cleanup() {
    if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || {
    cat "$work/install.log" >&2
    fail "cmake --install"
}

# The commands are links into the program directory.
for command in quarver qrvrate; do
    [ -L "$prefix/bin/$command" ] || fail "$command is not linked into bin"
    [ "$(readlink -f "$prefix/bin/$command")" = "$(readlink -f "$prefix/lib/quarver/$command")" ] ||
        fail "bin/$command does not lead to lib/quarver/$command"
    [ -x "$prefix/lib/quarver/$command" ] || fail "lib/quarver/$command is not executable"
done
for tool in QuarvC QuarvMix QuarvPlW QuarvPly QuarvScW ImgProc AudProc QrvInfo; do
    [ -x "$prefix/lib/quarver/$tool" ] || fail "tool $tool missing"
done
[ -f "$prefix/lib/quarver/quarver.hlp" ] || fail "help file missing"

# Menu entry, file types and icons, checked by the validators.
desktop=$prefix/share/applications/quarver.desktop
mime=$prefix/share/mime/packages/quarver.xml
desktop-file-validate "$desktop" || fail "desktop-file-validate"
grep -qx 'Exec=quarver --open %f' "$desktop" || fail "the entry does not open files"
xmllint --noout --relaxng "$source/desktop/mime-info.rng" "$mime" || fail "xmllint"
for type in video batch list script; do
    grep -q "application/x-quarver-$type" "$desktop" || fail "$type is not in the entry"
done
for glob in qrv qbt lst qs; do
    grep -q "pattern=\"\\*\\.$glob\"" "$mime" || fail "no type for .$glob"
done
for size in 16 24 32 48 64 128 256; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/quarver.png
    [ -f "$icon" ] || fail "icon $size missing"
    file "$icon" 2>/dev/null | grep -q "$size x $size" || {
        # Without file(1), at least the PNG signature.
        head -c 8 "$icon" | od -An -tx1 | grep -q '89 50 4e 47' || fail "icon $size is no PNG"
    }
done

# --version and --help need no display.
version=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/quarver" --version) ||
    fail "--version failed"
[[ $version == "Quarver for Windows "* ]] || fail "--version printed: $version"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/quarver" --help |
    grep -q -- '--open FILE' || fail "--help"

# Started through its link, the program runs a tool from its own directory and finds its help.
mkdir -p "$work/config" "$work/job" "$work/runtime"
chmod 700 "$work/runtime"
log=$work/tools.log
saved=$work/job/saved.txt
# "/" works as a separator in the program's paths; drive C: is the host root.
printf 'QuarvC in.avi out.qrv\r\nsavehist C:%s\r\n' "$saved" >"$work/job/job.qbt"
(
    cd "$work/job"
    # A runtime folder of its own: no other running Quarver takes the file.
    XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime QUARVER_TOOL_LOG=$log \
        QT_QPA_PLATFORM=offscreen exec "$prefix/bin/quarver" --open job.qbt
) &
program_pid=$!
for _ in $(seq 1 600); do
    [ -f "$saved" ] && break
    kill -0 "$program_pid" 2>/dev/null || fail "the installed program ended early"
    sleep 0.1
done
[ -f "$saved" ] || fail "the batch did not run"
kill "$program_pid"
wait "$program_pid" || true
program_pid=
grep -q '^QuarvC' "$log" || fail "the tool did not run: $(cat "$log" 2>/dev/null)"
# The tool exists only in the install tree's program directory, and it reported back.
grep -q $'^  ' "$saved" || fail "no tool report in the history: $(cat "$saved")"
echo "install tree ok"
