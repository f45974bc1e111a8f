#!/usr/bin/env bash
# Runs scripts/check-layout.sh on small trees of its own, one case a row: a file with one include,
# and the line the checker must print for it ("ok" when it must name no problem in that file).
# Each tree is a git repository in a temporary folder holding the checker and the few files it
# reads; the checker's other complaints about so small a tree (its exceptions unused) are not
# what a row checks.
#   check-layout-cases.sh <repository root>
set -u
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# file | included header | what the checker prints
cases=(
  "velmora/ships/Ship.cpp|velmora/bindings/Types.h|velmora/ships/Ship.cpp:1: velmora/ships (floor 1, the match) may not include velmora/bindings/Types.h (floor 2, the top)"
  "velmora/rules/Mode.cpp|velmora/prototypes/Klonk.h|velmora/rules/Mode.cpp:1: velmora/rules (floor 1, the match) may not include velmora/prototypes/Klonk.h (floor 2, the top)"
  "velmora/ships/Ship.cpp|velmora/weapons/Gun.h|ok"
  "velmora/bindings/Types.cpp|velmora/ships/Ship.h|ok"
  "velmora/prototypes/Klonk.cpp|velmora/bindings/Types.h|ok"
  "velmora/lounge/Bar.cpp|velmora/ships/Ship.h|velmora/lounge/Bar.cpp:1: velmora/lounge is no room"
  "velmora/Loose.cpp|velmora/ships/Ship.h|velmora/Loose.cpp:1: velmora/ holds rooms only"
  "engine/net/Socket.cpp|engine/core/Zarnith.h|engine/net/Socket.cpp:1: engine/net (floor 1, services) may not include engine/core/Zarnith.h (floor 4, top)"
  "velmora/ships/Ship.cpp|engine/core/Zarnith.h|ok"
  "engine/world/Universe.cpp|velmora/ships/Ship.h|engine/world/Universe.cpp:1: engine may not include velmora/ships/Ship.h"
)

failures=0
for index in "${!cases[@]}"; do
  IFS='|' read -r file header expected <<<"${cases[$index]}"
  tree=$work/$index
  mkdir -p "$tree/scripts" "$tree/engine/net" "$(dirname "$tree/$file")" "$(dirname "$tree/$header")"
  cp "$root/scripts/check-layout.sh" "$tree/scripts/"
  : >"$tree/engine/net/NetMessageKinds.h"
  : >"$tree/$header"
  printf '#include "%s"\n' "$header" >"$tree/$file"
  git -C "$tree" init -q && git -C "$tree" add -A
  output=$(bash "$tree/scripts/check-layout.sh" 2>&1)
  status=$?
  if [[ $expected == ok ]]; then
    if grep -q -F "$file:" <<<"$output"; then
      echo "FAILED: $file including $header should pass; the checker said:"
      echo "$output"
      failures=$((failures + 1))
    fi
  elif ((status == 0)) || [[ $output != *"$expected"* ]]; then
    echo "FAILED: $file including $header should print \"$expected\"; the checker said (status $status):"
    echo "$output"
    failures=$((failures + 1))
  fi
done
echo "check-layout cases: $((${#cases[@]} - failures)) passed, $failures failed"
((failures == 0))
