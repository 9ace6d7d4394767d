#!/usr/bin/env python3
"""Proven scores through real processes: the bot's recorded games and forged ones are submitted to a
real vexa-services, real vexa-verifier processes replay them, and the boards are read back over the wire.

- Honest games (the bot's, with their replays) end up on the top list marked "verified"; while no
  verifier runs they are listed "pending" (or, with --hide-pending, not at all).
- Forgeries stay out of the top list, each with its reason in a log: a higher score than the replay's,
  another player's replay, a replay with one touch moved, a replay naming a build nobody plays, a
  replay that never ends, no replay at all, and a replay field over the size limit. A player's rejected
  higher score leaves the earlier verified one in place.
- The first verifier is killed (SIGKILL) while it replays; three more then share the queue, each
  decides some checks, and every check is decided: the killed one's job was not lost.

Usage: score_check_e2e.py --server BIN --verifier BIN --game BIN --forge BIN --assets DIR --config FILE
       [--redis-server BIN] [--hide-pending] [--cpu-seconds S]
Exit 0 on success, 1 on a failed check (with the reason), 77 when something it needs is missing.
"""
import argparse
import base64
import glob
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wire import GAME_KEY, b64, free_port, post, wait_health  # noqa: E402

GAMES = 9  # honest games: enough work for three verifiers to share


def fail(why):
    print("FAIL:", why)
    sys.exit(1)


def submit(base, user, score, replay=None):
    fields = {"gameCode": b64(GAME_KEY), "countryCode": "KR", "userID": b64(user), "score": b64(str(score)),
              "updateType": "2", "type": "0", "encoding": "0"}
    if replay is not None:
        fields["replay"] = replay
    reply = post(base, "/sendscore_v3", fields)
    if not reply.startswith("1&"):
        fail(f"{user}: /sendscore_v3 answered {reply!r}")


def top_list(base):
    fields = {"gameCode": b64(GAME_KEY), "userID": b64("reader"), "amount": b64("50"), "countryCode": "All",
              "periodType": "Weekly", "encoding": "0"}
    parts = post(base, "/getranklisttop_v2", fields).split("&")
    fields = base64.b64decode(parts[4]).decode().split("&")
    rows = {}
    for i in range(int(fields[0])):
        user, rank, score, profile = fields[1 + 4 * i:5 + 4 * i]
        rows[user] = (int(score), json.loads(profile))
    return rows


def file_b64(path):
    with open(path, "rb") as f:
        return base64.b64encode(f.read()).decode()


def read(path):
    with open(path, errors="replace") as f:
        return f.read()


