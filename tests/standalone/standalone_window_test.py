#!/usr/bin/env python3
"""Drives the built VANTRO Standalone in a real X window, the way a user does.

On a private Xvfb display of its own, it starts the Standalone, finds its window, clicks the Record
row, the Free third of the time-mode switch and the trigger (pressed and held, then released), and
checks on screenshots that the lamps, the switch cap and the trigger changed where they should.
Then it closes the window with its close button and expects the program to exit cleanly.

Usage: standalone_window_test.py PATH_TO_STANDALONE SCREENSHOT_FOLDER
"""

import os
import subprocess
import sys
import tempfile
import time

EDITOR_WIDTH, EDITOR_HEIGHT = 1000, 351

# Regions of the editor at its opening size, in its own pixels: (left, top, right, bottom).
CD_LAMP = (50.7, 117.3, 78.7, 145.3)
RECORD_LAMP = (50.7, 192.1, 78.7, 220.1)
RECORD_ROW_CENTRE = (167.8, 204.2)
FREE_THIRD_CENTRE = (873.7, 134.5)
# The cap is drawn over x 824.9..920.2, transparent at its sides; its middle band shows it best.
CAP_ONLY_AT_SYNC = (845.0, 69.3, 900.0, 103.3)
CAP_ONLY_AT_FREE = (845.0, 139.9, 900.0, 173.9)
TRIGGER = (364.5, 125.0, 641.6, 277.0)
TRIGGER_CENTRE = (503.0, 201.0)

# Mean difference per colour channel (0..255) above which a region counts as changed, and below
# which it counts as unchanged.
CHANGED = 12.0
UNCHANGED = 3.0

# The editor repaints every 33 ms; on a busy machine a change can take longer to show, so each
# check looks again until it holds or this many seconds have passed.
PATIENCE = 10.0
WHOLE_EDITOR = (0, 0, EDITOR_WIDTH, EDITOR_HEIGHT)


