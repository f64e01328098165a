#!/usr/bin/env bash
# Makes the Windows tests' certificates in <folder>: a test CA (ca.crt, and
# ca.der for the wine prefix's trusted roots) and, for test_server.mjs, keys
# and certificates for localhost and for another host name from that CA, and a
# self-signed one for localhost that nothing trusts.
#   tests/windows/support/make_certificates.sh <folder>
set -euo pipefail
folder="$1"
mkdir -p "$folder"
cd "$folder"

new_key() { openssl genrsa -out "$1.key" 2048 2>/dev/null; }
server_extensions() {
  printf 'basicConstraints=critical,CA:FALSE\nkeyUsage=critical,digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\nsubjectAltName=DNS:%s\n' "$1"
}

new_key ca
openssl req -x509 -new -key ca.key -sha256 -days 2 -subj "/CN=Velmo Quillanthorpe test CA" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
  -out ca.crt
openssl x509 -in ca.crt -outform DER -out ca.der

# A certificate for host $2 in $1.crt, signed by the test CA.
issue() {
  new_key "$1"
  openssl req -new -key "$1.key" -subj "/CN=$2" -out "$1.csr"
  openssl x509 -req -in "$1.csr" -CA ca.crt -CAkey ca.key -CAcreateserial -sha256 -days 2 \
    -extfile <(server_extensions "$2") -out "$1.crt" 2>/dev/null
}
issue localhost localhost
issue wrong-host wrong.example

new_key untrusted
openssl req -x509 -new -key untrusted.key -sha256 -days 2 -subj "/CN=localhost" \
  -addext "subjectAltName=DNS:localhost" -addext "extendedKeyUsage=serverAuth" -out untrusted.crt
