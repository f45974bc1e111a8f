#!/usr/bin/env bash
# Checks the layout rules that keep the modules apart:
#  - a module includes only the modules it may (compat: none; foundation: itself; windows and
#    d3d: foundation, compat, engine; engine: foundation, d3d; velmora: engine, foundation;
#    testsuite, app, tools, tests and bench: any);
#  - a header ending in Local.h is included only from its own folder, or from the same folder
#    under tests/ or bench/;
#  - operating-system and third-party platform headers appear only under compat/ (GL, EGL,
#    glslang, SPIRV-Cross and stb only under d3d/standin/); the C and C++ standard headers,
#    zlib and TetGen are allowed everywhere; tests/ and bench/ are exempt;
#  - inside engine/, a folder includes its own floor and the floors below, never a higher one
#    (see the floor table below);
#  - inside velmora/, every folder is a room of the room table below; the rooms of the match
#    include each other, and nothing there includes the top floor (prototypes, bindings);
#  - a test sits under the folder of tests/ that mirrors its subject's folder.
# Prints every offending file and line and exits 1 when there is one. With --includes it also
# prints how many includes go from each engine folder to each other one, and from each velmora
# room to each other one.
set -uo pipefail
cd "$(dirname "$0")/.."

print_includes=0
for argument in "$@"; do
  case "$argument" in
    --includes) print_includes=1 ;;
    *)
      echo "usage: $0 [--includes]" >&2
      exit 2
      ;;
  esac
done

# The floors inside engine/: 1 services, 2 world, 3 session, 4 top. A file includes its own
# floor and the floors below; within the services floor only the pairs in engine_sideways.
declare -A engine_floor=(
  [net]=1 [render]=1 [mesh]=1 [physics]=1 [particles]=1 [audio]=1 [nav]=1 [platform]=1
  [world]=2 [script]=2 [ui]=2 [ai]=2
  [session]=3
  [core]=4 [bindings]=4
)
engine_floor_names=(- services world session top)
# Donks join the physics runtime and the octree and sweeps hold donks; the ambient sound donk is
# a donk; the platform bases draw into render views; collision shapes and queries draw their debug
# shapes; particles bounce off the world through the octree's line checks.
engine_sideways=" audio>mesh particles>physics mesh>render mesh>physics physics>mesh physics>render particles>render particles>mesh nav>mesh nav>physics platform>render "

# Upward includes that stay, each as "file (a pattern)|included header|reason".
engine_floor_exceptions=(
  "engine/session/*.cpp|engine/core/Zarnith.h|they define the engine object's session members; the engine object is the top floor's"
  "engine/particles/ParticleNodes.h|engine/script/EditNetworkNode.h|the particle nodes derive from the node base every node graph shares, which sits with the visual scripts"
  "engine/audio/Sounds.h|engine/script/EditNetworkNode.h|sound nodes are node-graph nodes, whose base lives with the scripts"
  "engine/mesh/AnimNetwork.h|engine/script/EditNetworkNode.h|the animation network's nodes derive from the node base every node graph shares, which sits with the visual scripts"
  "engine/render/MaterialNodes.h|engine/script/EditNetworkNode.h|the material nodes derive from the node base every node graph shares, which sits with the visual scripts"
  "engine/render/CameraView.cpp|engine/mesh/Lights.h|a view's gathering sorts the donks it sees and asks the lights whether they see it"
  "engine/render/CameraView.cpp|engine/mesh/DonkOwner.h|a view's gathering without the octree walks the world's entities through the donks' owner face"
  "engine/render/CameraView.cpp|engine/physics/Octree.h|a view's gathering queries the octree with its frustum"
  "engine/render/FramePasses.cpp|engine/mesh/Donks.h|a donk list is drawn donk by donk with each donk's transforms and flags"
  "engine/render/FramePasses.cpp|engine/mesh/Lights.h|a light's record binds its light view's projection"
  "engine/nav/NavMeshDonk.cpp|engine/render/CameraView.h|the nav-mesh donk draws in the ambient pass only, which the pass's light record tells"
  "engine/nav/NavMeshDonk.cpp|engine/render/DebugDraw.h|the nav-mesh donk draws its faces as filled debug triangles"
)

# The rooms inside velmora/: 1 the match, whose rooms include each other (through each other's
# interfaces: keep those includes few); 2 the top, which binds and varies the game and which
# nothing on the match floor includes.
declare -A velmora_floor=(
  [objects]=1 [ships]=1 [weapons]=1 [pilots]=1 [bots]=1 [maps]=1 [rules]=1
  [prototypes]=2 [bindings]=2
)
velmora_floor_names=(- "the match" "the top")

