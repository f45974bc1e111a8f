#!/usr/bin/env bash
# Checks the layout rules that keep the modules apart:
#  - a module includes only the modules it may (compat: none; foundation: itself; windows and
#    d3d: foundation, compat, engine; engine: foundation, d3d; velmora: engine, foundation;
#    testsuite, app, tools, tests and bench: any);
#  - a header ending in Local.h is included only from its own folder, or from the same folder
#    under tests/ or bench/;
#  - operating-system and third-party platform headers appear only under compat/ (GL, EGL,
#    glslang, SPIRV-Cross and stb only under d3d/standin/); the C and C++ standard headers,
#    zlib and TetGen are allowed everywhere; tests/ and bench/ are exempt.
# Prints every offending file and line and exits 1 when there is one.
set -uo pipefail
cd "$(dirname "$0")/.."

# The standard headers of C++20 and the C headers it includes by their C++ names.
std_headers=" algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv
  chrono cinttypes climits clocale cmath codecvt compare complex concepts condition_variable coroutine
  csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype deque
  exception execution filesystem format forward_list fstream functional future initializer_list iomanip
  ios iosfwd iostream istream iterator latch limits list locale map memory memory_resource mutex new
  numbers numeric optional ostream queue random ranges ratio regex scoped_allocator semaphore set
  shared_mutex source_location span sstream stack stdexcept stop_token streambuf string string_view
  syncstream system_error thread tuple type_traits typeindex typeinfo unordered_map unordered_set
  utility valarray variant vector version zlib.h tetgen.h "
std_headers=" $(echo $std_headers) "

# What each module may include; the rest (testsuite, app, tools, tests, bench) may include any.
declare -A allowed_for=(
  [compat]="compat"
  [foundation]="foundation"
  [windows]="windows foundation compat engine"
  [d3d]="d3d foundation compat engine"
  [engine]="engine foundation d3d"
  [velmora]="velmora engine foundation"
)

failures=0
report() {
  echo "$1:$2: $3"
  failures=$((failures + 1))
}

# Only the include lines are read: file, line number and text from git grep.
while IFS= read -r hit; do
  file=${hit%%:*}
  rest=${hit#*:}
  line_number=${rest%%:*}
  line=${rest#*:}
  module=${file%%/*}
  folder=${file%/*}
  allowed=${allowed_for[$module]:-ANY}
  [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*([\"\<])([^\"\>]+)[\"\>] ]] || continue
  kind=${BASH_REMATCH[1]}
  target=${BASH_REMATCH[2]}
  if [[ $kind == '"' ]]; then
    if [[ $target != */* ]]; then
      report "$file" "$line_number" "include \"$target\" by its path from the repository root"
      continue
    fi
    target_module=${target%%/*}
    if [[ $allowed != ANY && " $allowed " != *" $target_module "* ]]; then
      report "$file" "$line_number" "$module may not include $target ($module may include: $allowed)"
    fi
    if [[ $target == *Local.h ]]; then
      target_folder=${target%/*}
      if [[ $folder != "$target_folder" && $folder != "tests/$target_folder" && $folder != "bench/$target_folder" ]]; then
        report "$file" "$line_number" "$target is local to $target_folder/"
      fi
    fi
  else
    case "$module" in tests | bench | compat) continue ;; esac
    [[ $std_headers == *" $target "* ]] && continue
    if [[ $file == d3d/standin/* && $target =~ ^(GL|EGL|KHR|glslang|SPIRV|spirv_cross|spirv|stb)[/_] ]]; then
      continue
    fi
    report "$file" "$line_number" "<$target> is a platform header: only compat/ may include it"
  fi
done < <(git grep -n -E '^[[:space:]]*#[[:space:]]*include' -- '*.h' '*.hpp' '*.cpp' '*.cc' '*.inl')

# Message kinds: every kind number is declared once, in engine/net/NetMessageKinds.h, under one
# name; no other file of the engine, the game or the test suite declares one (a PKT_TYPE_
# enumerator, constant or macro, or a kKind.../kPacket.../k...Kind constant).
kinds_header=engine/net/NetMessageKinds.h
while IFS= read -r hit; do
  file=${hit%%:*}
  rest=${hit#*:}
  report "$file" "${rest%%:*}" "a message kind is declared here: declare it in $kinds_header"
done < <(git grep -n -E '(PKT_TYPE_[A-Z0-9_]+|\bk(Kind|Packet)[A-Za-z0-9_]*|\bk[A-Za-z0-9_]*Kind)[[:space:]]*=[^=]|#[[:space:]]*define[[:space:]]+PKT_TYPE_' \
  -- engine velmora testsuite ":!$kinds_header")
while IFS= read -r number; do
  report "$kinds_header" 0 "kind $number has more than one name"
done < <(sed -n -E 's/^inline constexpr uint8 PKT_TYPE_[A-Z0-9_]+ = ([0-9]+);.*/\1/p' "$kinds_header" | sort -n | uniq -d)

if ((failures > 0)); then
  echo "check-layout: $failures problem(s)"
  exit 1
fi
echo "check-layout: ok"
