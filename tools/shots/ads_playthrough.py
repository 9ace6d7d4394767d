#!/usr/bin/env python3
"""Play the advert paths of the game with the mouse under Xvfb and save a screenshot at each step.

  python3 tools/shots/ads_playthrough.py OUT_DIR [--size 540x960] [--build build/release]

A fresh player, on a private X display: Play, drop fruits until the box overflows, Revive by
watching the rewarded advert (its countdown, the fruit popping, play going on), the fruit-allowance
break when it comes, decline the next offer, close the rating prompt, double the coins on the game-end screen (the medium
rectangle under the buttons), go Home (the interstitial), fill the hearts by advert, then take an
item by advert in a new game. Rewarded adverts are shortened to 6 s. Needs Xvfb, xdotool and
ImageMagick's import. The game's log is OUT_DIR/game-<size>.log. Exit status 1 when a step does not
happen within its time (the log says which).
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

# Interface positions in reference pixels of the 1080 x 1920 canvas (the window is a 9:16 portrait,
# so the canvas scales by width alone).
PLAY = (540, 1400)
DROP = (540, 600)
REVIVE = (540, 1456)
NO_THANKS = (540, 1620)
AD_CLOSE = (975, 105)
EARNED_X2 = (800, 1367)
HOME = (190, 1564)
HEART_PLUS = (604, 82)
HEART_REFILL = (540, 1190)
ITEM_CHANGE = (756, 1630)
OFFER_USE = (540, 1080)
REFILL_OK = (540, 1150)
REVIEW_CLOSE = (930, 636)


class Game:
    def __init__(self, out, size, build):
        self.out = out
        self.w, self.h = size
        self.scale = self.w / 1080
        self.display = f":{random.randint(150, 250)}"
        self.work = tempfile.mkdtemp(prefix="vdd-ads-")
        self.xvfb = subprocess.Popen(["Xvfb", self.display, "-screen", "0", "1920x1920x24"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1)
        state = os.path.join(self.work, "state")
        os.makedirs(state)
        with open(os.path.join(state, "window.json"), "w") as f:
            f.write(f'{{"x":0,"y":0,"width":{self.w},"height":{self.h}}}\n')
        self.log_path = os.path.join(out, f"game-{self.w}x{self.h}.log")
        self.log = open(self.log_path, "w")
        env = dict(os.environ, DISPLAY=self.display, SDL_AUDIODRIVER="dummy",
                   VDD_ASSET_DIR=os.path.join(ROOT, "assets"), VDD_REWARDEDADSECONDS="6",
                   VDD_INTERSTITIALCLOSESECONDS="2")
        self.game = subprocess.Popen(
            [os.path.join(build, "vexa-dorrin-dorrin"), "--data-dir", os.path.join(self.work, "data"),
             "--state-dir", state, "--config-dir", os.path.join(self.work, "config"), "--cache-dir",
             os.path.join(self.work, "cache"), "--log-level", "debug"], env=env, stdout=self.log,
            stderr=subprocess.STDOUT)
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

    def new_lines(self):
        with open(self.log_path, errors="replace") as f:
            f.seek(self.read)
            text = f.read()
            self.read = f.tell()
        return text

    def wait(self, pattern, seconds):
        """Waits for a log line matching `pattern` written after the line the last wait matched; the
        match or None. Lines read past a match stay for the next wait: two lines written at the same
        moment are both seen."""
        end = time.time() + seconds
        seen, self.pending = self.pending, ""
        while time.time() < end:
            seen += self.new_lines()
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

    def shot(self, name):
        path = os.path.join(self.out, f"{name}_{self.w}x{self.h}.png")
        subprocess.run(["import", "-window", "root", "-crop", f"{self.w}x{self.h}+0+0", path],
                       env=dict(os.environ, DISPLAY=self.display), check=True)
        print("  ", path)


def fail(game, what):
    print(f"not seen: {what}", file=sys.stderr)
    game.shot("failed_" + re.sub(r"\W+", "_", what))
    sys.exit(1)


def close_interstitial(game, name=None):
    if game.wait(r"house advert interstitial \S+ shown", 3):
        time.sleep(0.8)
        if name:
            game.shot(name)
        time.sleep(2)
        game.click(AD_CLOSE)
        time.sleep(1)


def watch_rewarded(game, name):
    if not game.wait(r"house advert rewarded \S+ shown", 5):
        fail(game, "the rewarded advert")
    time.sleep(2)
    game.shot(name)  # the card with its countdown
    time.sleep(5.5)
    game.click(AD_CLOSE)
    time.sleep(1.5)


def drop_until_offer(game, refill_shot):
    """Drops at the middle until the revive offer shows; closes the fruit-allowance break on the way."""
    for n in range(400):
        # spread out until the break has been seen, so the box lasts that long; then pile up in the middle
        game.click((200 + (n * 170) % 680, DROP[1]) if refill_shot else DROP)
        seen = game.wait(r"popup (UIPopup_ResultRevive|UIPopup_FruitRefill) shown", 0.8)
        if seen and seen.group(1) == "UIPopup_FruitRefill":
            time.sleep(0.8)
            if refill_shot:
                game.shot(refill_shot)
                refill_shot = None
            game.click(REFILL_OK)  # its button closes it and refills the fruits
            close_interstitial(game)
            continue
        if seen:
            time.sleep(1.3)  # the offer shows once the zoom has run for a second
            return True
    return False


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("out")
    ap.add_argument("--size", default="540x960")
    ap.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    size = tuple(int(v) for v in args.size.split("x"))
    game = Game(args.out, size, args.build)
    try:
        if not game.wait(r"GameManager Home", 40):
            fail(game, "the lobby")
        time.sleep(1.5)
        game.shot("01_lobby_banner")
        game.click(PLAY)
        if not game.wait(r"screen InGame", 10):
            fail(game, "the game")
        close_interstitial(game, "02_interstitial_at_start")
        time.sleep(1)
        game.shot("03_in_game_banner")

        if not drop_until_offer(game, "04_fruit_refill_break"):
            fail(game, "the first revive offer")
        game.shot("05_revive_offer")
        game.click(REVIVE)
        watch_rewarded(game, "06_revive_rewarded_countdown")
        game.shot("07_after_revive_play_goes_on")

        if not drop_until_offer(game, None):
            fail(game, "the second revive offer")
        game.click(NO_THANKS)
        if not game.wait(r"screen GameEnd|popup UIPopup_\w*Rank\w* shown", 15):
            fail(game, "the game-end screen")
        # the first game end asks for a rating: declined with its close button
        time.sleep(1.5)
        if game.showing("UIPopup_Review"):
            game.shot("08a_review_prompt")
            game.click(REVIEW_CLOSE)
        time.sleep(3)
        game.shot("08_game_end_mrec")
        game.click(EARNED_X2)
        watch_rewarded(game, "09_double_coins_rewarded")
        time.sleep(1.5)
        game.shot("10_double_coins_paid")

        game.click(HOME)
        close_interstitial(game, "11_interstitial_going_home")
        time.sleep(1.5)
        game.shot("12_lobby_heart_timer")
        game.click(HEART_PLUS)
        if not game.wait(r"popup UIPopup_HeartRefill shown", 5):
            fail(game, "the heart refill popup")
        time.sleep(1)
        game.shot("13_heart_refill")
        game.click(HEART_REFILL)
        watch_rewarded(game, "14_hearts_rewarded")
        game.shot("15_hearts_full")

        game.click(PLAY)
        game.wait(r"screen InGame", 10)
        close_interstitial(game)
        time.sleep(1.5)
        game.click(DROP)
        time.sleep(1.5)
        game.click(ITEM_CHANGE)  # spends the one owned; the picker opens
        if game.wait(r"popup UIPopup_SkillSelectBlock shown", 3):
            time.sleep(0.8)
            game.click((540, 960))
            time.sleep(1.5)
        game.click(ITEM_CHANGE)  # none left: the offer by advert
        time.sleep(1.2)
        game.shot("16_item_offer_by_advert")
        game.click(OFFER_USE)
        watch_rewarded(game, "17_item_rewarded")
        if not game.wait(r"popup UIPopup_SkillSelectBlock shown", 3):
            fail(game, "the picker after the item advert")
        time.sleep(0.8)
        game.shot("18_item_granted_picker")
        print("every advert path played")
    finally:
        game.close()


if __name__ == "__main__":
    main()
