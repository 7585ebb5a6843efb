#!/usr/bin/env python3
"""A Keyloft Cloud server for tests, answering as docs/cloud-api.md says.

Listens on 127.0.0.1 (plain http, as the client's HTTPS override reaches it; with
"--tls CERT KEY" over TLS) on a free port and prints "PORT <n>" on its first line. Everything
lives in memory.

Test switches, through POST /_control with a JSON object (never affected by the switches):
  {"mode": "normal" | "unauthorized" | "error500" | "slow" | "oversized" | "malformed" | "redirect",
   "after": n,            # the mode starts after n more API requests (default 0)
   "slow_seconds": s,     # how long "slow" waits before answering (default 5)
   "redirect_to": url}    # where "redirect" sends every API request
  {"expire_tokens": true} # every access token issued so far stops working (refresh still works)
  {"magic_token": t, "email": e}  # a sign-in link token for an account
GET /_control answers {"requests": [[method, path, had_auth], ...]} and the state of the lock.
"""

import json
import secrets
import sys
import threading
import time
import uuid
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

LOCK_STALE_SECONDS = 120
MAX_FILE_BYTES = 64 * 1024 * 1024
FILE_NAMES = ("keyloft-metadata.db",)


def valid_file_name(name):
    if name in FILE_NAMES:
        return True
    prefix, suffix = "keyloft-changesets-", ".db"
    if not (name.startswith(prefix) and name.endswith(suffix)):
        return False
    number = name[len(prefix):-len(suffix)]
    return number.isdigit() and number[0] != "0"


class State:
    def __init__(self):
        self.mutex = threading.Lock()
        self.accounts = {}   # email -> {"password", "first_name", "last_name", "user_id"}
        self.access = {}     # token -> email
        self.refresh = {}    # token -> email
        self.magic = {}      # token -> email
        self.files = {}      # email -> {name: bytes}
        self.locks = {}      # email -> (lock id, time, device)
        self.mode = "normal"
        self.mode_after = 0
        self.slow_seconds = 5.0
        self.redirect_to = ""
        self.log = []

    def issue(self, email):
        access, refresh = secrets.token_urlsafe(24), secrets.token_urlsafe(24)
        self.access[access] = email
        self.refresh[refresh] = email
        account = self.accounts[email]
        return {"access_token": access, "refresh_token": refresh, "expires_in": 3600,
                "user_id": account["user_id"], "name": email}

    def current_mode(self):
        if self.mode_after > 0:
            self.mode_after -= 1
            return "normal"
        return self.mode


