"""What the end-to-end checks share: free ports, the game's Base64 fields, form POSTs, and waiting for
a server's /health."""
import base64
import socket
import time
import urllib.error
import urllib.parse
import urllib.request

GAME_KEY = "vexa-dev"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def b64(text):
    return base64.b64encode(text.encode()).decode()


def post(base, path, fields, timeout=5):
    data = urllib.parse.urlencode(fields).encode()
    with urllib.request.urlopen(base + path, data=data, timeout=timeout) as reply:
        return reply.read().decode()


def wait_health(base, proc=None, seconds=10):
    """True once GET /health answers 200; false after `seconds`, or at once when `proc` has exited."""
    deadline = time.time() + seconds
    while time.time() < deadline:
        if proc is not None and proc.poll() is not None:
            return False
        try:
            with urllib.request.urlopen(base + "/health", timeout=1) as r:
                if r.status == 200:
                    return True
        except (urllib.error.URLError, ConnectionError, OSError):
            time.sleep(0.05)
    return False
