#!/usr/bin/env bash
# The Debian package as a user gets it: built by cpack from the given build tree, accepted by lintian
# without an error or a warning (its default profile), unpacked to a scratch root, where both programs
# from /usr/games answer a short game and both manual pages render.
#
#   [CPACK=path/to/cpack] tests/debian_package_test.sh BUILD_DIR
set -euo pipefail
build_dir=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

"${CPACK:-cpack}" -G DEB --config "$build_dir/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; fail "cpack could not build the package"; }
packages=("$scratch"/out/ostrel_*.deb)
{ [ "${#packages[@]}" -eq 1 ] && [ -f "${packages[0]}" ]; } || fail "cpack made no single ostrel_*.deb"
package=${packages[0]}
echo "package: ${package##*/}"

# lintian prints nothing for a clean package; any tag of level error or warning fails.
lintian_status=0
lintian --fail-on error,warning "$package" >"$scratch/lintian.log" 2>&1 || lintian_status=$?
grep -v '^running with root privileges' "$scratch/lintian.log" || true
[ "$lintian_status" -eq 0 ] || fail "lintian reports errors or warnings (status $lintian_status)"
! grep -Eq '^[EW]: ' "$scratch/lintian.log" || fail "lintian reports errors or warnings"
echo "lintian: no errors, no warnings"

# The latest changelog entry is the package's own version.
root=$scratch/root
dpkg-deb -x "$package" "$root"
version=$(dpkg-deb -f "$package" Version)
changelog_version=$(gzip -dc "$root/usr/share/doc/ostrel/changelog.gz" | sed -n '1s/^ostrel (\([^)]*\)).*/\1/p')
[ "$changelog_version" = "$version" ] || fail "changelog's latest entry is '$changelog_version', package is '$version'"

# A short game: identification, readiness, two positions with a small clock, and quit.
transcript_in=$'uci\nisready\nposition startpos\ngo wtime 2 btime 2\nposition startpos moves e2e4\ngo wtime 1 btime 1\nquit\n'
transcript_out=$'id name Ostrel\nid author Vandrik\nuciok\nreadyok\nbestmove b1c3\nbestmove b8c6'
for program in ostrel ostrel-lean; do
  path=$root/usr/games/$program
  [ -x "$path" ] || fail "$program is not in /usr/games"
  status=0
  output=$(printf '%s' "$transcript_in" | "$path" 2>"$scratch/stderr") || status=$?
  [ "$status" -eq 0 ] || fail "$program exited with status $status"
  [ "$output" = "$transcript_out" ] || fail "$program answered:"$'\n'"$output"
  [ ! -s "$scratch/stderr" ] || fail "$program wrote to standard error"
  echo "$program: answers the game"
done

# Each manual page renders without a warning from the formatter and names both programs.
for page in ostrel ostrel-lean; do
  file=$root/usr/share/man/man6/$page.6.gz
  [ -e "$file" ] || fail "no manual page $page.6.gz"
  rendered=$(MANWIDTH=80 man --warnings -l "$file" 2>"$scratch/man.log") || fail "man -l $page.6.gz failed"
  [ ! -s "$scratch/man.log" ] || { cat "$scratch/man.log"; fail "man -l $page.6.gz warns"; }
  grep -q '^OSTREL(6)' <<<"$rendered" || fail "$page.6.gz does not render as OSTREL(6)"
  grep -q 'ostrel, ostrel-lean - compact UCI chess engine' <<<"$rendered" || fail "$page.6.gz lacks its NAME line"
  echo "$page.6.gz: renders"
done