STATE = State()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):  # quiet
        pass

    # --- answers -------------------------------------------------------------------------
    def answer(self, status, body=b"", content_type="application/json", headers=()):
        if isinstance(body, (dict, list)):
            body = json.dumps(body).encode()
        self.send_response(status)
        if body or status not in (204, 304):
            self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        if body:
            self.wfile.write(body)

    def error(self, status, message):
        self.answer(status, {"error": status, "message": message})

    def body(self):
        length = int(self.headers.get("Content-Length") or 0)
        if length > MAX_FILE_BYTES:
            return None
        return self.rfile.read(length) if length else b""

    def json_body(self):
        raw = self.body()
        try:
            value = json.loads(raw or b"{}")
        except ValueError:
            return None
        return value if isinstance(value, dict) else None

    def bearer_email(self):
        header = self.headers.get("Authorization") or ""
        if not header.startswith("Bearer "):
            return None
        return STATE.access.get(header[len("Bearer "):])

    # --- dispatch ------------------------------------------------------------------------
    def do_GET(self):
        self.dispatch("GET")

    def do_POST(self):
        self.dispatch("POST")

    def do_PUT(self):
        self.dispatch("PUT")

    def do_DELETE(self):
        self.dispatch("DELETE")

    def dispatch(self, method):
        path = self.path.split("?", 1)[0]
        if path == "/_control":
            return self.control(method)
        with STATE.mutex:
            STATE.log.append([method, path, bool(self.headers.get("Authorization"))])
            mode = STATE.current_mode()
            slow, redirect_to = STATE.slow_seconds, STATE.redirect_to
        if mode == "slow":
            time.sleep(slow)
        elif mode == "error500":
            self.body()
            return self.error(503, "The service is down for maintenance")
        elif mode == "malformed":
            self.body()
            return self.answer(200, b"{\"access_token\": [unterminated")
        elif mode == "oversized":
            self.body()
            return self.answer(200, b"{\"pad\": \"" + b"x" * (4 * 1024 * 1024) + b"\"}")
        elif mode == "redirect":
            self.body()
            return self.answer(307, b"", headers=[("Location", redirect_to + self.path)])
        with STATE.mutex:
            self.api(method, path, mode)

    def control(self, method):
        if method == "GET":
            with STATE.mutex:
                locks = {email: lock[0] for email, lock in STATE.locks.items()}
                return self.answer(200, {"requests": STATE.log, "locks": locks})
        request = self.json_body() or {}
        with STATE.mutex:
            if "mode" in request:
                STATE.mode = request["mode"]
                STATE.mode_after = int(request.get("after", 0))
                STATE.slow_seconds = float(request.get("slow_seconds", 5))
                STATE.redirect_to = request.get("redirect_to", "")
            if request.get("expire_tokens"):
                STATE.access.clear()
            if "magic_token" in request:
                STATE.magic[request["magic_token"]] = request["email"]
        self.answer(204)

    def api(self, method, path, mode):
        unauthorized = mode == "unauthorized"
        if method == "POST" and path == "/v1/auth/token":
            return self.token(self.json_body(), unauthorized)
        if method == "POST" and path == "/v1/auth/magic-link":
            request = self.json_body()
            if request is None or not isinstance(request.get("email"), str):
                return self.error(400, "An e-mail address is needed")
            if request["email"] in STATE.accounts:
                STATE.magic[secrets.token_urlsafe(16)] = request["email"]
            return self.answer(202, {})
        if method == "POST" and path == "/v1/accounts":
            return self.create(self.json_body())
        if method == "POST" and path == "/v1/accounts/lookup":
            request = self.json_body()
            if request is None or not isinstance(request.get("email"), str):
                return self.error(400, "An e-mail address is needed")
            return self.answer(200, {"exists": request["email"] in STATE.accounts})

        email = None if unauthorized else self.bearer_email()
        if email is None:
            self.body()
            return self.error(401, "token_expired")
        if method == "GET" and path == "/v1/auth/check":
            return self.answer(204)
        if method == "POST" and path == "/v1/auth/revoke":
            header = self.headers.get("Authorization")[len("Bearer "):]
            STATE.access.pop(header, None)
            for token in [t for t, e in STATE.refresh.items() if e == email]:
                del STATE.refresh[token]
            return self.answer(204)
        if method == "GET" and path == "/v1/profile":
            account = STATE.accounts[email]
            name = (account["first_name"] + " " + account["last_name"]).strip() or email
            return self.answer(200, {"name": email, "user_id": account["user_id"], "display_name": name})
        if method == "GET" and path == "/v1/sync/hwm":
            files = STATE.files.get(email, {})
            numbers = [int(n[len("keyloft-changesets-"):-3]) for n in files if n != "keyloft-metadata.db"]
            return self.answer(200, {"hwm": max(numbers, default=0)})
        if path == "/v1/sync/lock":
            return self.lock(method, email)
        if path == "/v1/sync/files" and method == "DELETE":
            if not self.holds_lock(email):
                return self.error(409, "The sync lock is not held")
            STATE.files[email] = {}
            return self.answer(204)
        if path == "/v1/sync/data" and method == "DELETE":
            STATE.files[email] = {}
            STATE.locks.pop(email, None)
            return self.answer(204)
        if path.startswith("/v1/sync/files/"):
            return self.file(method, email, path[len("/v1/sync/files/"):])
        self.body()
        return self.error(404, "No such resource")

    def token(self, request, unauthorized):
        if request is None:
            return self.error(400, "The request is not a JSON object")
        grant = request.get("grant")
        if grant == "password":
            account = STATE.accounts.get(request.get("email"))
            if account is None or account["password"] != request.get("password"):
                return self.error(401, "invalid_credentials")
            return self.answer(200, STATE.issue(request["email"]))
        if grant == "magic_link":
            email = STATE.magic.pop(request.get("token"), None)
            if email is None:
                return self.error(401, "invalid_token")
            return self.answer(200, STATE.issue(email))
        if grant == "refresh":
            email = None if unauthorized else STATE.refresh.pop(request.get("refresh_token"), None)
            if email is None:
                return self.error(401, "invalid_refresh_token")
            return self.answer(200, STATE.issue(email))
        return self.error(400, "Unknown grant")

    def create(self, request):
        if request is None:
            return self.error(400, "The request is not a JSON object")
        email, password = request.get("email"), request.get("password")
        if not isinstance(email, str) or "@" not in email or not isinstance(password, str) or len(password) < 8:
            return self.error(400, "An e-mail address and a password of at least 8 characters are needed")
        if email in STATE.accounts:
            return self.error(409, "An account already exists for this e-mail address")
        STATE.accounts[email] = {"password": password, "first_name": str(request.get("first_name", "")),
                                 "last_name": str(request.get("last_name", "")), "user_id": uuid.uuid4().hex}
        STATE.files[email] = {}
        return self.answer(201, STATE.issue(email))

    def holds_lock(self, email):
        lock = STATE.locks.get(email)
        return lock is not None and lock[0] == self.headers.get("X-Keyloft-Lock")

    def lock(self, method, email):
        now = time.time()
        if method == "POST":
            request = self.json_body() or {}
            device = request.get("device")
            if not isinstance(device, str) or not device:
                return self.error(400, "A device identifier is needed")
            held = STATE.locks.get(email)
            if held is not None and held[2] != device and now - held[1] <= LOCK_STALE_SECONDS:
                return self.answer(423, {"error": 423, "message": "The sync lock is held",
                                         "age": int(now - held[1])})
            lock_id = uuid.uuid4().hex
            STATE.locks[email] = (lock_id, now, device)
            return self.answer(201, {"lock": lock_id, "stale_after": LOCK_STALE_SECONDS})
        if method == "DELETE":
            if not self.holds_lock(email):
                return self.error(409, "The sync lock is not held")
            del STATE.locks[email]
            return self.answer(204)
        return self.error(405, "Method not allowed")

    def file(self, method, email, name):
        if not valid_file_name(name):
            self.body()
            return self.error(400, "Not a sync file name")
        files = STATE.files.setdefault(email, {})
        if method == "GET":
            if name not in files:
                return self.error(404, "No such file")
            return self.answer(200, files[name], "application/octet-stream")
        if method == "PUT":
            if not self.holds_lock(email):
                self.body()
                return self.error(409, "The sync lock is not held")
            data = self.body()
            if data is None:
                return self.error(413, "The file is too large")
            files[name] = data
            return self.answer(204)
        return self.error(405, "Method not allowed")


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if len(sys.argv) == 4 and sys.argv[1] == "--tls":  # --tls CERT KEY: answer over TLS
        import ssl
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[2], sys.argv[3])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print("PORT %d" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())
