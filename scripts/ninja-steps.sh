#!/usr/bin/env bash
# Prints where a build spent its time, from Ninja's log: the heaviest compile steps, every
# link step (programs and libraries) and each kind's share of the summed step time.
# Usage: scripts/ninja-steps.sh [build folder] [number of compile steps]
set -euo pipefail
log=${1:-build-test}/.ninja_log
top=${2:-10}
[ -f "$log" ] || { echo "no $log" >&2; exit 1; }
# The log keeps every run; the last line of an output is its latest step.
awk -v top="$top" '
  !/^#/ { ms[$4] = $2 - $1 }
  END {
    for (o in ms) {
      total += ms[o]
      if (o ~ /\.o$/) { kind = "compile" } else if (o ~ /\.a$/) { kind = "archive" }
      else if (o ~ /^bin\//) { kind = "link" } else { kind = "other" }
      sum[kind] += ms[o]; n[kind]++
      print kind "\t" ms[o] "\t" o > "/dev/stderr"
    }
    printf "steps %d, summed %.1f s\n", length(ms), total / 1000
    for (k in sum) printf "  %-8s %4d steps %8.1f s  %5.1f%%\n", k, n[k], sum[k] / 1000, 100 * sum[k] / total
  }' "$log" 2>/tmp/ninja-steps.$$
printf '\nheaviest %d compile steps:\n' "$top"
grep -P '^compile\t' /tmp/ninja-steps.$$ | sort -t$'\t' -k2,2nr | head -n "$top" |
  awk -F'\t' '{ printf "  %7.1f s  %s\n", $2 / 1000, $3 }'
printf '\nlink steps:\n'
grep -P '^(link|archive)\t' /tmp/ninja-steps.$$ | sort -t$'\t' -k2,2nr |
  awk -F'\t' '{ printf "  %7.1f s  %s\n", $2 / 1000, $3 }'
rm -f /tmp/ninja-steps.$$
