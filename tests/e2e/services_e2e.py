#!/usr/bin/env python3
"""A real game against a real game-services server, through real processes.

Starts vexa-services on a free loopback port (SQLite in a temporary folder, or Redis when --redis is
given), lets the headless bot play games on a data folder of its own with the game pointed at that
server, then reads the boards back over the wire the way any client would and checks that the bot's
player stands on them: right rank, score, name and country, in both payload encodings. The game's
event file holds each game's design events in order, and (on SQLite) the server holds the same events.

The game's warehouse heartbeat goes through the real service-account flow too: the run makes a
development account (scripts/local-services.sh), the game signs in with it and its rows must reach
the server's heartbeat table (checked on the SQLite store).

Usage: services_e2e.py --server BIN --game BIN --assets DIR --repo DIR [--redis-server BIN]
Exit 0 on success, 1 on a failed check (with the reason), 77 when something it needs is missing.
"""
import argparse
import base64
import json
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wire import GAME_KEY, b64, free_port, post, wait_health  # noqa: E402

CIPHER_KEY = "devLeaderboardKey0123456789abcde"


def aes_decrypt(text):
    """The payload cipher: AES-256-CBC, PKCS7, zero IV, Base64; through the openssl tool."""
    out = subprocess.run(
        ["openssl", "enc", "-d", "-aes-256-cbc", "-base64", "-A", "-K",
         CIPHER_KEY.encode().hex(), "-iv", "00" * 16],
        input=text.encode(), capture_output=True, check=True)
    return out.stdout.decode()


def decode_payload(flag, payload):
    if flag == "0":
        return base64.b64decode(payload).decode()
    if flag == "1":
        return aes_decrypt(payload)
    return payload


def read_list(base, user_key, region, period, encoding):
    fields = {"gameCode": b64(GAME_KEY), "userID": b64(user_key), "amount": b64("10"),
              "countryCode": region, "periodType": period}
    if encoding is not None:
        fields["encoding"] = encoding
    body = post(base, "/getranklisttop_v2", fields)
    parts = body.split("&")
    if parts[0] != "1":
        raise AssertionError(f"list {region}/{period} answered {body!r}")
    payload = decode_payload(parts[3], parts[4]).split("&")
    n = int(payload[0])
    rows = []
    for i in range(n):
        key, rank, score, meta = payload[4 * i + 1:4 * i + 5]
        rows.append({"key": key, "rank": int(rank), "score": int(score),
                     "meta": json.loads(meta) if meta else {}})
    return rows


def player_facts(data_dir):
    db = sqlite3.connect(os.path.join(data_dir, "prefs.sqlite3"))
    try:
        rows = dict(db.execute("SELECT key, COALESCE(text, num) FROM preferences"))
    finally:
        db.close()
    profile = json.loads(rows.get("QuillonLBUserInfo", "{}"))
    return rows.get("QuillonUserKey"), profile


