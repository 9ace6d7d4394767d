#!/usr/bin/env python3
"""SIGKILL the game-services server under load and check that no acknowledged score is lost.

Several client threads submit scores and totals for their own players as fast as the server answers.
Every submission the server acknowledged (status 1) is remembered. At a random moment the server is
killed with SIGKILL, started again on the same store, and every acknowledged best score and total
must be on the boards. Runs against SQLite, or Redis with its append-only file when --redis-server
is given.

Usage: server_kill.py --server BIN --config FILE [--redis-server BIN] [--rounds N]
Exit 0 on success, 1 on a lost score, 77 when something it needs is missing.
"""
import argparse
import base64
import http.client
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import urllib.error

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wire import GAME_KEY, b64, free_port, post, wait_health  # noqa: E402


def standing(base, user, region, period):
    body = post(base, "/getmyrank_v2", {"gameCode": b64(GAME_KEY), "userID": b64(user),
                                        "countryCode": region, "periodType": period, "encoding": "0"})
    parts = body.split("&")
    if parts[0] != "1":
        return 0
    payload = base64.b64decode(parts[4]).decode().split("&") if parts[3] == "0" else parts[4].split("&")
    return int(payload[1])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--server", required=True)
    ap.add_argument("--config", required=True)
    ap.add_argument("--redis-server")
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--threads", type=int, default=8)
    args = ap.parse_args()
    tmp = tempfile.mkdtemp(prefix="vdd-kill-")
    redis = None
    try:
        # The load comes from one address and a few players: lift the rate limits for this run.
        with open(args.config) as f:
            config = json.load(f)
        limits = config.setdefault("limits", {})
        limits["perAddress"] = {"perSecond": 1000000, "burst": 1000000}
        limits["perUser"] = {"perSecond": 1000000, "burst": 1000000}
        config_path = os.path.join(tmp, "config.json")
        with open(config_path, "w") as f:
            json.dump(config, f)
        port = free_port()
        base = f"http://127.0.0.1:{port}"
        cmd = [args.server, "--listen", f"127.0.0.1:{port}", "--config", config_path, "--log-level", "warn"]
        if args.redis_server:
            if shutil.which(args.redis_server) is None and not os.path.exists(args.redis_server):
                print("redis-server is missing")
                return 77
            rport = free_port()
            redis = subprocess.Popen([args.redis_server, "--port", str(rport), "--bind", "127.0.0.1",
                                      "--save", "", "--appendonly", "yes", "--appendfsync", "always",
                                      "--dir", tmp], stdout=subprocess.DEVNULL)
            time.sleep(0.3)
            cmd += ["--redis", f"127.0.0.1:{rport}"]
        else:
            cmd += ["--db", os.path.join(tmp, "services.db")]

        best = {}    # user -> best acknowledged score
        totals = {}  # user -> sum of acknowledged totals
        lock = threading.Lock()
        for rnd in range(args.rounds):
            server = subprocess.Popen(cmd)
            if not wait_health(base):
                print("server did not start")
                return 1
            stop = threading.Event()

            def worker(tid):
                rng = random.Random(rnd * 100 + tid)
                while not stop.is_set():
                    user = f"KILLT_AAAAAAAABB_{tid:02d}{rng.randrange(20):03d}"
                    score = rng.randrange(1, 100000)
                    try:
                        if rng.random() < 0.5:
                            body = post(base, "/sendscore_v3", {
                                "gameCode": b64(GAME_KEY), "countryCode": "KR", "userID": b64(user),
                                "score": b64(str(score)), "type": "0", "updateType": "2"})
                            if body.startswith("1&"):
                                with lock:
                                    best[user] = max(best.get(user, 0), score)
                        else:
                            amount = rng.randrange(1, 500)
                            rid = f"{tid}-{rnd}-{rng.getrandbits(48):x}"
                            body = post(base, "/sendTotalScore", {
                                "gameCode": b64(GAME_KEY), "userID": b64(user), "scoreType": "0",
                                "score": b64(str(amount)), "requestID": rid})
                            if body.startswith("1&"):
                                with lock:
                                    totals[user] = totals.get(user, 0) + amount
                    except (urllib.error.URLError, http.client.HTTPException, OSError):
                        pass  # not acknowledged: may or may not have been stored

            threads = [threading.Thread(target=worker, args=(t,)) for t in range(args.threads)]
            for t in threads:
                t.start()
            time.sleep(random.uniform(1.0, 3.0))
            server.send_signal(signal.SIGKILL)
            server.wait()
            stop.set()
            for t in threads:
                t.join()

        server = subprocess.Popen(cmd)
        if not wait_health(base):
            print("server did not start after the last kill")
            return 1
        try:
            lost = []
            for user, score in best.items():
                got = standing(base, user, "All", "Weekly")
                if got < score:
                    lost.append(f"{user}: best {score} acknowledged, board has {got}")
            for user, amount in totals.items():
                got = standing(base, user, "0", "Total")
                if got < amount:
                    lost.append(f"{user}: total {amount} acknowledged, board has {got}")
            print(f"kill: {args.rounds} SIGKILLs, {len(best)} best scores and {len(totals)} totals "
                  f"acknowledged, {len(lost)} lost")
            for line in lost[:20]:
                print("  " + line)
            return 1 if lost else 0
        finally:
            server.terminate()
            server.wait(5)
    finally:
        if redis:
            redis.terminate()
            redis.wait(5)
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
