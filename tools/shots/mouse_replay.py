#!/usr/bin/env python3
"""Record two mouse games under Xvfb and replay each headless: the replay must reach the same score.

  python3 tools/shots/mouse_replay.py OUT_DIR [--build build/release]

A fresh player in a 540 x 960 window, with --record: Play, drops (the mouse goes down, 0.1 s, up),
each fruit-allowance break closed by its button (from the second game on, after the interstitial
that comes over it, closed by its close button once it may), the Change item from the one owned (a cell of
the picker) and then by advert, a revive by advert, then No thanks. Between the games Home (and its
interstitial). Rewarded adverts last 3 s and are closed by hand. Each game's replay is OUT_DIR/
mouse-N.vddr; each is then played with --replay and its figures printed. Needs Xvfb and xdotool.
Exit status 1 when a step does not happen (the log OUT_DIR/game.log says more), 2 when a replay does
not match its recording.
"""

import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
W, H = 540, 960

# Interface positions in reference pixels of the 1080 x 1920 canvas.
PLAY = (540, 1400)
DROP_Y = 600
REVIVE = (540, 1456)
NO_THANKS = (540, 1620)
AD_CLOSE = (975, 105)
HOME = (190, 1564)
REVIEW_CLOSE = (930, 636)
ITEM_CHANGE = (756, 1630)
OFFER_USE = (540, 1080)
REFILL_OK = (540, 1150)
PICKER_CELLS = [(540, 960), (540, 1100)]
REWARDED_SECONDS = 3
INTERSTITIAL_SECONDS = 5  # the house network's default