class Failure(Exception):
    pass


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def start_private_display():
    """Starts Xvfb on the first free display number, which it reports through a pipe."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as reader:
        number = reader.readline().strip()
    if not number:
        server.kill()
        raise Failure("Xvfb did not start")
    return server, ":" + number


def find_window(timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^VANTRO$"],
                               capture_output=True, text=True).stdout.split()
        if found:
            return found[0]
        time.sleep(0.2)
    raise Failure("no VANTRO window appeared")


def window_geometry(window):
    values = dict(line.split("=") for line in run("xdotool", "getwindowgeometry", "--shell", window).split())
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def editor_origin(window):
    """The editor sits at the bottom of the window, inside an even border: above it are the title
    bar and, with no audio input open, JUCE's notice that the input is muted. The window can show
    before it takes its size, so this waits up to PATIENCE seconds for a size that holds the editor."""
    deadline = time.monotonic() + PATIENCE
    while True:
        x, y, width, height = window_geometry(window)
        border = (width - EDITOR_WIDTH) // 2
        if border >= 0 and height >= EDITOR_HEIGHT + 2 * border:
            return x + border, y + height - border - EDITOR_HEIGHT
        if time.monotonic() > deadline:
            raise Failure(f"the window ({width} x {height}) cannot hold a {EDITOR_WIDTH} x {EDITOR_HEIGHT} editor")
        time.sleep(0.2)


class Screenshot:
    def __init__(self, path):
        run("import", "-window", "root", "-depth", "8", "ppm:" + path)
        with open(path, "rb") as image:
            data = image.read()
        header = data.split(maxsplit=4)
        if header[0] != b"P6" or header[3] != b"255":
            raise Failure("unexpected screenshot format")
        self.width, self.height = int(header[1]), int(header[2])
        self.pixels = header[4]


def mean_difference(before, after, origin, region):
    """Mean absolute difference per colour channel of two screenshots over an editor region."""
    left, top = int(origin[0] + region[0]), int(origin[1] + region[1])
    right, bottom = int(origin[0] + region[2]), int(origin[1] + region[3])
    total, count = 0, 0
    for y in range(top, bottom):
        start = (y * before.width + left) * 3
        end = (y * before.width + right) * 3
        total += sum(abs(a - b) for a, b in zip(before.pixels[start:end], after.pixels[start:end]))
        count += end - start
    return total / count


def expect(condition, message, results):
    print(("ok      " if condition else "FAILED  ") + message)
    results.append(condition)


def move_to(origin, point):
    run("xdotool", "mousemove", str(round(origin[0] + point[0])), str(round(origin[1] + point[1])))


class Screen:
    """Takes numbered screenshots into a folder and waits for the picture a check expects."""

    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    def shot(self, name):
        self.count += 1
        return Screenshot(os.path.join(self.folder, f"{self.count}-{name}.ppm"))

    def shot_when(self, name, holds):
        """A screenshot on which holds() is true, or the last one taken when PATIENCE runs out."""
        deadline = time.monotonic() + PATIENCE
        while True:
            screenshot = self.shot(name)
            if holds(screenshot) or time.monotonic() > deadline:
                return screenshot
            time.sleep(0.2)

    def settled(self, name, origin):
        """A screenshot taken once the editor has stopped changing."""
        previous = [self.shot(name)]

        def unchanged_since_last(screenshot):
            still = mean_difference(previous[0], screenshot, origin, WHOLE_EDITOR) < 0.5
            previous[0] = screenshot
            return still

        time.sleep(0.3)
        return self.shot_when(name, unchanged_since_last)


def check_change(results, before, after, origin, region, changed, message):
    difference = mean_difference(before, after, origin, region)
    expect(difference > CHANGED if changed else difference < UNCHANGED, f"{message} (difference {difference:.1f})", results)


def click_and_expect_changes(screen, results, origin, point, name, before, changes):
    """Clicks at an editor point, waits for every (region, message) in changes to differ from before,
    checks each, and returns the screenshot."""
    move_to(origin, point)
    run("xdotool", "click", "1")
    after = screen.shot_when(name, lambda shot: all(mean_difference(before, shot, origin, region) > CHANGED
                                                    for region, _ in changes))
    for region, message in changes:
        check_change(results, before, after, origin, region, True, message)
    return after


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2

    standalone, screenshot_folder = sys.argv[1], sys.argv[2]
    os.makedirs(screenshot_folder, exist_ok=True)
    screen = Screen(screenshot_folder)

    server, display = start_private_display()
    os.environ["DISPLAY"] = display
    results = []
    app = None

    # A home of its own: the Standalone keeps its window position and audio settings there.
    with tempfile.TemporaryDirectory() as home:
        try:
            app = subprocess.Popen([standalone], env=dict(os.environ, HOME=home),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            window = find_window(timeout=30)
            origin = editor_origin(window)
            print(f"window {window_geometry(window)}, editor at {origin}")
            opened = screen.settled("opened", origin)

            record = click_and_expect_changes(screen, results, origin, RECORD_ROW_CENTRE, "record", opened,
                                              [(RECORD_LAMP, "the Record lamp lit"), (CD_LAMP, "the CD lamp went out")])
            free = click_and_expect_changes(screen, results, origin, FREE_THIRD_CENTRE, "free", record,
                                            [(CAP_ONLY_AT_SYNC, "the cap left Sync"), (CAP_ONLY_AT_FREE, "the cap reached Free")])

            move_to(origin, TRIGGER_CENTRE)
            run("xdotool", "mousedown", "1")
            held = screen.shot_when("trigger-held", lambda shot: mean_difference(free, shot, origin, TRIGGER) > CHANGED)
            check_change(results, free, held, origin, TRIGGER, True, "the held trigger showed pressed")

            run("xdotool", "mouseup", "1")
            released = screen.shot_when("trigger-released",
                                        lambda shot: mean_difference(free, shot, origin, TRIGGER) < UNCHANGED)
            check_change(results, free, released, origin, TRIGGER, False, "the released trigger showed idle again")

            # JUCE draws the title bar itself when no window manager does; the close button is its
            # rightmost button.
            x, y, width, _ = window_geometry(window)
            border = (width - EDITOR_WIDTH) // 2
            run("xdotool", "mousemove", str(x + width - border - 16), str(y + border + 12), "click", "1")
            try:
                exit_code = app.wait(timeout=30)
                expect(exit_code == 0, f"the Standalone exited cleanly when closed (exit code {exit_code})", results)
            except subprocess.TimeoutExpired:
                expect(False, "the Standalone exited when closed", results)
        except (Failure, subprocess.CalledProcessError) as error:
            expect(False, str(error), results)
        finally:
            if app is not None and app.poll() is None:
                app.kill()
                app.wait()
            server.terminate()
            server.wait()

    print(f"standalone window: {results.count(True)} of {len(results)} checks held; screenshots in {screenshot_folder}")
    return 0 if results and all(results) else 1


if __name__ == "__main__":
    sys.exit(main())
