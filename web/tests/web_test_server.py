#!/usr/bin/env python3
"""Local HTTP/HTTPS server for the web tests (127.0.0.1 only).

Routes: /sleep/<ms> answers after ms; /hang never answers; /files/<name>
serves a file from --root; any other GET answers "GET <path>", any POST
answers "POST <body>". Every request is appended to --log as one JSON line.
"""
import argparse
import json
import mimetypes
import os
import ssl
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

ARGS = None
LOG_LOCK = threading.Lock()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        pass

    def record(self, body):
        if not ARGS.log:
            return
        entry = {
            "method": self.command,
            "path": self.path,
            "body": body.decode("utf-8", "replace"),
            "headers": {k: v for k, v in self.headers.items()},
        }
        with LOG_LOCK, open(ARGS.log, "a", encoding="utf-8") as f:
            f.write(json.dumps(entry) + "\n")

    def answer(self, code, body, ctype="text/plain; charset=utf-8"):
        self.send_response(code)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def route(self, body):
        self.record(body)
        path = self.path.split("?", 1)[0]
        if path.startswith("/sleep/"):
            time.sleep(int(path[len("/sleep/"):]) / 1000.0)
            return self.answer(200, b"late")
        if path.startswith("/status/"):
            # "/status/503/...": that status, for clients that must not take it as success.
            code = int(path.split("/")[2])
            return self.answer(code, b"refused")
        if path.startswith("/hang"):
            time.sleep(600)
            return None
        if path.startswith("/files/") and ARGS.root:
            name = os.path.basename(path[len("/files/"):])
            full = os.path.join(ARGS.root, name)
            if os.path.isfile(full):
                with open(full, "rb") as f:
                    data = f.read()
                ctype = mimetypes.guess_type(full)[0] or "text/html; charset=utf-8"
                return self.answer(200, data, ctype)
            return self.answer(404, b"missing")
        if self.command == "POST":
            return self.answer(200, b"POST " + body)
        return self.answer(200, ("GET " + self.path).encode("utf-8"))

    def do_GET(self):
        self.route(b"")

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        self.route(self.rfile.read(length))


def main():
    global ARGS
    p = argparse.ArgumentParser()
    p.add_argument("--port-file", required=True)
    p.add_argument("--log")
    p.add_argument("--root")
    p.add_argument("--cert")
    p.add_argument("--key")
    ARGS = p.parse_args()
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if ARGS.cert:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(ARGS.cert, ARGS.key)
        server.socket = ctx.wrap_socket(server.socket, server_side=True)
    tmp = ARGS.port_file + ".tmp"
    with open(tmp, "w") as f:
        f.write(str(server.server_address[1]))
    os.rename(tmp, ARGS.port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()
