#!/usr/bin/env python3
"""Process tests of the real program: start-up roads, single instance and
hand-off. Each case runs the binary copied into a fresh folder (so that its
log "kestovan.log" beside it is the case's own) with fresh HOME and XDG_*
folders, on the virtual display that run_gui_test.sh provides.

Usage: process_test.py <ostrilla binary> <test data folder> [unittest args]
"""
import os
import shutil
import signal
import socket
import stat
import subprocess
import sys
import tempfile
import time
import unittest

BINARY = None
DATA = None
OUTPUT = os.environ.get("OSTRILLA_TEST_OUTPUT", tempfile.gettempdir())


def wait_until(check, seconds=10.0):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if check():
            return True
        time.sleep(0.05)
    return check()


class ProgramCase(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="ostrilla-process-")
        for d in ("bin", "home", "config", "data", "cache", "runtime", "work"):
            os.mkdir(os.path.join(self.root, d), 0o700)
        self.program = os.path.join(self.root, "bin", "ostrilla")
        shutil.copy2(BINARY, self.program)
        self.env = dict(os.environ)
        self.env.update({
            "HOME": self.path("home"), "XDG_CONFIG_HOME": self.path("config"),
            "XDG_DATA_HOME": self.path("data"), "XDG_CACHE_HOME": self.path("cache"),
            "XDG_RUNTIME_DIR": self.path("runtime"), "OSTRILLA_OFFLINE": "1",
            "GTK_THEME": "Adwaita", "NO_AT_BRIDGE": "1",
            "http_proxy": "http://127.0.0.1:9", "https_proxy": "http://127.0.0.1:9",
        })
        self.running = []

    def tearDown(self):
        for p in self.running:
            if p.poll() is None:
                p.kill()
            p.wait()
        shutil.rmtree(self.root, ignore_errors=True)

    def path(self, *parts):
        return os.path.join(self.root, *parts)

    @property
    def socket_path(self):
        return self.path("runtime", "kestovan", "mypipe")

    @property
    def store(self):
        return self.path("config", "kestovan", "Ledvane")

    def log(self):
        try:
            with open(self.path("bin", "kestovan.log"), encoding="utf-8", errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def start(self, *args, cwd=None, env=None):
        p = subprocess.Popen([self.program, *args], cwd=cwd or self.path("work"), env=env or self.env,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.running.append(p)
        return p

    def run_to_end(self, *args, cwd=None, env=None, timeout=30):
        started = time.monotonic()
        p = self.start(*args, cwd=cwd, env=env)
        out, err = p.communicate(timeout=timeout)
        return p.returncode, err.decode("utf-8", "replace"), time.monotonic() - started

    def start_first(self, *args):
        p = self.start(*args)
        if not wait_until(lambda: os.path.exists(self.socket_path) and self.window_count() == 1, 20):
            self.fail("the first instance did not come up (%s): %s" % (self.describe(p), self.log()))
        return p

    def describe(self, p):
        """How a process stands, for a failure message: its end and its
        standard error, or the stacks of its threads while it still runs."""
        if p.poll() is not None:
            return "ended with %s, stderr: %s" % (p.returncode, p.stderr.read().decode("utf-8", "replace"))
        stacks = subprocess.run(["gdb", "-q", "-batch", "-p", str(p.pid), "-ex", "thread apply all bt 30"],
                                capture_output=True, text=True, timeout=60).stdout
        return "still running, stacks:\n" + stacks

    def window_count(self):
        """Mapped top-level windows of the program on the display."""
        tree = subprocess.run(["xwininfo", "-root", "-children"], capture_output=True, text=True).stdout
        count = 0
        for line in tree.splitlines():
            line = line.strip()
            if not line.startswith("0x"):
                continue
            wid = line.split()[0]
            info = subprocess.run(["xwininfo", "-id", wid], capture_output=True, text=True).stdout
            if "IsViewable" not in info:
                continue
            cls = subprocess.run(["xprop", "-id", wid, "WM_CLASS"], capture_output=True, text=True).stdout
            if "ostrilla" in cls.lower():
                count += 1
        return count

    def screenshot(self, name):
        os.makedirs(OUTPUT, exist_ok=True)
        subprocess.run(["import", "-window", "root", os.path.join(OUTPUT, name + ".png")], check=False)

    def assert_private_store(self):
        self.assertTrue(os.path.exists(self.store), "no settings store")
        self.assertEqual(stat.S_IMODE(os.stat(self.store).st_mode), 0o600)

    def sample(self, name):
        return os.path.join(DATA, "ofx", name)


class Roads(ProgramCase):
    def test_conversion_road_needs_no_display_and_saves_settings(self):
        env = dict(self.env)
        env.pop("DISPLAY", None)
        code, err, _ = self.run_to_end("-in", "/nowhere/a.jpg", "-out", self.path("work"), env=env)
        self.assertEqual(code, 1)
        self.assertIn("Cannot read the picture: /nowhere/a.jpg", err)
        self.assert_private_store()
        self.assertIn("app.start | lang=English cmdline=4", self.log())
        self.assertFalse(os.path.exists(self.socket_path))

    def test_conversion_road_writes_the_picture(self):
        env = dict(self.env)
        env.pop("DISPLAY", None)
        source = self.path("in.png")
        subprocess.run(["convert", "-size", "64x48", "xc:#3366cc", source], check=True)
        out = self.path("out")
        os.makedirs(out, exist_ok=True)
        code, err, _ = self.run_to_end("-in", source, "-out", out, "-w", "32", "-h", "24", "-outformat", "jpeg",
                                       env=env)
        self.assertEqual(code, 0, err)
        written = os.path.join(out, "in.jpe")
        self.assertTrue(os.path.exists(written), os.listdir(out))
        size = subprocess.run(["identify", "-format", "%wx%h", written], capture_output=True, text=True)
        self.assertEqual(size.stdout, "32x24")

    def test_window_road_without_display_says_so(self):
        for display in (None, ":4093"):  # none set, or one that nobody serves
            with self.subTest(display=display):
                env = dict(self.env)
                env.pop("DISPLAY", None)
                env.pop("WAYLAND_DISPLAY", None)
                if display:
                    env["DISPLAY"] = display
                code, err, took = self.run_to_end(env=env, timeout=10)
                self.assertEqual(code, 1, err)
                self.assertIn("display is needed", err)
                self.assertNotIn("Gtk-ERROR", err)
                self.assert_private_store()

    def test_usage_goes_to_standard_error(self):
        env = dict(self.env)
        env.pop("DISPLAY", None)
        code, err, _ = self.run_to_end("-bogus", "1", env=env)
        self.assertIn("Usage of command line converter:", err)
        self.assertIn("ostrilla -in \"inputFile\"", err)


class HandOff(ProgramCase):
    def test_second_start_hands_its_path_over_quickly(self):
        first = self.start_first(self.sample("checking_102.ofx"))
        os.remove(self.store)  # the hand-off road must write it again
        # A relative path from another working folder arrives absolute.
        code, err, took = self.run_to_end("card_intu.qfx", cwd=os.path.join(DATA, "ofx"))
        self.assertEqual(code, 0, err)
        self.assertLess(took, 2.0)
        expected = len(os.path.join(DATA, "ofx", "card_intu.qfx"))
        self.assertTrue(wait_until(
            lambda: "path handed to the window (%d characters)" % expected in self.log(), 5), self.log())
        self.assertIsNone(first.poll())
        self.assertEqual(self.window_count(), 1)
        self.assert_private_store()
        self.screenshot("hand_off")

    def test_two_starts_at_once_give_one_window(self):
        a = self.start()
        b = self.start()
        self.assertTrue(wait_until(lambda: (a.poll() is None) != (b.poll() is None), 15),
                        "expected one instance to end: %s %s" % (a.poll(), b.poll()))
        ended = a if a.poll() is not None else b
        self.assertEqual(ended.returncode, 0, ended.stderr.read().decode())
        self.assertTrue(wait_until(lambda: self.window_count() == 1))
        time.sleep(0.5)
        self.assertEqual(self.window_count(), 1)
        self.screenshot("two_starts")

    def test_killed_first_instance_does_not_block(self):
        first = self.start_first()
        first.send_signal(signal.SIGKILL)
        first.wait()
        self.assertTrue(os.path.exists(self.socket_path), "the killed instance should leave its socket")
        second = self.start_first()  # takes the lock and replaces the stale socket
        code, err, took = self.run_to_end(self.sample("checking_102.ofx"))
        self.assertEqual(code, 0, err)
        self.assertTrue(wait_until(lambda: "path handed to the window" in self.log(), 5), self.log())
        self.assertIsNone(second.poll())

    def test_over_long_message_is_dropped(self):
        self.start_first()
        with socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET) as s:
            s.connect(self.socket_path)
            s.send(b"a\x00" * 550)
            s.send("/tmp/next.ofx".encode("utf-16-le"))
        self.assertTrue(wait_until(lambda: "path handed to the window (13 characters)" in self.log(), 5),
                        self.log())
        self.assertIn("app.pipe | message dropped: 1100 bytes, more than 1022", self.log())
        self.assertNotIn("(550 characters)", self.log())


class Refusals(ProgramCase):
    def test_socket_with_wider_mode_or_other_owner_is_refused(self):
        first = self.start_first()
        os.chmod(self.socket_path, 0o666)
        code, err, _ = self.run_to_end(self.sample("checking_102.ofx"))
        self.assertEqual(code, 1)
        self.assertIn("mode 0666", err)
        self.assertRegex(self.log(), r"app\.instance \| pipe .*mypipe refused: mode 0666")
        if os.geteuid() == 0:
            os.chmod(self.socket_path, 0o600)
            os.lchown(self.socket_path, 65534, 65534)
            code, err, _ = self.run_to_end(self.sample("checking_102.ofx"))
            self.assertEqual(code, 1)
            self.assertRegex(self.log(), r"app\.instance \| pipe .*mypipe refused: owned by uid 65534")
        self.assertNotIn("path handed to the window", self.log())
        self.assertIsNone(first.poll())

    def test_runtime_folder_with_wider_mode_or_other_owner_is_refused(self):
        folder = self.path("runtime", "kestovan")
        os.mkdir(folder, 0o700)
        os.chmod(folder, 0o755)
        p = self.start()
        self.assertTrue(wait_until(lambda: "refused: mode 0755" in self.log(), 10), self.log())
        self.assertRegex(self.log(), r"app\.instance \| runtime folder .*kestovan refused: mode 0755")
        self.assertFalse(os.path.exists(os.path.join(folder, "mypipe")))
        # Without the check the program still starts (and says the pipe is missing).
        self.assertTrue(wait_until(lambda: self.window_count() >= 1, 10))
        self.screenshot("refused_folder")
        p.kill()
        p.wait()
        if os.geteuid() == 0:
            os.chmod(folder, 0o700)
            os.chown(folder, 65534, 65534)
            p = self.start()
            self.assertTrue(wait_until(lambda: "owned by uid 65534" in self.log(), 10), self.log())
            self.assertRegex(self.log(), r"app\.instance \| runtime folder .*kestovan refused: owned by uid 65534")


if __name__ == "__main__":
    BINARY, DATA = sys.argv[1], sys.argv[2]
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2)
