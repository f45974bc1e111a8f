#!/usr/bin/env bash
# Smoke run of one benchmark program: every family once (its first instance), for the shortest
# time the library allows, all in one run (as a full run has them, one after the other), except
# the families listed in bench/SmokeAlone.txt (those that start the whole program or an object
# model of their own), which run apart from the others in a child forked from one start of the
# program: the families of one line of that file together (they share one start), each line in a
# child of its own.
# Fails on a crash, a hang (past the time limit), a benchmark that stops with an error, or a
# counter (its own, or items or bytes processed) that is zero, so a benchmark that times an empty
# world shows, or a benchmark without a counter of its own (items or bytes processed alone do not
# count: they are mostly the iteration count).
#
#   bench-smoke.sh PROGRAM [SHARD/SHARDS] [SECONDS]
# SHARD/SHARDS (for example 1/3) runs every SHARDS-th family that runs with the others from the
# SHARD-th on and every SHARDS-th line of bench/SmokeAlone.txt that the program has, so a large
# program can take several test slots; SECONDS bounds each run of the program.
set -euo pipefail

program=$1
shard=${2:-1/1}
limit=${3:-120}
index=${shard%/*}
count=${shard#*/}

# Counters that may be 0 (a state or a fault count, not the work): "family counter" per line.
allowed=$(grep -v '^#' "$(dirname "$0")/../bench/SmokeZeroCounters.txt" | jq -R 'select(length > 0)' | jq -s .)

out=$(mktemp "${TMPDIR:-/tmp}/bench-smoke.XXXXXX")
trap 'rm -f "$out" "$out".*' EXIT

# The program starts once (a sanitized start takes about a second) and runs each request in a
# child forked from that fresh start (bench/common/BenchMain.cpp): every run starts from the state
# a new process would have. run_program ARGUMENTS... sets status to the run's exit status (124
# past the time limit); its output is in $out.log.
coproc SERVER { exec "$program" --zb_fork_server; }
run_program() {
  { printf '%s\t%s' "$limit" "$out.log"; printf '\t%s' "$@"; printf '\n'; } >&"${SERVER[1]}"
  local word
  if ! read -r word status <&"${SERVER[0]}"; then
    echo "bench-smoke: the program's run server ended"
    status=125
  fi
}

# A family's first instance: the name without its argument, time and thread suffixes.
run_program --benchmark_list_tests=true
if [ "$status" -ne 0 ]; then
  echo "bench-smoke: listing the benchmarks stopped with status $status:"
  tail -n 20 "$out.log" | sed 's/^/    /'
  exit 1
