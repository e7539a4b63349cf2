"""The demo workspace server of one flow (quillora_demo_server --seed NAME --test-hooks), read
and steered through its /_test/ routes on loopback (tests/demo/demo_test_hooks.h)."""

import json
import os
import secrets
import urllib.error
import urllib.request

from .failures import FlowFailure
from .steps import poll

# The loopback server is reached directly, whatever proxy the environment names.
_opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))


class State(dict):
    """What the server holds (GET /_test/state), with look-ups by what a person sees."""

    def chat(self, chat):
        """The chat with this id or title; None when there is none."""
        for entry in self["chats"]:
            if chat in (entry["id"], entry["title"]):
                return entry
        return None

    def messages(self, chat):
        entry = self.chat(chat)
        return entry["messages"] if entry else []

    def texts(self, chat):
        return [message["text"] for message in self.messages(chat)]

    def account(self, who):
        """The account with this id, e-mail or display name; None when there is none."""
        for entry in self["accounts"]:
            if who in (entry["id"], entry["email"], entry["displayName"]):
                return entry
        return None

    def code_for(self, email):
        return self["codes"].get(email.strip().lower())

    def member(self, who):
        """The workspace member with this id or display name; None when there is none."""
        for entry in self["workspace"]["members"]:
            if who in (entry["id"], entry["displayName"]):
                return entry
        return None

    def invites(self):
        return self["workspace"]["invites"]

    def workspace(self, which):
        """The workspace with this id or name, with its lifecycle state and member ids."""
        for entry in self["workspace"]["workspaces"]:
            if which in (entry["id"], entry["name"]):
                return entry
        return None

    def requests_to(self, prefix):
        return [line for line in self["requests"] if line.split(" ", 1)[1].startswith(prefix)]


class DemoServer:
    EMAIL = "anna@quillora.local"

    def __init__(self, processes, binary, seed, env, steps):
        self.steps = steps
        self.seed = seed
        self.email = self.EMAIL
        # A throw-away password for a throw-away server; never a real credential.
        self.password = "demo-" + secrets.token_hex(6)
        server_env = dict(env, QUILLORA_DEMO_EMAIL=self.email, QUILLORA_DEMO_PASSWORD=self.password,
                          QT_QPA_PLATFORM="offscreen")
        address_file = os.path.join(processes.log_dir, "server.address")
        with open(address_file, "wb") as out:
            self.process = processes.start("server", [binary, "--seed", seed, "--test-hooks"],
                                           server_env, stdout=out)
        with steps.step(f"the demo server starts with the {seed!r} workspace", limit=30) as deadline:
            def address():
                if not self.process.running():
                    raise FlowFailure(f"the demo server exited with code {self.process.exit_code()} "
                                      f"(log: {self.process.log_path})")
                with open(address_file, encoding="utf-8") as text:
                    for line in text:
                        if line.startswith("QUILLORA_SERVER_URL="):
                            return line.split("=", 1)[1].strip()
                return None
            self.url = poll(address, deadline)
            if not self.url:
                raise FlowFailure(f"the demo server named no address (log: {self.process.log_path})")

    # --- reading

    def _call(self, method, path, body=None):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(self.url + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with _opener.open(request, timeout=10) as reply:
                text = reply.read()
        except urllib.error.HTTPError as error:
            raise FlowFailure(f"the demo server refused {method} {path}: {error.code} "
                              f"{error.read().decode(errors='replace')}") from None
        except OSError as error:
            raise FlowFailure(f"the demo server did not answer {method} {path}: {error}") from None
        return json.loads(text) if text else None

    def state(self):
        """What the server holds now."""
        return State(self._call("GET", "/_test/state"))

    def wait_for(self, check, what="the server's state to match", limit=None):
        """Waits until check(state) is true; returns that state. `what` names the wait in the
        failure message, which also shows the chats' last messages and the last requests."""
        with self.steps.step(f"the server: {what}", limit=limit) as deadline:
            last = {}

            def matched():
                last["state"] = self.state()
                return check(last["state"])
            if poll(matched, deadline, interval=0.1):
                return last["state"]
            state = last.get("state") or State(chats=[], requests=[])
            chats = "\n".join(f"  {chat['title']}: {[m['text'] for m in chat['messages'][-3:]]}"
                              for chat in state["chats"])
            requests = "\n".join("  " + line for line in state["requests"][-12:])
            raise FlowFailure(f"waited {deadline.seconds:.0f} s for {what}\n"
                              f"the server's chats (last messages):\n{chats or '  (none)'}\n"
                              f"its last requests:\n{requests or '  (none)'}")

    def media(self):
        """What the demo's loopback media server holds (a flow with QUILLORA_DEMO_CALLS=1):
        {"rooms": {room: [{"identity", "name", "tracks": [{"source", "muted"}], ...}]}}."""
        return self._call("GET", "/_test/media")

    def wait_for_media(self, check, what, limit=None):
        """Waits until check(media) is true; returns what the media server held then."""
        with self.steps.step(f"the media server: {what}", limit=limit) as deadline:
            last = {}

            def matched():
                last["media"] = self.media()
                return check(last["media"])
            if poll(matched, deadline, interval=0.2):
                return last["media"]
            held = json.dumps(last.get("media"), ensure_ascii=False)[:2000]
            raise FlowFailure(f"waited {deadline.seconds:.0f} s for {what}\n"
                              f"the media server holds: {held}")

    def code_for(self, email):
        """The code the server "sent" to `email` (waits for it)."""
        state = self.wait_for(lambda s: s.code_for(email), f"a code sent to {email}")
        return state.code_for(email)

    # --- steering

    def deliver_message(self, chat, sender, text):
        """`sender` (id, e-mail or name) writes `text` in `chat` (id or title); the server
        delivers it as it does a real message. Returns the message id."""
        with self.steps.step(f"{sender} writes {text!r} in {chat!r}"):
            state = self.state()
            entry, person = state.chat(chat), state.account(sender)
            if not entry or not person:
                raise FlowFailure(f"the server has no chat {chat!r} or person {sender!r}")
            return self._call("POST", "/_test/messages",
                              {"chatId": entry["id"], "senderId": person["id"], "text": text})["id"]

    def send_event(self, type, data=None, chat=None):
        """A socket event as it is: to the subscribers of `chat` (id), or to every signed-in
        socket when no chat is given."""
        with self.steps.step(f"the server sends the event {type}"):
            body = {"type": type, "data": data or {}}
            if chat:
                body["chatId"] = chat
            return self._call("POST", "/_test/events", body)

    def hold(self, path):
        """Requests whose path matches (e.g. "/v1/chats*" is not a pattern; use "/v1/chats/*"
        or "/v1/chats") wait unanswered until release()."""
        with self.steps.step(f"the server holds its answers to {path}"):
            self._call("POST", "/_test/hold", {"path": path})

    def release(self, path=None):
        with self.steps.step(f"the server answers what it held{' of ' + path if path else ''}"):
            self._call("POST", "/_test/release", {"path": path} if path else {})

    def fail_next(self, path, status, code=None, times=1):
        with self.steps.step(f"the server fails the next {times} request(s) to {path} with {status}"):
            body = {"path": path, "status": status, "times": times}
            if code:
                body["code"] = code
            self._call("POST", "/_test/fail", body)

    def wait_until_requested(self, prefix, count=1, limit=None):
        """Waits until `count` requests whose path starts with `prefix` have arrived."""
        return self.wait_for(lambda s: len(s.requests_to(prefix)) >= count,
                             f"{count} request(s) to {prefix}", limit)
