#!/usr/bin/env python3
"""A local stand-in for Dropbox API v2 and Google Drive API v3, for Keyloft's tests.

It answers on 127.0.0.1 (the port is printed on the first line of standard output) the way
the services' public documentation describes: the OAuth 2 authorisation page (which redirects
at once, as after the user's consent), the token endpoints (authorization_code with PKCE S256,
refresh_token), Dropbox's RPC and content endpoints and Drive's files, upload and about
endpoints. Tests steer it through POST /_control (JSON) and read it through GET /_state.
"""
import base64
import hashlib
import json
import secrets
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

LOCK = threading.Lock()
STATE = {
    "codes": {},            # code -> {challenge, client_id, redirect_uri}
    "access": {},           # access token -> refresh token it came from
    "refresh": set(),
    "expires_in": 14400,
    "fail_next": 0,         # answer this many API requests with 503
    "slow": 0.0,            # seconds to wait before each API answer
    "huge_listing": False,  # answer listings with a body far too large
    "redirect_download": False,  # answer downloads with a redirect to another host
    "refresh_count": 0,
    "token_requests": 0,
    "unauthorized": 0,
    "sink_authorization": [],  # Authorization headers that reached /_sink
    "dropbox": {},          # path -> {"data": bytes, "modified": epoch}
    "drive": {},            # id -> {"name", "data", "created", "modified", "parents"}
    "drive_seq": 0,
    "api_requests": 0,
    "revoke_after": 0,
    "account_requests": 0,  # get_current_account and about calls      # revoke every token after this many more API requests
}
PAGE = 3  # small pages, so that clients must follow cursors and page tokens


def stamp(epoch):
    return time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(epoch))