# Folders of tests/ that mirror no source folder: shared support, fuzz targets, tool tests and
# the in-engine suite's runner.
tests_unmirrored="tests/common tests/fuzz tests/tools tests/testsuite"
# Test files or folders (ending in /) that sit elsewhere than their subject, each as
# "path|reason".
test_placement_exceptions=(
  "tests/d3d/gl/|the OpenGL device's tests (d3d/standin), a program of their own that needs a GL context"
  "tests/d3d/glwindow/|the GL window's test (compat/CompatGLWindow), a program of its own that opens a window"
)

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

# ---- Floors inside engine/ ----
engine_sideways_text=""
for pair in $engine_sideways; do
  engine_sideways_text+="${engine_sideways_text:+, }${pair/>/ -> }"
done
declare -A engine_pair_count=()
declare -A engine_exception_used=()
engine_crossings=0
while IFS= read -r hit; do
  file=${hit%%:*}
  rest=${hit#*:}
  line_number=${rest%%:*}
  line=${rest#*:}
  [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"(engine/([^/\"]+)/[^\"]+)\" ]] || continue
  target=${BASH_REMATCH[1]}
  to=${BASH_REMATCH[2]}
  from=${file#engine/}
  from=${from%%/*}
  [[ $from == "$to" ]] && continue
  engine_pair_count["$from -> $to"]=$((${engine_pair_count["$from -> $to"]:-0} + 1))
  engine_crossings=$((engine_crossings + 1))
  if [[ -z ${engine_floor[$from]:-} || -z ${engine_floor[$to]:-} ]]; then
    [[ -z ${engine_floor[$from]:-} ]] && unplaced=$from || unplaced=$to
    report "$file" "$line_number" "engine/$unplaced has no floor: add it to the floor table in scripts/check-layout.sh"
    continue
  fi
  from_floor=${engine_floor[$from]}
  to_floor=${engine_floor[$to]}
  ((to_floor < from_floor)) && continue
  [[ $engine_sideways == *" $from>$to "* ]] && continue
  ((to_floor == from_floor && from_floor > 1)) && continue
  excepted=0
  for index in "${!engine_floor_exceptions[@]}"; do
    IFS='|' read -r pattern header _ <<<"${engine_floor_exceptions[$index]}"
    # shellcheck disable=SC2053  # the file column is a pattern
    if [[ $file == $pattern && $target == "$header" ]]; then
      engine_exception_used[$index]=1
      excepted=1
    fi
  done
  ((excepted)) && continue
  if ((to_floor > from_floor)); then
    report "$file" "$line_number" "engine/$from (floor $from_floor, ${engine_floor_names[$from_floor]}) may not include $target (floor $to_floor, ${engine_floor_names[$to_floor]}): reach it through a hook or a face header on the lower floor"
  else
    report "$file" "$line_number" "engine/$from may not include $target: within the services floor only $engine_sideways_text"
  fi
done < <(git grep --untracked -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"engine/' -- 'engine/*.h' 'engine/*.cpp' 'engine/*.inl')
for index in "${!engine_floor_exceptions[@]}"; do
  [[ -n ${engine_exception_used[$index]:-} ]] && continue
  IFS='|' read -r pattern header _ <<<"${engine_floor_exceptions[$index]}"
  report "scripts/check-layout.sh" "$(grep -n -F "\"$pattern|$header|" scripts/check-layout.sh | head -1 | cut -d: -f1)" \
    "the exception for $pattern including $header is no longer needed: remove it"
done

# ---- Rooms inside velmora/ ----
declare -A velmora_pair_count=()
velmora_crossings=0
while IFS= read -r file; do
  room=${file#velmora/}
  if [[ $room != */* ]]; then
    report "$file" 1 "velmora/ holds rooms only: move this file into its room"
  elif [[ -z ${velmora_floor[${room%%/*}]:-} ]]; then
    report "$file" 1 "velmora/${room%%/*} is no room: add it to the room table in scripts/check-layout.sh"
  fi
done < <(git ls-files --cached --others --exclude-standard -- velmora)
while IFS= read -r hit; do
  file=${hit%%:*}
  rest=${hit#*:}
  line_number=${rest%%:*}
  line=${rest#*:}
  from=${file#velmora/}
  from=${from%%/*}
  [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"(velmora/([^/\"]+)/[^\"]+)\" ]] || continue
  target=${BASH_REMATCH[1]}
  to=${BASH_REMATCH[2]}
  [[ $from == "$to" || -z ${velmora_floor[$from]:-} || -z ${velmora_floor[$to]:-} ]] && continue
  velmora_pair_count["$from -> $to"]=$((${velmora_pair_count["$from -> $to"]:-0} + 1))
  velmora_crossings=$((velmora_crossings + 1))
  from_floor=${velmora_floor[$from]}
  to_floor=${velmora_floor[$to]}
  if ((to_floor > from_floor)); then
    report "$file" "$line_number" "velmora/$from (floor $from_floor, ${velmora_floor_names[$from_floor]}) may not include $target (floor $to_floor, ${velmora_floor_names[$to_floor]}): nothing below the top includes it"
  fi
done < <(git grep --untracked -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"velmora/' -- 'velmora/*.h' 'velmora/*.cpp' 'velmora/*.inl')

# ---- Tests mirror their subjects ----
# A file under tests/<path>/ needs the folder <path>/ in the source. A test named <Name>Test.cpp
# whose module has files named for <Name> (the name followed by its end or a capital, as in
# GameInputHandler.h for InputHandler) needs one of them in <path>/ itself: otherwise it tests
# another folder's code.
source_files=$(git ls-files --cached --others --exclude-standard -- ':!tests/' ':!bench/')
declare -A source_folders=()
while IFS= read -r folder; do
  while [[ $folder == */* ]]; do
    folder=${folder%/*}
    [[ -n ${source_folders[$folder]:-} ]] && break
    source_folders[$folder]=1
  done
done <<<"$source_files"
declare -A test_exception_used=()
while IFS= read -r test_file; do
  if [[ $test_file != tests/*/* ]]; then
    report "$test_file" 1 "a test sits under tests/, in the folder that mirrors its subject's"
    continue
  fi
  subject_folder=${test_file#tests/}
  subject_folder=${subject_folder%/*}
  [[ " $tests_unmirrored " == *" tests/${subject_folder%%/*} "* ]] && continue
  excepted=0
  for index in "${!test_placement_exceptions[@]}"; do
    path=${test_placement_exceptions[$index]%%|*}
    if [[ $test_file == "$path" || ($path == */ && $test_file == "$path"*) ]]; then
      test_exception_used[$index]=1
      excepted=1
    fi
  done
  ((excepted)) && continue
  if [[ -z ${source_folders[$subject_folder]:-} ]]; then
    report "$test_file" 1 "tests/$subject_folder/ mirrors no source folder: $subject_folder/ does not exist"
    continue
  fi
  [[ $test_file == *Test.cpp ]] || continue
  name=${test_file##*/}
  name=${name%Test.cpp}
  named=$(grep -E "^${subject_folder%%/*}/([^/]+/)*[^/]*${name}([A-Z0-9][^/]*)?\.[a-z]+\$" <<<"$source_files")
  [[ -z $named ]] && continue
  grep -q -E "^${subject_folder}/[^/]+\$" <<<"$named" && continue
  report "$test_file" 1 "its subject is not in $subject_folder/ but in $(sed 's#/[^/]*$#/#' <<<"$named" | sort -u | paste -sd ' ' -): move it under tests/ to the folder of its subject"
done < <(git ls-files --cached --others --exclude-standard -- 'tests/*.cpp' 'tests/*.h')
for index in "${!test_placement_exceptions[@]}"; do
  [[ -n ${test_exception_used[$index]:-} ]] && continue
  path=${test_placement_exceptions[$index]%%|*}
  report "scripts/check-layout.sh" "$(grep -n -F "\"$path|" scripts/check-layout.sh | head -1 | cut -d: -f1)" \
    "the exception for $path is no longer needed: remove it"
done

if ((print_includes)); then
  for pair in "${!engine_pair_count[@]}"; do
    echo "engine/$pair: ${engine_pair_count[$pair]}"
  done | sort
  for pair in "${!velmora_pair_count[@]}"; do
    echo "velmora/$pair: ${velmora_pair_count[$pair]}"
  done | sort
fi
echo "check-layout: $engine_crossings includes between engine folders (${#engine_pair_count[@]} pairs of folders)"
echo "check-layout: $velmora_crossings includes between velmora rooms (${#velmora_pair_count[@]} pairs of rooms)"

if ((failures > 0)); then
  echo "check-layout: $failures problem(s)"
  exit 1
fi
echo "check-layout: ok"
