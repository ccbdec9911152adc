#!/usr/bin/env python3
"""Local HTTP(S) server for the web-services tests.

Listens on 127.0.0.1 on an ephemeral port, prints "PORT <n>" on its first line, and serves until it is
terminated. Every request it receives is stored byte for byte as request-NNNN.bin in the record folder
before it is answered. It never connects anywhere but 127.0.0.1.
"""
import argparse
import os
import select
import socket
import ssl
import threading
import warnings

# The TLS 1.1 server is the point of its mode.
warnings.filterwarnings("ignore", category=DeprecationWarning)

parser = argparse.ArgumentParser()
parser.add_argument("--mode", default="status",
                    choices=["status", "silent", "plain", "tls11", "redirect", "proxy"])
parser.add_argument("--cert")
parser.add_argument("--key")
parser.add_argument("--status", type=int, default=200)
parser.add_argument("--body", default="")
parser.add_argument("--location", default="")
parser.add_argument("--record", default="")
args = parser.parse_args()

counter_lock = threading.Lock()
counter = [0]


def record(data):
    if not args.record:
        return
    with counter_lock:
        counter[0] += 1
        number = counter[0]
    path = os.path.join(args.record, "request-%04d.bin" % number)
    with open(path + ".part", "wb") as out:
        out.write(data)
    os.rename(path + ".part", path)


def read_request(conn):
    """The head up to the blank line and as many body bytes as Content-Length says."""
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = conn.recv(65536)
        if not chunk:
            return data
        data += chunk
        if not data[:1].isupper():
            # Not HTTP at all (a TLS hello to the plain server): answered as a web server would.
            return data
    head, _, rest = data.partition(b"\r\n\r\n")
    length = 0
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value.strip())
    while len(rest) < length:
        chunk = conn.recv(65536)
        if not chunk:
            break
        rest += chunk
    return head + b"\r\n\r\n" + rest


REASONS = {200: "OK", 302: "Found", 404: "Not Found", 500: "Internal Server Error"}


def answer(conn, status, body=b"", extra=""):
    reason = REASONS.get(status, "Status")
    conn.sendall(("HTTP/1.1 %d %s\r\nContent-Length: %d\r\nConnection: close\r\n%s\r\n"
                  % (status, reason, len(body), extra)).encode() + body)


def relay(a, b):
    sockets = [a, b]
    while True:
        readable, _, _ = select.select(sockets, [], [], 30)
        if not readable:
            return
        for s in readable:
            chunk = s.recv(65536)
            if not chunk:
                return
            (b if s is a else a).sendall(chunk)


def serve_proxy(conn):
    request = read_request(conn)
    record(request)
    line = request.split(b"\r\n", 1)[0].decode("latin-1").split()
    if len(line) < 2 or line[0] != "CONNECT":
        answer(conn, 405)
        return
    host, _, port = line[1].rpartition(":")
    if host not in ("127.0.0.1", "localhost"):
        answer(conn, 403)
        return
    upstream = socket.create_connection(("127.0.0.1", int(port)))
    try:
        conn.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
        relay(conn, upstream)
    finally:
        upstream.close()


def make_context():
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    if args.mode == "tls11":
        # OpenSSL 3 offers TLS 1.1 only at security level 0.
        context.set_ciphers("DEFAULT:@SECLEVEL=0")
        context.minimum_version = ssl.TLSVersion.TLSv1
        context.maximum_version = ssl.TLSVersion.TLSv1_1
    context.load_cert_chain(args.cert, args.key)
    return context


def handle(conn, context):
    try:
        if args.mode == "silent":
            # Accepts and says nothing, until the peer gives up.
            while conn.recv(65536):
                pass
            return
        if args.mode == "proxy":
            serve_proxy(conn)
            return
        if args.mode != "plain":
            conn = context.wrap_socket(conn, server_side=True)
        request = read_request(conn)
        if not request:
            return
        record(request)
        if not request[:1].isupper():
            answer(conn, 400)
        elif args.mode == "redirect":
            answer(conn, 302, b"", "Location: %s\r\n" % args.location)
        else:
            answer(conn, args.status, args.body.encode())
    except (OSError, ssl.SSLError):
        pass
    finally:
        conn.close()


def main():
    context = None if args.mode in ("silent", "plain", "proxy") else make_context()
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(64)
    print("PORT %d" % listener.getsockname()[1], flush=True)
    while True:
        conn, _ = listener.accept()
        conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        threading.Thread(target=handle, args=(conn, context), daemon=True).start()


main()