def b64url(data):
    return base64.urlsafe_b64encode(data).rstrip(b"=").decode()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def handle(self):
        try:
            super().handle()
        except (BrokenPipeError, ConnectionResetError):
            pass  # a client that gave up (a timeout, a refused answer)

    # Plumbing.
    def body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length else b""

    def send(self, status, payload=b"", content_type="application/json", headers=None):
        if isinstance(payload, (dict, list)):
            payload = json.dumps(payload).encode()
        self.send_response(status)
        if payload or status not in (204,):
            self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(payload)))
        for name, value in (headers or {}).items():
            self.send_header(name, value)
        self.end_headers()
        try:
            if payload:
                self.wfile.write(payload)
        except (BrokenPipeError, ConnectionResetError):
            pass  # the client gave up on a long answer, as it may

    def bearer_ok(self, service):
        auth = self.headers.get("Authorization", "")
        token = auth[7:] if auth.startswith("Bearer ") else ""
        with LOCK:
            if token in STATE["access"]:
                return True
            STATE["unauthorized"] += 1
        if service == "dropbox":
            self.send(401, {"error_summary": "expired_access_token/", "error": {".tag": "expired_access_token"}})
        else:
            self.send(401, {"error": {"code": 401, "message": "Request had invalid authentication credentials.",
                                      "status": "UNAUTHENTICATED"}})
        return False

    def api_gate(self):
        with LOCK:
            STATE["api_requests"] += 1
            if STATE["revoke_after"] > 0:
                STATE["revoke_after"] -= 1
                if STATE["revoke_after"] == 0:
                    STATE["access"].clear()
                    STATE["refresh"].clear()
            slow = STATE["slow"]
            fail = STATE["fail_next"] > 0
            if fail:
                STATE["fail_next"] -= 1
        if slow:
            time.sleep(slow)
        if fail:
            self.send(503, {"error": "service unavailable"})
            return False
        return True

    # Routing.
    def do_GET(self):
        self.route("GET")

    def do_POST(self):
        self.route("POST")

    def do_PATCH(self):
        self.route("PATCH")

    def do_DELETE(self):
        self.route("DELETE")

    def route(self, verb):
        url = urllib.parse.urlsplit(self.path)
        path, query = url.path, dict(urllib.parse.parse_qsl(url.query, keep_blank_values=True))
        raw = self.body()
        if path == "/_control" and verb == "POST":
            return self.control(json.loads(raw or b"{}"))
        if path == "/_state":
            with LOCK:
                view = {k: v for k, v in STATE.items() if k not in ("dropbox", "drive", "codes", "refresh", "access")}
                view["dropbox_files"] = sorted(STATE["dropbox"].keys())
                view["drive_files"] = sorted(f["name"] for f in STATE["drive"].values())
                view["access_tokens"] = len(STATE["access"])
            return self.send(200, view)
        if path == "/_sink":
            with LOCK:
                STATE["sink_authorization"].append(self.headers.get("Authorization", ""))
            return self.send(200, b"sink", "application/octet-stream")
        if path in ("/oauth2/authorize", "/o/oauth2/v2/auth") and verb == "GET":
            return self.authorize(query)
        if path in ("/oauth2/token", "/token") and verb == "POST":
            return self.token(dict(urllib.parse.parse_qsl(raw.decode())))
        if path.startswith("/2/"):
            if not self.api_gate() or not self.bearer_ok("dropbox"):
                return
            return self.dropbox(path[3:], raw)
        if path.startswith("/drive/v3/") or path.startswith("/upload/drive/v3/"):
            if not self.api_gate() or not self.bearer_ok("drive"):
                return
            return self.drive(verb, path, query, raw)
        self.send(404, {"error": "no such endpoint"})

    def control(self, change):
        with LOCK:
            if change.get("reset"):
                for key in ("access", "codes", "dropbox", "drive"):
                    STATE[key].clear()
                STATE["refresh"].clear()
                STATE["sink_authorization"] = []
            if change.get("expire_access"):
                STATE["access"].clear()
            if change.get("revoke"):
                STATE["access"].clear()
                STATE["refresh"].clear()
            for key in ("fail_next", "slow", "huge_listing", "redirect_download", "expires_in", "revoke_after"):
                if key in change:
                    STATE[key] = change[key]
        self.send(200, {"ok": True})

    # OAuth 2.
    def authorize(self, query):
        if query.get("response_type") != "code" or query.get("code_challenge_method") != "S256" \
                or not query.get("code_challenge") or not query.get("state"):
            return self.send(400, {"error": "invalid_request"})
        code = secrets.token_urlsafe(12)
        with LOCK:
            STATE["codes"][code] = {"challenge": query["code_challenge"], "client_id": query.get("client_id"),
                                    "redirect_uri": query.get("redirect_uri")}
        target = query["redirect_uri"] + "?" + urllib.parse.urlencode({"code": code, "state": query["state"]})
        self.send(302, b"", headers={"Location": target})

    def issue(self, refresh):
        access = "at-" + secrets.token_urlsafe(12)
        with LOCK:
            STATE["access"][access] = refresh
            STATE["refresh"].add(refresh)
            expires = STATE["expires_in"]
        return {"access_token": access, "token_type": "bearer", "expires_in": expires}

    def token(self, form):
        with LOCK:
            STATE["token_requests"] += 1
        grant = form.get("grant_type")
        if grant == "authorization_code":
            with LOCK:
                entry = STATE["codes"].pop(form.get("code", ""), None)
            if not entry or entry["client_id"] != form.get("client_id") \
                    or entry["redirect_uri"] != form.get("redirect_uri") \
                    or b64url(hashlib.sha256(form.get("code_verifier", "").encode()).digest()) != entry["challenge"]:
                return self.send(400, {"error": "invalid_grant"})
            refresh = "rt-" + secrets.token_urlsafe(12)
            answer = self.issue(refresh)
            answer["refresh_token"] = refresh
            return self.send(200, answer)
        if grant == "refresh_token":
            with LOCK:
                known = form.get("refresh_token") in STATE["refresh"]
                if known:
                    STATE["refresh_count"] += 1
            if not known:
                return self.send(400, {"error": "invalid_grant", "error_description": "refresh token is invalid"})
            return self.send(200, self.issue(form["refresh_token"]))
        self.send(400, {"error": "unsupported_grant_type"})

    # Dropbox API v2.
    def dropbox_entry(self, path, item):
        return {".tag": "file", "name": path.rsplit("/", 1)[1], "path_display": path, "path_lower": path.lower(),
                "id": "id:" + b64url(path.encode()), "server_modified": stamp(item["modified"]),
                "client_modified": stamp(item["modified"]), "size": len(item["data"])}

    def dropbox_listing(self, folder, offset):
        with LOCK:
            paths = sorted(p for p in STATE["dropbox"] if p.lower().startswith(folder.lower() + "/"))
            entries = [self.dropbox_entry(p, STATE["dropbox"][p]) for p in paths[offset:offset + PAGE]]
            huge = STATE["huge_listing"]
        if huge:
            return self.send(200, {"entries": [], "cursor": "x" * (9 << 20), "has_more": False})
        more = offset + PAGE < len(paths)
        self.send(200, {"entries": entries, "cursor": json.dumps([folder, offset + PAGE]), "has_more": more})

    def dropbox(self, endpoint, raw):
        arg = json.loads(self.headers.get("Dropbox-API-Arg") or "{}")
        if endpoint == "users/get_current_account":
            with LOCK:
                STATE["account_requests"] += 1
            if raw:
                return self.send(400, b"Error in call to API function: this function takes no arguments", "text/plain")
            return self.send(200, {"account_id": "dbid:fake", "email": "dropbox.user@example.org",
                                   "name": {"display_name": "Dropbox User"}})
        if endpoint == "files/list_folder":
            folder = json.loads(raw)["path"]
            with LOCK:
                huge = STATE["huge_listing"]
            if huge:
                return self.dropbox_listing(folder, 0)
            with LOCK:
                exists = any(p.lower().startswith(folder.lower() + "/") for p in STATE["dropbox"])
            if not exists:
                return self.send(409, {"error_summary": "path/not_found/..", "error": {".tag": "path", "path": {".tag": "not_found"}}})
            return self.dropbox_listing(folder, 0)
        if endpoint == "files/list_folder/continue":
            folder, offset = json.loads(json.loads(raw)["cursor"])
            return self.dropbox_listing(folder, offset)
        if endpoint == "files/delete_v2":
            target = json.loads(raw)["path"]
            with LOCK:
                doomed = [p for p in STATE["dropbox"] if p.lower() == target.lower() or p.lower().startswith(target.lower() + "/")]
                for p in doomed:
                    del STATE["dropbox"][p]
            if not doomed:
                return self.send(409, {"error_summary": "path_lookup/not_found/..", "error": {".tag": "path_lookup"}})
            return self.send(200, {"metadata": {".tag": "folder", "name": target.rsplit("/", 1)[1], "path_display": target}})
        if endpoint == "files/upload":
            path = arg["path"]
            with LOCK:
                if arg.get("mode", "add") == "add" and path in STATE["dropbox"]:
                    conflict = True
                else:
                    conflict = False
                    STATE["dropbox"][path] = {"data": raw, "modified": time.time()}
                    item = STATE["dropbox"][path]
            if conflict:
                return self.send(409, {"error_summary": "path/conflict/file/..", "error": {".tag": "path"}})
            return self.send(200, self.dropbox_entry(path, item))
        if endpoint == "files/download":
            path = arg["path"]
            with LOCK:
                item = STATE["dropbox"].get(path)
                redirect = STATE["redirect_download"]
            if redirect:
                port = self.server.server_address[1]
                return self.send(302, b"", headers={"Location": "http://localhost:%d/_sink" % port})
            if item is None:
                return self.send(409, {"error_summary": "path/not_found/..", "error": {".tag": "path"}})
            return self.send(200, item["data"], "application/octet-stream",
                             {"Dropbox-API-Result": json.dumps(self.dropbox_entry(path, item))})
        self.send(400, {"error_summary": "unknown endpoint"})

    # Google Drive API v3.
    def drive_file(self, file_id, item):
        return {"kind": "drive#file", "id": file_id, "name": item["name"], "mimeType": "application/octet-stream",
                "createdTime": stamp(item["created"]), "modifiedTime": stamp(item["modified"]),
                "size": str(len(item["data"]))}

    def drive(self, verb, path, query, raw):
        parts = path.split("/")
        if path == "/drive/v3/about":
            with LOCK:
                STATE["account_requests"] += 1
            return self.send(200, {"user": {"displayName": "Drive User", "emailAddress": "drive.user@example.org"}})
        if path == "/drive/v3/files" and verb == "GET":
            if query.get("spaces") != "appDataFolder":
                return self.send(400, {"error": {"code": 400, "message": "only the appDataFolder space here"}})
            offset = int(query.get("pageToken") or 0)
            size = min(int(query.get("pageSize") or 100), PAGE)
            with LOCK:
                ids = sorted(STATE["drive"], key=lambda i: (STATE["drive"][i]["created"], i))
                files = [self.drive_file(i, STATE["drive"][i]) for i in ids[offset:offset + size]]
                more = offset + size < len(ids)
                huge = STATE["huge_listing"]
            if huge:
                return self.send(200, {"files": [], "junk": "x" * (9 << 20)})
            answer = {"files": files}
            if more:
                answer["nextPageToken"] = str(offset + size)
            return self.send(200, answer)
        if path == "/upload/drive/v3/files" and verb == "POST":
            if query.get("uploadType") != "multipart":
                return self.send(400, {"error": {"code": 400, "message": "multipart uploads only here"}})
            ctype = self.headers.get("Content-Type", "")
            boundary = ctype.split("boundary=", 1)[1].encode()
            pieces = raw.split(b"--" + boundary)
            meta_part, media_part = pieces[1], pieces[2]
            meta = json.loads(meta_part.split(b"\r\n\r\n", 1)[1].rstrip(b"\r\n"))
            media = media_part.split(b"\r\n\r\n", 1)[1]
            media = media[:-2] if media.endswith(b"\r\n") else media
            if meta.get("parents") != ["appDataFolder"]:
                return self.send(400, {"error": {"code": 400, "message": "parents must be appDataFolder"}})
            with LOCK:
                STATE["drive_seq"] += 1
                file_id = "f%06d" % STATE["drive_seq"]
                now = time.time() + STATE["drive_seq"] * 1e-3
                STATE["drive"][file_id] = {"name": meta["name"], "data": media, "created": now, "modified": now}
                item = STATE["drive"][file_id]
            return self.send(200, self.drive_file(file_id, item))
        if len(parts) == 6 and path.startswith("/upload/drive/v3/files/") and verb == "PATCH":
            with LOCK:
                item = STATE["drive"].get(parts[5])
                if item is not None:
                    item["data"], item["modified"] = raw, time.time()
            if item is None:
                return self.send(404, {"error": {"code": 404, "message": "File not found"}})
            return self.send(200, self.drive_file(parts[5], item))
        if len(parts) == 5 and path.startswith("/drive/v3/files/"):
            file_id = parts[4]
            with LOCK:
                item = STATE["drive"].get(file_id)
                if verb == "DELETE" and item is not None:
                    del STATE["drive"][file_id]
                redirect = STATE["redirect_download"]
            if item is None:
                return self.send(404, {"error": {"code": 404, "message": "File not found: " + file_id}})
            if verb == "DELETE":
                return self.send(204)
            if query.get("alt") == "media":
                if redirect:
                    port = self.server.server_address[1]
                    return self.send(302, b"", headers={"Location": "http://localhost:%d/_sink" % port})
                return self.send(200, item["data"], "application/octet-stream")
            return self.send(200, self.drive_file(file_id, item))
        self.send(404, {"error": {"code": 404, "message": "no such endpoint"}})


def main():
    server = ThreadingHTTPServer(("127.0.0.1", int(sys.argv[1]) if len(sys.argv) > 1 else 0), Handler)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
