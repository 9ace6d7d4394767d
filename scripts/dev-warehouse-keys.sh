#!/bin/sh
# Makes a development service account for the local warehouse: an RSA key pair, the credentials JSON
# encrypted as the game reads it, and the public key for the local server. Nothing here is fit for a
# shipped build; see README ("Warehouse credentials").
#
#   scripts/dev-warehouse-keys.sh CONFIG_DIR
#
# Writes CONFIG_DIR/warehouse/credentials.enc and CONFIG_DIR/warehouse/service-account.pub.pem and
# prints the account's client_email, which the server's config registers with the public key. The
# file key is VDD_FILE_ENCRYT when set, else the development "FILE_ENCRYT" of
# assets/config/deployment.json. The token URI is VDD_WAREHOUSE_TOKEN_URI when set, else the local
# server's default address.
set -eu

if [ $# -ne 1 ]; then
    echo "usage: $0 CONFIG_DIR" >&2
    exit 2
fi
config_dir=$1
here=$(cd "$(dirname "$0")/.." && pwd)
out="$config_dir/warehouse"
mkdir -p "$out"
chmod 700 "$out"

key=${VDD_FILE_ENCRYT:-$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["FILE_ENCRYT"])' \
    "$here/assets/config/deployment.json")}
if [ "$(printf %s "$key" | wc -c)" -ne 32 ]; then
    echo "$0: FILE_ENCRYT must be 32 bytes" >&2
    exit 1
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
umask 077
openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out "$tmp/key.pem" 2>/dev/null
openssl pkey -in "$tmp/key.pem" -pubout -out "$out/service-account.pub.pem"

key_id=$(openssl rand -hex 20)
email="vexa-dev-$(openssl rand -hex 4)@vexa-dev.iam.gserviceaccount.com"
token_uri=${VDD_WAREHOUSE_TOKEN_URI:-http://127.0.0.1:8650/oauth2/token}
python3 - "$tmp/key.pem" "$key_id" "$email" "$token_uri" > "$tmp/account.json" <<'PY'
import json, sys
key_file, key_id, email, token_uri = sys.argv[1:5]
print(json.dumps({
    "type": "service_account",
    "project_id": "vexa-dev",
    "private_key_id": key_id,
    "private_key": open(key_file).read(),
    "client_email": email,
    "token_uri": token_uri,
}), end="")
PY
key_hex=$(printf %s "$key" | od -An -tx1 | tr -d ' \n')
openssl enc -aes-256-cbc -K "$key_hex" -iv 00000000000000000000000000000000 -base64 -A \
    -in "$tmp/account.json" -out "$out/credentials.enc"
echo "$email"
