#!/usr/bin/env python3
"""Recorded bot games replay exactly under other CPU feature sets.

Records GAMES headless bot games (one process each, seeds 1..GAMES, --record), then replays each one
in a process of its own started with a different set of CPU features switched off in glibc
(GLIBC_TUNABLES=glibc.cpu.hwcaps=...), so that glibc's CPU-chosen routines take other paths: the
FMA and AVX2 variants of its maths, string and memory functions. A game recorded under one set is
replayed under the next, round the sets, and must match: same score, watermelons, merges and frames,
and every state hash along the way. With --also-game the same is done with another build's program
(the release build beside a debug one), GAMES games again.

The sets that the machine cannot tell apart (a CPU without AVX2 has nothing to switch off) are said
in the output; the test still replays across processes then.

Usage: replay_across_cpus.py --game BIN --assets DIR [--games N] [--jobs J] [--also-game BIN]...
Exit 0 when every replay matches, 1 otherwise (naming the seed and the sets).
"""
import argparse
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile
import time

FEATURE_SETS = [
    ("as the CPU is", ""),
    ("no AVX-512", "glibc.cpu.hwcaps=-AVX512F,-AVX512VL,-AVX512BW,-AVX512DQ,-AVX512CD"),
    ("no AVX2, FMA or AVX-512", "glibc.cpu.hwcaps=-AVX2,-FMA,-FMA4,-AVX512F,-AVX512VL,-AVX512BW,-AVX512DQ"),
    ("SSE2 only", "glibc.cpu.hwcaps=-AVX,-AVX2,-FMA,-FMA4,-AVX512F,-AVX512VL,-AVX512BW,-AVX512DQ,-SSE4_2,"
                  "-SSE4_1,-SSSE3,-POPCNT,-BMI1,-BMI2,-LZCNT,-MOVBE,-ERMS"),
]
# Nothing the games do may reach a real service.
NOWHERE = "http://127.0.0.1:9"


def active_levels(tunables):
    """The x86-64 levels glibc counts as usable under these tunables (from ld.so's diagnostics)."""
    env = dict(os.environ, GLIBC_TUNABLES=tunables)
    for loader in ("/lib64/ld-linux-x86-64.so.2", "/lib/x86_64-linux-gnu/ld-linux-x86-64.so.2"):
        if os.path.exists(loader):
            out = subprocess.run([loader, "--list-diagnostics"], env=env, capture_output=True, text=True).stdout
            for line in out.splitlines():
                if line.startswith("dl_hwcaps_subdirs_active="):
                    return line.split("=", 1)[1]
    return "?"


def run(cmd, tunables, timeout):
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", GLIBC_TUNABLES=tunables,
               VDD_GAMESERVICEADDRESS=NOWHERE + "/", VDD_LEADERBOARDADDRESS=NOWHERE, VDD_WAREHOUSEADDRESS=NOWHERE,
               ASAN_OPTIONS="detect_leaks=0")
    return subprocess.run(cmd, env=env, capture_output=True, text=True, timeout=timeout)


def play(game, assets, work, seed, tag):
    """Records the bot's game of `seed` under the set `seed` picks; the replay file's path."""
    name, tunables = FEATURE_SETS[seed % len(FEATURE_SETS)]
    folder = os.path.join(work, f"{tag}-rec{seed}")
    out = run([game, "--headless", "--autoplay", "--games", "1", "--seed", str(seed), "--record",
               os.path.join(folder, "games"), "--asset-dir", assets, "--log-level", "error",
               "--data-dir", os.path.join(folder, "data"), "--state-dir", os.path.join(folder, "state"),
               "--config-dir", os.path.join(folder, "config"), "--cache-dir", os.path.join(work, f"cache{seed % 4}")],
              tunables, 900)
    path = os.path.join(folder, "games", "game-001.vddr")
    if out.returncode != 0 or not os.path.exists(path):
        raise RuntimeError(f"seed {seed}: the recording under '{name}' failed ({out.returncode}): "
                           f"{out.stderr[-400:]}")
    return path


def replay(game, assets, work, seed, path, tag):
    """Replays `path` under the next set; none when it matches, else what went wrong."""
    recorded = FEATURE_SETS[seed % len(FEATURE_SETS)][0]
    name, tunables = FEATURE_SETS[(seed + 1) % len(FEATURE_SETS)]
    folder = os.path.join(work, f"{tag}-play{seed}")
    out = run([game, "--headless", "--replay", path, "--asset-dir", assets, "--log-level", "error",
               "--data-dir", os.path.join(folder, "data"), "--state-dir", os.path.join(folder, "state"),
               "--config-dir", os.path.join(folder, "config"), "--cache-dir", os.path.join(work, f"cache{seed % 4}")],
              tunables, 900)
    if out.returncode == 0 and "the replay matches the recording" in out.stdout:
        return None
    return (f"seed {seed}, recorded under '{recorded}', replayed under '{name}': exit {out.returncode}\n"
            f"{out.stdout[-600:]}{out.stderr[-400:]}")


def check(game, assets, work, games, jobs, tag):
    start = time.monotonic()
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        paths = dict(zip(range(1, games + 1),
                         pool.map(lambda s: play(game, assets, work, s, tag), range(1, games + 1))))
        recorded = time.monotonic()
        failures = [f for f in pool.map(lambda s: replay(game, assets, work, s, paths[s], tag), paths) if f]
    print(f"{tag}: {games} games recorded in {recorded - start:.1f} s and replayed in "
          f"{time.monotonic() - recorded:.1f} s ({game})")
    for f in failures:
        print("MISMATCH " + f)
    return not failures


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--game", required=True)
    ap.add_argument("--assets", required=True)
    ap.add_argument("--games", type=int, default=100)
    ap.add_argument("--jobs", type=int, default=3)
    ap.add_argument("--also-game", action="append", default=[])
    args = ap.parse_args()

    levels = {name: active_levels(t) for name, t in FEATURE_SETS}
    for name, level in levels.items():
        print(f"feature set '{name}': glibc's active x86-64 levels {level}")
    if len(set(levels.values())) == 1:
        print("this CPU gives the feature sets nothing to tell apart; the games are still replayed apart")

    work = tempfile.mkdtemp(prefix="vdd-replay-cpus-")
    try:
        ok = check(args.game, args.assets, work, args.games, args.jobs, "this build")
        for other in args.also_game:
            if os.path.exists(other) and os.path.realpath(other) != os.path.realpath(args.game):
                ok = check(other, args.assets, work, args.games, args.jobs, "other build") and ok
            else:
                print(f"no other build at {other}: skipped")
    except (RuntimeError, subprocess.TimeoutExpired) as e:
        print(f"FAILED {e}")
        ok = False
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("every replay matches" if ok else "some replays do NOT match")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