def check_events(state_dir, db_path, user_key, scores):
    """The event file holds each game's design events in order; the server holds the same events."""
    with open(os.path.join(state_dir, "analytics", "events.jsonl")) as f:
        local = [json.loads(line) for line in f]
    names = [e["name"] for e in local if e.get("kind") == "design"]
    want = []
    for score in scores:
        want += ["StageProgress:Start", "StartSetting:Skin:", "StartSetting:BG:", f"Score:{score // 50}",
                 "StageProgress:End"]
    got = [n for n in names if n.startswith(("StageProgress:", "StartSetting:", "Score:"))]
    if len(got) != len(want) or any(not g.startswith(w) for g, w in zip(got, want)):
        raise AssertionError(f"the event file's design events {got} are not {want}")
    if "StartSetting:Skin:Fruit" not in got:
        raise AssertionError(f"no fruit skin event in {got}")
    if db_path:
        db = sqlite3.connect(db_path)
        try:
            remote = [json.loads(row[0]) for row in db.execute(
                "SELECT event FROM events WHERE game = ? AND user = ? ORDER BY id", (GAME_KEY, user_key))]
        finally:
            db.close()
        if remote != local:
            raise AssertionError(f"the server holds {len(remote)} events, the file {len(local)}; "
                                 f"first difference at {next((i for i, (a, b) in enumerate(zip(remote, local)) if a != b), min(len(remote), len(local)))}")
    return len(local)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--server", required=True)
    ap.add_argument("--game", required=True)
    ap.add_argument("--assets", required=True)
    ap.add_argument("--repo", required=True)
    ap.add_argument("--redis-server")
    ap.add_argument("--games", type=int, default=2)
    args = ap.parse_args()
    if shutil.which("openssl") is None:
        print("openssl is missing")
        return 77

    tmp = tempfile.mkdtemp(prefix="vdd-e2e-")
    procs = []
    try:
        port = free_port()
        base = f"http://127.0.0.1:{port}"
        config_dir = os.path.join(tmp, "config")
        setup_env = dict(os.environ, VDD_WAREHOUSE_TOKEN_URI=base + "/oauth2/token")
        config = subprocess.run([os.path.join(args.repo, "scripts", "local-services.sh"), config_dir],
                                env=setup_env, capture_output=True, text=True, check=True).stdout.strip()
        cmd = [args.server, "--listen", f"127.0.0.1:{port}", "--config", config,
               "--log-level", "warn"]
        if args.redis_server:
            if shutil.which(args.redis_server) is None and not os.path.exists(args.redis_server):
                print("redis-server is missing")
                return 77
            rport = free_port()
            procs.append(subprocess.Popen(
                [args.redis_server, "--port", str(rport), "--bind", "127.0.0.1", "--save", "",
                 "--appendonly", "yes", "--dir", tmp], stdout=subprocess.DEVNULL))
            time.sleep(0.3)
            cmd += ["--redis", f"127.0.0.1:{rport}"]
        else:
            cmd += ["--db", os.path.join(tmp, "services.db")]
        server = subprocess.Popen(cmd)
        procs.append(server)
        if not wait_health(base, server):
            raise SystemExit("the server did not answer /health in time")

        data = os.path.join(tmp, "data")
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy",
                   VDD_GAMESERVICEADDRESS=base + "/", VDD_LEADERBOARDADDRESS=base,
                   VDD_WAREHOUSEADDRESS=base)
        game = subprocess.run(
            [args.game, "--headless", "--autoplay", "--games", str(args.games), "--seed", "7",
             "--data-dir", data, "--state-dir", os.path.join(tmp, "state"),
             "--cache-dir", os.path.join(tmp, "cache"), "--config-dir", config_dir,
             "--asset-dir", args.assets, "--log-level", "warn"],
            env=env, capture_output=True, text=True, timeout=900)
        sys.stdout.write(game.stdout[-2000:])
        if game.returncode != 0:
            sys.stderr.write(game.stderr[-4000:])
            raise AssertionError(f"the game exited with {game.returncode}")
        scores = [int(line.split("score ")[1].split()[0].rstrip(","))
                  for line in game.stdout.splitlines() if line.startswith("game ") and "score " in line]

        user_key, profile = player_facts(data)
        if not user_key or not profile.get("UserName"):
            raise AssertionError(f"the game stored no user key or profile: {user_key!r} {profile!r}")

        for encoding in ("0", "1", None):
            rows = read_list(base, user_key, "All", "Weekly", encoding)
            mine = [r for r in rows if r["key"] == user_key]
            if not mine:
                raise AssertionError(f"the player is not on the daily world board: {rows}")
            row = mine[0]
            if row["rank"] != 1:
                raise AssertionError(f"the only player ranks {row['rank']}, not 1")
            if scores and row["score"] != max(scores):
                raise AssertionError(f"board score {row['score']}, best game {max(scores)}")
            if row["meta"].get("UserName") != profile["UserName"]:
                raise AssertionError(f"board name {row['meta']} differs from {profile}")
            if row["meta"].get("CountryCode", "") != profile.get("CountryCode", ""):
                raise AssertionError(f"board country {row['meta']} differs from {profile}")
        total = read_list(base, user_key, "0", "Total", "0")
        if scores and (not total or total[0]["score"] != sum(scores)):
            raise AssertionError(f"total points board {total} is not the sum of {scores}")
        rows = 0
        events = check_events(os.path.join(tmp, "state"), None if args.redis_server else
                              os.path.join(tmp, "services.db"), user_key, scores)
        if not args.redis_server:
            # The heartbeat: a lobby left open for a few seconds of game time sends its first row.
            subprocess.run(
                [args.game, "--headless", "--frames", "600", "--data-dir", data,
                 "--state-dir", os.path.join(tmp, "state"), "--cache-dir", os.path.join(tmp, "cache"),
                 "--config-dir", config_dir, "--asset-dir", args.assets, "--log-level", "warn"],
                env=env, capture_output=True, text=True, timeout=300, check=True)
            db = sqlite3.connect(os.path.join(tmp, "services.db"))
            try:
                heartbeat = db.execute("SELECT UserKey, Platform, Playday FROM warehouse_heartbeat").fetchall()
            finally:
                db.close()
            rows = len(heartbeat)
            if not heartbeat or heartbeat[0][0] != user_key or heartbeat[0][2] != "000":
                raise AssertionError(f"no heartbeat row of this player reached the warehouse: {heartbeat}")
        print(f"e2e: {events} events, {rows} heartbeat rows, {len(scores)} games, best {max(scores) if scores else 0}, "
              f"on the boards as {profile['UserName']} ({profile.get('CountryCode', '')})")
        return 0
    except AssertionError as e:
        print(f"e2e FAILED: {e}")
        return 1
    finally:
        for p in reversed(procs):
            p.terminate()
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
