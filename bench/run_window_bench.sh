#!/bin/sh
# Runs each figure of bench_window in a process of its own (so that one
# session's memory does not count in the next) on a 1920x1080 Xvfb screen,
# through the accelerated renderer and then in software, one after the other.
#   bench/run_window_bench.sh [build/bench/bench/bench_window] [figure ...]
# No sound card under Xvfb; the dummy audio driver keeps the console quiet.
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
bench=${1:-build/bench/bench/bench_window}
[ $# -gt 0 ] && shift
figures=${*:-LevelFullScreen1080p LevelPlayedFullScreen1080p LevelPausedFullScreen1080p LevelPausedWindowed MainMenuWindowed LevelWindowedResident}
uptime
for b in $figures; do
  for path in accelerated software; do
    # One figure that cannot run (no free display number, say) does not stop the others.
    xvfb-run -a -s "-screen 0 1920x1080x24" "$bench" --benchmark_filter="^$b/$path/" --benchmark_counters_tabular=true ||
      echo "$b/$path: did not run" >&2
  done
done
uptime