class Game:
    def __init__(self, out, build, record):
        self.out = out
        self.scale = W / 1080
        self.display = f":{random.randint(150, 250)}"
        self.work = tempfile.mkdtemp(prefix="vdd-mouse-")
        self.xvfb = subprocess.Popen(["Xvfb", self.display, "-screen", "0", "1920x1920x24"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1)
        state = os.path.join(self.work, "state")
        os.makedirs(state)
        with open(os.path.join(state, "window.json"), "w") as f:
            f.write(f'{{"x":0,"y":0,"width":{W},"height":{H}}}\n')
        self.log_path = os.path.join(out, "game.log")
        self.log = open(self.log_path, "w")
        env = dict(os.environ, DISPLAY=self.display, SDL_AUDIODRIVER="dummy",
                   VDD_ASSET_DIR=os.path.join(ROOT, "assets"), VDD_REWARDEDADSECONDS=str(REWARDED_SECONDS))
        self.game = subprocess.Popen(
            [os.path.join(build, "vexa-dorrin-dorrin"), "--record", record, "--data-dir",
             os.path.join(self.work, "data"), "--state-dir", state, "--config-dir",
             os.path.join(self.work, "config"), "--cache-dir", os.path.join(self.work, "cache"),
             "--log-level", "debug"], env=env, stdout=self.log, stderr=subprocess.STDOUT)
        self.read = 0
        self.pending = ""  # read from the log but after the last line a wait matched

    def close(self):
        self.game.terminate()
        try:
            self.game.wait(10)
        except subprocess.TimeoutExpired:
            self.game.kill()
        self.xvfb.terminate()
        self.log.close()
        shutil.rmtree(self.work, ignore_errors=True)

    def wait(self, pattern, seconds):
        """Waits for a log line matching `pattern` written after the line the last wait matched; the
        match or None. Lines read past a match stay for the next wait: two lines written at the same
        moment are both seen."""
        end = time.time() + seconds
        seen, self.pending = self.pending, ""
        while time.time() < end:
            with open(self.log_path, errors="replace") as f:
                f.seek(self.read)
                seen += f.read()
                self.read = f.tell()
            m = re.search(pattern, seen)
            if m:
                eol = seen.find("\n", m.end())
                self.pending = seen[eol + 1:] if eol >= 0 else ""
                return m
            if self.game.poll() is not None:
                break
            time.sleep(0.1)
        return None

    def showing(self, popup):
        """Whether the log says `popup` is up now (shown more often than closed)."""
        with open(self.log_path, errors="replace") as f:
            text = f.read()
        return text.count(f"popup {popup} shown") > text.count(f"popup {popup} closed")

    def click(self, ref, hold=0.1):
        x, y = round(ref[0] * self.scale), round(ref[1] * self.scale)
        subprocess.run(["xdotool", "mousemove", str(x), str(y), "mousedown", "1", "sleep", str(hold),
                        "mouseup", "1"], env=dict(os.environ, DISPLAY=self.display), check=True)


def fail(what):
    print(f"not seen: {what}", file=sys.stderr)
    sys.exit(1)


def close_interstitial(game, counts):
    if game.wait(r"house advert interstitial \S+ shown", 2):
        time.sleep(INTERSTITIAL_SECONDS + 0.8)
        game.click(AD_CLOSE)
        counts["interstitials"] += 1
        time.sleep(1)


def watch_rewarded(game, counts):
    if not game.wait(r"house advert rewarded \S+ shown", 5):
        return False
    time.sleep(REWARDED_SECONDS + 0.8)
    game.click(AD_CLOSE)
    counts["rewarded"] += 1
    time.sleep(1.5)
    return True


def drops_until_offer(game, counts, drops, spread=True):
    """Drops (spread over the box, or in the middle) until the revive offer shows, or `drops` drops."""
    for n in range(drops):
        game.click((200 + (n * 170) % 680, DROP_Y) if spread else (540, DROP_Y))
        seen = game.wait(r"popup (UIPopup_ResultRevive|UIPopup_FruitRefill) shown", 0.8)
        if seen and seen.group(1) == "UIPopup_FruitRefill":
            # From the second game on an interstitial comes half a second into the break, over it:
            # it is closed first (a press meant for the break would land on its card).
            close_interstitial(game, counts)
            time.sleep(0.8)
            game.click(REFILL_OK)
            counts["breaks"] += 1
        elif seen:
            time.sleep(1.3)  # the offer shows once the zoom has run for a second
            return True
    return False


def play_one(game, counts, owned_change):
    game.click(PLAY)
    if not game.wait(r"screen InGame", 10):
        fail("the game")
    close_interstitial(game, counts)
    time.sleep(1)
    drops_until_offer(game, counts, 6)
    time.sleep(1.5)
    if owned_change:
        game.click(ITEM_CHANGE)  # the one owned: the picker
        if game.wait(r"popup UIPopup_SkillSelectBlock shown", 3):
            time.sleep(0.8)
            game.click(PICKER_CELLS[0])
            counts["items"] += 1
            time.sleep(1.5)
    game.click(ITEM_CHANGE)  # none owned: the offer, by advert
    time.sleep(1.2)
    game.click(OFFER_USE)
    if watch_rewarded(game, counts) and game.wait(r"popup UIPopup_SkillSelectBlock shown", 3):
        time.sleep(0.8)
        game.click(PICKER_CELLS[1])
        counts["items"] += 1
        time.sleep(1.5)
    if not drops_until_offer(game, counts, 400):
        fail("the first revive offer")
    game.click(REVIVE)
    if not watch_rewarded(game, counts):
        fail("the revive advert")
    counts["revives"] += 1
    time.sleep(0.5)
    if not drops_until_offer(game, counts, 400, spread=False):
        fail("the second revive offer")
    game.click(NO_THANKS)
    if not game.wait(r"replay: game saved to", 15):
        fail("the saved replay")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("out")
    ap.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
    ap.add_argument("--games", type=int, default=2)
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    record = os.path.join(args.out, "mouse.vddr")
    game = Game(args.out, args.build, record)
    replays = []
    try:
        if not game.wait(r"GameManager Home", 60):
            fail("the lobby")
        time.sleep(2.5)
        for g in range(args.games):
            counts = dict(breaks=0, interstitials=0, rewarded=0, revives=0, items=0)
            play_one(game, counts, owned_change=g == 0)
            path = os.path.join(args.out, f"mouse-{g + 1}.vddr")
            shutil.copy(record, path)  # --record FILE keeps the last game
            replays.append(path)
            print(f"game {g + 1}: " + ", ".join(f"{k} {v}" for k, v in counts.items()), flush=True)
            if g + 1 < args.games:
                time.sleep(6)  # the game-end screen
                if game.showing("UIPopup_Review"):  # the first game end asks for a rating: declined
                    game.click(REVIEW_CLOSE)
                    time.sleep(1.5)
                game.click(HOME)
                close_interstitial(game, counts)
                time.sleep(2)
    finally:
        game.close()
    status = 0
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy",
               VDD_ASSET_DIR=os.path.join(ROOT, "assets"))
    env.pop("VDD_REWARDEDADSECONDS", None)  # the replay takes the recorded advert lengths
    for path in replays:
        run = subprocess.run([os.path.join(args.build, "vexa-dorrin-dorrin"), "--replay", path, "--state-dir",
                              os.path.join(args.out, "replay-state"), "--log-level", "error"],
                             env=env, capture_output=True, text=True)
        lines = [l for l in run.stdout.splitlines() if re.match(r"(recorded|replayed|the replay)", l)]
        print(os.path.basename(path) + ":\n  " + "\n  ".join(lines))
        if run.returncode != 0:
            status = 2
    sys.exit(status)


if __name__ == "__main__":
    main()
