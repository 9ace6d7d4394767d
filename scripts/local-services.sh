#!/bin/sh
# Prepares the local game services for this machine and prints the server's config path:
#   scripts/local-services.sh CONFIG_DIR
# On first use it makes the development warehouse account (scripts/dev-warehouse-keys.sh), a random
# token secret, and CONFIG_DIR/services.json: server/config/example.json with that account's public
# key registered. Later runs keep what is there. VDD_WAREHOUSE_TOKEN_URI moves the token endpoint off
# the default address (tests on free ports). The config turns score checks on. Nothing of this is fit
# for a shipped build.
set -eu
if [ $# -ne 1 ]; then
    echo "usage: $0 CONFIG_DIR" >&2
    exit 2
fi
config_dir=$1
here=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$config_dir"
account="$config_dir/warehouse/account-email"
if [ ! -s "$config_dir/warehouse/credentials.enc" ] || [ ! -s "$account" ]; then
    email=$("$here/scripts/dev-warehouse-keys.sh" "$config_dir")
    printf '%s\n' "$email" > "$account"
fi
config="$config_dir/services.json"
if [ ! -s "$config" ] || [ "$here/server/config/example.json" -nt "$config" ]; then
    umask 077
    python3 - "$here/server/config/example.json" "$config" "$(cat "$account")" \
        "$config_dir/warehouse/service-account.pub.pem" <<'PY'
import json, os, secrets, sys
example, target, email, pub = sys.argv[1:5]
config = json.load(open(example))
old = json.load(open(target)) if os.path.exists(target) else {}
warehouse = config.setdefault("warehouse", {})
warehouse["tokenUri"] = os.environ.get("VDD_WAREHOUSE_TOKEN_URI", warehouse.get("tokenUri", ""))
warehouse["serviceAccounts"] = [{"clientEmail": email, "publicKeyFile": pub}]
warehouse["tokenSecret"] = old.get("warehouse", {}).get("tokenSecret") or secrets.token_hex(32)
# Best scores are checked by playing their replays again (./play starts a verifier beside the server);
# a replay may be up to 512 KiB of Base64, so the request body limit makes room for it.
config.setdefault("scoreCheck", {"showPending": True})
limits = config.setdefault("limits", {})
limits["maxBodyBytes"] = max(limits.get("maxBodyBytes", 0), 600000)
tmp = target + ".tmp"
with open(tmp, "w") as f:
    json.dump(config, f, indent=2)
os.replace(tmp, target)
PY
fi
echo "$config"
