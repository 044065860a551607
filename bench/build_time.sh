#!/usr/bin/env bash
# Clean build time on two cores, as CI's machine has them, of one or more commits side by
# side in one run: each is checked out into a temporary folder, configured as scripts/build
# does and built with `ninja -j 2` under `taskset -c CPUS` (default 0,1), printing the wall
# time and the compilers' CPU time (user + system, which a loaded machine inflates less).
#
#   bash bench/build_time.sh 2f43928 HEAD
#   CPUS=2,3 bash bench/build_time.sh HEAD
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -gt 0 ] || set -- HEAD
for rev in "$@"; do
  rev=$(git rev-parse --short "$rev")
  dir=$(mktemp -d)
  git worktree add -q --detach "$dir/src" "$rev"
  cmake -S "$dir/src" -B "$dir/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHY_WERROR=ON >/dev/null
  /usr/bin/time -f '%e %U %S' -o "$dir/time" taskset -c "${CPUS:-0,1}" ninja -C "$dir/build" -j 2 >/dev/null
  read -r wall user sys <"$dir/time"
  units=$(ninja -C "$dir/build" -t deps | grep -c '\.o:' || true)
  json=$(ninja -C "$dir/build" -t deps | awk '/\.o:/{o=$1} /nlohmann\/json.hpp/{print o}' | sort -u | wc -l)
  printf '%s  wall %.0f s  cpu %.0f s  %s translation units, %s see nlohmann/json.hpp\n' \
    "$rev" "$wall" "$(echo "$user + $sys" | bc)" "$units" "$json"
  git worktree remove --force "$dir/src"
  rm -rf "$dir"
done