fi
# Families that run apart, as "line<TAB>family": the families of one line share a child.
alone=$(grep -v '^#' "$(dirname "$0")/../bench/SmokeAlone.txt" | awk 'NF { for (i = 1; i <= NF; ++i) print NR "\t" $i }')
mapfile -t runs < <(awk -v index_="$index" -v count="$count" '
  FNR == NR { line[$2] = $1; next }
  {
    n = split($0, parts, "/")
    family = parts[1]
    for (i = 2; i <= n; ++i)
      if (parts[i] !~ /^-?[0-9.]+$/ && parts[i] !~ /:/ && parts[i] !~ /^(real|manual)_time$/)
        family = family "/" parts[i]
    if (family in seen)
      next
    seen[family] = 1
    if (parts[1] in line) {
      # A line of SmokeAlone.txt goes whole to one shard: its families share one start.
      apart = line[parts[1]]
      if (!(apart in shardOf))
        shardOf[apart] = lines++ % count
      if (shardOf[apart] == index_ - 1)
        print apart "\t" $0
    } else if ((families++ % count) == index_ - 1)
      print "0\t" $0
  }' <(printf '%s\n' "$alone") "$out.log")

failed=0
if [ "${#runs[@]}" -eq 0 ]; then
  echo "bench-smoke: no benchmark in shard $shard of $program"
  exit 0
fi
together=()
apartLines=()
for run in "${runs[@]}"; do
  if [ "${run%%$'\t'*}" = 0 ]; then
    together+=("${run#*$'\t'}")
  elif ! printf '%s\n' "${apartLines[@]}" | grep -qxF "${run%%$'\t'*}"; then
    apartLines+=("${run%%$'\t'*}")
  fi
done
apartCount=$((${#runs[@]} - ${#together[@]}))

# Runs the named benchmarks in one run into a report; when the process dies, the benchmark
# that was running (the first that did not finish) runs again alone: a failure there is its own,
# a pass means an earlier benchmark of the run left the process in a state it cannot start from
# (listed, not failed), and the rest run on in a new run.
reports=()
interfered=()
number=0
run_group() {
  while [ "$#" -gt 0 ]; do
    number=$((number + 1))
    local report="$out.$number.json"
    local filter status
    filter=$(printf '%s\n' "$@" | sed -e 's/[][\\.^$*+?(){}|]/\\&/g' -e 's/.*/^&$/' | paste -sd '|')
    run_program --benchmark_filter="$filter" --benchmark_min_time=0.000001 --benchmark_repetitions=1 \
      --benchmark_out_format=json --benchmark_out="$report"
    if [ "$status" -eq 0 ]; then
      reports+=("$report")
      return
    fi
    local finished=()
    local running=""
    while [ "$#" -gt 0 ]; do
      if grep -qF -- "$1 " "$out.log"; then
        finished+=("$1")
        shift
      else
        running=$1
        shift
        break
      fi
    done
    if [ "${#finished[@]}" -gt 0 ] || [ "$#" -gt 0 ]; then
      # Not alone: once more by itself.
      run_alone "$running" && interfered+=("$running")
      # The ones that finished before it ran in the dead process: their report is lost.
      if [ "${#finished[@]}" -gt 0 ]; then
        run_group "${finished[@]}"
      fi
      continue
    fi
    failed=1
    if [ "$status" -eq 124 ]; then
      echo "bench-smoke: $running did not finish within $limit s"
    else
      echo "bench-smoke: $running stopped with status $status:"
      tail -n 20 "$out.log" | sed 's/^/    /'
    fi
    return
  done
}
run_alone() {
  local before=$failed
  run_group "$1"
  [ "$failed" = "$before" ]
}
if [ "${#together[@]}" -gt 0 ]; then
  run_group "${together[@]}"
fi
for apartLine in "${apartLines[@]}"; do
  mapfile -t apart < <(printf '%s\n' "${runs[@]}" | awk -F '\t' -v line="$apartLine" '$1 == line { print $2 }')
  run_group "${apart[@]}"
done
if [ "${#interfered[@]}" -gt 0 ]; then
  echo "bench-smoke: benchmarks that could not start after others in one process (they pass alone):"
  printf '%s\n' "${interfered[@]}" | sed 's/^/  /'
fi
if [ "${#reports[@]}" -eq 0 ]; then
  exit 1
fi
jq -s '{benchmarks: [.[].benchmarks[]]}' "${reports[@]}" > "$out"

# The library's own fields of a run; every other number is a counter.
fixed='["name", "family_index", "per_family_instance_index", "run_name", "run_type", "repetitions",
        "repetition_index", "threads", "iterations", "real_time", "cpu_time", "time_unit", "label",
        "error_occurred", "error_message", "aggregate_name", "aggregate_unit", "big_o", "rms"]'
problems=$(jq -r --argjson allowed "$allowed" --argjson fixed "$fixed" '
  .benchmarks[] | select(.run_type == "iteration") |
  . as $run |
  (to_entries | map(select(.key as $k | $fixed | any(. == $k) | not))) as $counters |
  if ($run.error_occurred // false) then "\($run.name): stopped: \($run.error_message)"
  else ($counters[] | select((.value | type) == "number" and .value == 0) |
        select(((($run.name | split("/")[0]) + " " + .key) as $pair | $allowed | any(. == $pair)) | not) |
        "\($run.name): counter \(.key) is 0")
  end' "$out")
if [ -n "$problems" ]; then
  echo "bench-smoke: benchmarks that did not do the work they name:"
  printf '%s\n' "$problems" | sed 's/^/  /'
  failed=1
fi
# A benchmark counts its work in a counter of its own: items or bytes processed alone are most
# often the iteration count, which cannot be 0 however empty the world was.
uncounted=$(jq -r --argjson fixed "$fixed" '
  .benchmarks[] | select(.run_type == "iteration") |
  select([keys[] | select(. as $k | ($fixed + ["items_per_second", "bytes_per_second"]) | any(. == $k) | not)]
         | length == 0) | .name' "$out")
if [ -n "$uncounted" ]; then
  echo "bench-smoke: benchmarks without a counter of their own work (hits, donks, bytes...):"
  printf '%s\n' "$uncounted" | sed 's/^/  /'
  failed=1
fi
echo "bench-smoke: $(jq '.benchmarks | length' "$out") of ${#runs[@]} benchmarks ran (${apartCount} apart, in ${#apartLines[@]} runs)"
exit "$failed"