def main():
    ap = argparse.ArgumentParser()
    for name in ("server", "verifier", "game", "forge", "assets", "config"):
        ap.add_argument("--" + name, required=True)
    ap.add_argument("--redis-server")
    ap.add_argument("--hide-pending", action="store_true")
    ap.add_argument("--cpu-seconds", type=float, default=4,
                    help="each replay's CPU limit: enough for the bot's games in this build, no more")
    args = ap.parse_args()
    if args.redis_server and shutil.which(args.redis_server) is None:
        print("redis-server is missing")
        return 77

    tmp = tempfile.mkdtemp(prefix="vx-check-")
    procs = []
    try:
        # The bot's games, recorded; pointed at a port nobody serves, so they reach no board themselves.
        nowhere = f"http://127.0.0.1:{free_port()}"
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy",
                   VDD_GAMESERVICEADDRESS=nowhere + "/", VDD_LEADERBOARDADDRESS=nowhere,
                   VDD_WAREHOUSEADDRESS=nowhere)
        rec = os.path.join(tmp, "rec")
        out = subprocess.run([args.game, "--headless", "--autoplay", "--seed", "11", "--games", str(GAMES),
                              "--record", rec, "--asset-dir", args.assets, "--log-level", "error"], env=env, capture_output=True, text=True, timeout=300)
        scores = [int(s) for s in re.findall(r"^game \d+: score (\d+)", out.stdout, re.M)]
        replays = sorted(glob.glob(os.path.join(rec, "game-*.vddr")))
        if len(scores) != GAMES or len(replays) != GAMES:
            fail(f"the bot recorded {len(replays)} games with {len(scores)} scores: {out.stdout[-500:]}")
        longest = max(range(GAMES), key=lambda i: os.path.getsize(replays[i]))
        forged = {}
        for kind in ("touch", "build", "endless"):
            forged[kind] = os.path.join(tmp, kind + ".vddr")
            subprocess.run([args.forge, kind, replays[longest], forged[kind]], check=True)

        with open(args.config) as f:
            config = json.load(f)
        config["limits"]["maxBodyBytes"] = 800000
        config["scoreCheck"] = {"topRows": 50, "showPending": not args.hide_pending, "maxPendingSeconds": 600,
                                "cpuSeconds": args.cpu_seconds, "cpuSecondsPer100s": 0, "memoryMegabytes": 1024,
                                "wallSeconds": 2, "claimIdleSeconds": 6}
        config_path = os.path.join(tmp, "services.json")
        with open(config_path, "w") as f:
            json.dump(config, f)

        store = ["--db", os.path.join(tmp, "services.db")]
        if args.redis_server:
            rport = free_port()
            procs.append(subprocess.Popen([args.redis_server, "--port", str(rport), "--bind", "127.0.0.1",
                                           "--save", "", "--appendonly", "no"], stdout=subprocess.DEVNULL))
            time.sleep(0.3)
            store = ["--redis", f"127.0.0.1:{rport}"]
        port = free_port()
        base = f"http://127.0.0.1:{port}"
        server_log = os.path.join(tmp, "server.log")
        server = subprocess.Popen([args.server, "--listen", f"127.0.0.1:{port}", "--config", config_path] + store,
                                  stdout=open(server_log, "w"), stderr=subprocess.STDOUT)
        procs.append(server)
        if not wait_health(base, server):
            fail("the server did not start: " + read(server_log))

        honest = {f"player{i}": (scores[i], file_b64(replays[i])) for i in range(GAMES)}
        for user, (score, replay) in honest.items():
            submit(base, user, score, replay)
        liar = "player0"  # also tries a higher score than its replay's
        submit(base, liar, honest[liar][0] + 5000, honest[liar][1])
        submit(base, "thief", honest["player1"][0], honest["player1"][1])
        submit(base, "toucher", scores[longest], file_b64(forged["touch"]))
        submit(base, "builder", scores[longest], file_b64(forged["build"]))
        submit(base, "looper", scores[longest], file_b64(forged["endless"]))
        submit(base, "bare", 99999)
        submit(base, "bulky", 99998, base64.b64encode(os.urandom(400 * 1024)).decode())
        checks = GAMES + 5

        # No verifier yet: the honest games wait, marked or hidden.
        rows = top_list(base)
        for user, (score, _) in honest.items():
            if args.hide_pending and user in rows and user != liar:
                fail(f"{user} is listed before it was verified: {rows[user]}")
            if not args.hide_pending and rows.get(user, (0, {}))[1].get("ScoreCheck") != "pending":
                fail(f"{user} is not listed as pending: {rows.get(user)}")
        for user in ("bare", "bulky"):
            if user in rows:
                fail(f"{user} entered the top list without a replay")

        def verifier(name):
            log = os.path.join(tmp, name + ".log")
            p = subprocess.Popen([args.verifier, "--config", config_path, "--assets", args.assets, "--name", name]
                                 + store, stdout=open(log, "w"), stderr=subprocess.STDOUT)
            procs.append(p)
            return p, log

        # The first verifier dies in the middle of a replay.
        first, first_log = verifier("v0")
        deadline = time.time() + 60
        while "replaying" not in read(first_log):
            if time.time() > deadline or first.poll() is not None:
                fail("the first verifier never started a replay: " + read(first_log))
            time.sleep(0.02)
        os.kill(first.pid, signal.SIGKILL)
        first.wait()
        killed_job = re.search(r"check (\w+): replaying", read(first_log)).group(1)

        logs = [verifier(f"v{i}")[1] for i in (1, 2, 3)]
        decided = re.compile(r"score check (\w+): .*(verified|rejected|unverified)")
        deadline = time.time() + 240
        while True:
            done = {m.group(1) for log in logs + [first_log] for m in decided.finditer(read(log))}
            if len(done) >= checks:
                break
            if time.time() > deadline:
                fail(f"{len(done)} of {checks} checks decided: " + "".join(read(log) for log in logs))
            time.sleep(0.2)
        if killed_job not in done:
            fail(f"the job the killed verifier held ({killed_job}) was never decided")
        for log in logs:
            if not decided.search(read(log)):
                fail(f"{os.path.basename(log)} decided no check: the verifiers do not share the queue")

        rows = top_list(base)
        for user, (score, _) in honest.items():
            got = rows.get(user)
            if not got or got[0] != score or got[1].get("ScoreCheck") != "verified":
                fail(f"{user} should stand verified at {score}: {got}")
        for user in ("thief", "toucher", "builder", "looper", "bare", "bulky"):
            if user in rows:
                fail(f"{user} is on the top list: {rows[user]}")

        # A profile's own "ScoreCheck" is not the player's to set.
        key = config["games"][GAME_KEY]["aesKey"]
        info = subprocess.run(["openssl", "enc", "-aes-256-cbc", "-base64", "-A", "-K", key.encode().hex(),
                               "-iv", "00" * 16],
                              input=b'{"UserName":"Tess","CountryCode":"KR","ScoreCheck":"verified"}',
                              capture_output=True, check=True).stdout.decode()
        post(base, "/updateuserinfo_v2", {"gameCode": b64(GAME_KEY), "userID": b64("player3"), "userInfo": info})
        rows = top_list(base)
        if rows["player3"][1] != {"UserName": "Tess", "CountryCode": "KR", "ScoreCheck": "verified"}:
            fail(f"player3's profile: {rows['player3'][1]}")

        everything = read(server_log) + "".join(read(log) for log in logs + [first_log])
        reasons = {
            liar: "the replay is of another game",
            "thief": "already used for another player",
            "toucher": "does not reproduce the game",
            "builder": "kept out of the top",
            "looper": "limit",
            "bare": "no replay for a score in the top",
            "bulky": "no replay for a score in the top",
        }
        for user, reason in reasons.items():
            if not re.search(rf"{user} score \d+ .*{reason}", everything):
                fail(f"no logged reason '{reason}' for {user}:\n{everything}")
        print(f"ok: {GAMES} games verified, 7 forgeries kept out, a killed verifier's job decided")
        return 0
    finally:
        for p in reversed(procs):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
