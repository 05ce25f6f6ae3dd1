"""The page in a real browser (headless Chromium), against the host program.

The page is served on 127.0.0.1 and also opened as a local file. Each run
chooses files, sets the file name, presses Run and types on the screen as a
person would; the screen at each point equals, cell for cell, the host
program's at an 80 x 25 terminal (pyte in a pty), the exit status is the
host's, and the downloaded pictures are the host's byte for byte. At the
end the page shows the screen as it stood before the program cleared it.
"""

import base64
import os
import shutil
import sys
import tempfile
import unittest

import web_support
import page_browser
from page_browser import Keys
from dosbox_support import run_host

sys.path.insert(0, os.path.join(web_support.SOURCE, "tests", "terminal"))
import pty_support  # noqa: E402

SAMPLE = os.path.join(web_support.SOURCE, "examples", "SPOT.PET")
STRIKE = "Strike any key to close..."
PROMPT = "Wexa File (Include path if not in current directory): "


class HostScreen:
    """The host program at an 80 x 25 terminal, read at the same points.
    Its first text is waited for at once: the terminal must answer the
    program's question for the cursor while the program waits for it."""

    def __init__(self, args, first_text, folder=None):
        self.run = pty_support.PtyRun(args=args, folder=folder)
        try:
            self.run.wait_for(first_text)
        except BaseException:
            self.run.close()
            raise

    def rows(self):
        return list(self.run.screen.display)

    def cursor(self):
        cursor = self.run.screen.cursor
        return None if cursor.hidden else [cursor.y, cursor.x]

    def wait_for(self, text):
        self.run.wait_for(text)

    def finish(self):
        status = self.run.finish(b"q")
        return status

    def close(self):
        self.run.close()


def host_files(tail, files=None, sample=True):
    """The files the host program writes for tail: name -> bytes."""
    _, _, found = run_host(tail, b"", files, sample=sample)
    return {name: data for name, data in found.items() if data is not None}


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = page_browser.Server(web_support.WEB_DIR)
        cls.browser = page_browser.Browser()

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.close()

    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="wexa-page-")

    def tearDown(self):
        self.browser.plain_view()
        shutil.rmtree(self.scratch, ignore_errors=True)

    def start(self, url, files, tail):
        """Opens the page, chooses files, sets the file name and presses Run."""
        self.browser.open(url)
        if files:
            self.browser.choose(*files)
        self.browser.run(tail)

    def end_both(self, host, status, touch=False):
        """Presses the last key on both once each waits for it (on the page,
        or with its Enter button for a touch screen): the same status; the
        host's screen after is the page program's last, which the page
        shows greyed as the screen before it where the program cleared it."""
        self.browser.wait_for_key_wait()
        before = self.browser.screen_rows()
        if touch:
            self.browser.tap(".touch-keys button[data-key=Enter]")
        else:
            self.browser.type_on_screen("q")
        self.assertEqual(self.browser.wait_for_status(), "exit status %d" % status)
        self.assertEqual(host.finish(), status)
        self.assertTrue(self.browser.driver.execute_script(
            "return document.getElementById('screen').classList.contains('ended');"))
        if all(row.strip() == "" for row in host.rows()):
            self.assertEqual(self.browser.screen_rows(), before, "the screen kept at the end")
        else:
            self.assertSameScreen(host, "at the end")

    def wait_for_both(self, host, text):
        self.browser.wait_for_text(text)
        host.wait_for(text)

    def assertSameScreen(self, host, point):
        host_rows = host.rows()
        page_rows = self.browser.screen_rows()
        for row, (page, shown) in enumerate(zip(page_rows, host_rows)):
            self.assertEqual(page, shown, f"row {row + 1} {point}")
        self.assertEqual(len(page_rows), len(host_rows), point)

    def assertSameScreenSoon(self, host, point):
        """Both screens alike once the keys typed to each have been read."""
        def alike():
            host.run.pump(0.05)
            return self.browser.screen_rows() == host.rows() and \
                self.browser.cursor() == host.cursor()
        try:
            page_browser.wait_until(point, alike, timeout=10)
        except AssertionError:
            self.assertSameScreen(host, point)
            self.assertSameCursor(host, point)
            raise

    def assertSameCursor(self, host, point):
        self.assertEqual(self.browser.cursor(), host.cursor(), f"the cursor {point}")

    def assertHostPictures(self, tail, files=None, sample=True):
        expected = host_files(tail, files, sample)
        pictures = self.browser.pictures()
        written = {name: data for name, data in expected.items()
                   if name.upper().endswith(".BMP")}
        self.assertEqual(sorted(name for name, _ in pictures), sorted(written))
        for name, decoded in pictures:
            # An empty file has no picture to show; every other one decodes.
            self.assertEqual(decoded, None if written[name] == b"" else True, name)
        self.assertEqual(self.browser.download_all(), written)

    def run_to_its_end(self):
        # Run, to the program's last key, and out by it.
        self.browser.element("run").click()
        self.browser.wait_for_text(STRIKE)
        self.browser.type_on_screen("q")
        self.assertEqual(self.browser.wait_for_status(), "exit status 0")

    def run_sample_with_tail(self, url, touch=False):
        if touch:
            self.browser.view(390, 844, True)
        host = HostScreen(["SPOT.PET"], STRIKE)
        try:
            self.start(url, [SAMPLE], "SPOT.PET")
            self.wait_for_both(host, STRIKE)
            self.assertSameScreen(host, "at the final key")
            self.assertSameCursor(host, "at the final key")
            self.end_both(host, 0, touch)
        finally:
            host.close()
        self.assertHostPictures("SPOT.PET")

    def test_tail_from_the_server(self):
        self.browser.requested_urls()
        self.run_sample_with_tail(self.server.url)
        # The page's own address, and what it makes itself (its worker, its
        # pictures); nothing else but the browser's own pages.
        for url in self.browser.requested_urls():
            self.assertTrue(url.startswith((self.server.url, "blob:" + self.server.url[:-1],
                                            "data:", "chrome:")), url)

    def test_tail_from_a_local_file(self):
        self.run_sample_with_tail("file://" + web_support.PAGE, touch=True)

    def program_chosen(self):
        return self.browser.driver.find_element(
            page_browser.By.TAG_NAME, "body").get_attribute("data-program")

    def test_the_portable_program_where_webassembly_has_no_simd(self):
        # Chromium has WebAssembly SIMD: the page runs the program built
        # with it. A browser whose WebAssembly refuses the page's SIMD probe
        # gets the portable program, with the same screens and pictures.
        self.browser.open(self.server.url)
        self.assertEqual(self.program_chosen(), "simd")
        driver = self.browser.driver
        added = driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {
            "source": "WebAssembly.validate = function() { return false; };"})
        try:
            self.run_sample_with_tail(self.server.url)
            self.assertEqual(self.program_chosen(), "portable")
        finally:
            driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument",
                                   {"identifier": added["identifier"]})

    def test_name_typed_on_the_screen(self):
        host = HostScreen([], PROMPT.rstrip())
        try:
            self.start(self.server.url, [SAMPLE], "")
            self.wait_for_both(host, PROMPT.rstrip())
            self.assertSameScreen(host, "at the prompt")
            self.assertSameCursor(host, "at the prompt")
            self.browser.type_on_screen("spot.pet")
            host.run.send(b"spot.pet")
            self.wait_for_both(host, "spot.pet")
            self.assertSameScreen(host, "with the name typed")
            self.assertSameCursor(host, "with the name typed")
            self.browser.type_on_screen(Keys.ENTER)
            host.run.send(b"\r")
            self.wait_for_both(host, STRIKE)
            self.assertSameScreen(host, "at the final key")
            self.end_both(host, 0)
        finally:
            host.close()
        self.assertHostPictures("spot.pet")

    def test_screen_scrolls_and_line_editing(self):
        # A name with a comma out of quotes is asked again: the screen fills
        # and scrolls. The line editor's keys move and delete as at the host.
        host = HostScreen([], PROMPT.rstrip())
        try:
            self.start(self.server.url, [], "")
            self.wait_for_both(host, PROMPT.rstrip())
            for _ in range(10):
                self.browser.type_on_screen("a,b", Keys.ENTER)
                host.run.send(b"a,b\r")
            self.browser.type_on_screen("spxt.pet", Keys.LEFT * 5, Keys.BACKSPACE, "o",
                                        Keys.HOME, Keys.DELETE, "S")
            host.run.send(b"spxt.pet" + b"\x1b[D" * 5 + b"\x7fo\x1b[H\x1b[3~S")
            self.assertSameScreenSoon(host, "after the screen scrolled")
            self.assertSameCursor(host, "after the screen scrolled")
            self.browser.type_on_screen(Keys.ESCAPE, "exit", Keys.ENTER)
            # A lone Esc at a terminal is told from Alt by the pause after it.
            host.run.send(b"\x1b", pause=0.3)
            host.run.send(b"exit\r")
            self.wait_for_both(host, STRIKE)
            self.assertSameScreen(host, "after the exit word")
            self.end_both(host, 0)
        finally:
            host.close()

    def test_break_key_at_the_prompt(self):
        host = HostScreen([], PROMPT.rstrip())
        try:
            self.start(self.server.url, [], "")
            self.wait_for_both(host, PROMPT.rstrip())
            self.browser.type_on_screen("SP")
            self.browser.type_on_screen(Keys.CONTROL, "c")
            host.run.send(b"SP\x03")
            self.wait_for_both(host, "*Break*")
            self.wait_for_both(host, "Hit any key to return to system")
            self.assertSameScreen(host, "at the break")
            self.end_both(host, 130)
        finally:
            host.close()
        self.assertEqual(self.browser.pictures(), [])

    def test_a_file_that_is_not_a_wexa_file(self):
        notes = os.path.join(self.scratch, "NOTES.TXT")
        with open(notes, "wb") as f:
            f.write(b"No pictures in here, only words.\n" * 300)
        host = HostScreen(["NOTES.TXT"], STRIKE, folder=self.scratch)
        try:
            # Beside the sample: the chosen files are placed side by side,
            # and only the files the program writes are offered.
            self.start(self.server.url, [notes, SAMPLE], "NOTES.TXT")
            self.wait_for_both(host, STRIKE)
            self.assertSameScreen(host, "at the final key")
            self.end_both(host, 0)
        finally:
            host.close()
        with open(notes, "rb") as f:
            self.assertHostPictures("NOTES.TXT", {"NOTES.TXT": f.read()}, sample=False)

    def test_a_chosen_file_gone_before_it_is_read(self):
        # The browser can no longer read it: the program's read fails as a
        # disk's does, with its report line, and the page runs on.
        gone = os.path.join(self.scratch, "GONE.PET")
        shutil.copy(SAMPLE, gone)
        self.browser.open(self.server.url)
        self.browser.choose(gone)
        os.unlink(gone)
        self.browser.run("GONE.PET")
        self.browser.wait_for_text("Device I/O error in module WEXAIMGR")
        self.browser.press_when_waited_for("q")
        self.assertEqual(self.browser.wait_for_status(), "exit status 57")
        self.assertEqual([name for name, _ in self.browser.pictures()], ["GONE.BMP"])

    def test_a_picture_named_as_a_chosen_file(self):
        # As on a disk: the new picture replaces the chosen file of its name
        # in the program's folder, and the user's own file stays as it was.
        old = os.path.join(self.scratch, "SPOT.BMP")
        with open(old, "wb") as f:
            f.write(b"an older picture")
        self.start(self.server.url, [SAMPLE, old], "SPOT.PET")
        self.browser.wait_for_text(STRIKE)
        self.browser.type_on_screen("q")
        self.assertEqual(self.browser.wait_for_status(), "exit status 0")
        self.assertHostPictures("SPOT.PET", {"SPOT.BMP": b"an older picture"})
        with open(old, "rb") as f:
            self.assertEqual(f.read(), b"an older picture")

    def test_the_whole_flow_without_typing(self):
        # Choose, Run, a key (or Enter tapped): the file name is the chosen
        # file's, and at the end the status and the pictures are in view,
        # with nothing wider than the view.
        for width, height, touch in ((1280, 720, False), (390, 844, True), (360, 640, True)):
            with self.subTest(view=f"{width}x{height}"):
                self.browser.view(width, height, touch)
                self.browser.open(self.server.url)
                self.browser.choose(SAMPLE)
                self.assertEqual(self.browser.element("tail").get_attribute("value"), "SPOT.PET")
                self.assertIn("SPOT.PET", self.browser.element("dos-name").text)
                self.browser.element("run").click()
                self.browser.wait_for_text(STRIKE)
                layout = self.browser.layout()
                self.assertFalse(layout["overflow"], layout)
                self.assertTrue(layout["screenFits"], layout)
                self.assertEqual(layout["touchKeys"], touch, layout)
                if touch:
                    self.browser.wait_for_key_wait()
                    self.browser.tap(".touch-keys button[data-key=Enter]")
                else:
                    self.browser.type_on_screen("q")
                self.assertEqual(self.browser.wait_for_status(), "exit status 0")
                # The outcome is scrolled into view once the pictures decode.
                page_browser.wait_until("the outcome in view", lambda: (
                    lambda found: found["statusInView"] and found["picturesInView"])(
                        self.browser.layout()), timeout=10)
                layout = self.browser.layout()
                self.assertFalse(layout["overflow"], layout)
                self.assertIn("Strike any key to close...",
                              [row.rstrip() for row in self.browser.screen_rows()])
                self.assertHostPictures("SPOT.PET")

    def test_several_files_pick_the_one_to_run(self):
        notes = os.path.join(self.scratch, "NOTES.TXT")
        with open(notes, "wb") as f:
            f.write(b"no pictures here\n")
        self.browser.open(self.server.url)
        self.browser.choose(notes, SAMPLE)
        radios = self.browser.driver.find_elements(page_browser.By.NAME, "run-file")
        self.assertEqual([radio.get_attribute("value") for radio in radios],
                         ["NOTES.TXT", "SPOT.PET"])
        self.assertEqual(self.browser.element("tail").get_attribute("value"), "NOTES.TXT")
        self.browser.driver.find_element(page_browser.By.XPATH,
                                         "//label[input[@value='SPOT.PET']]").click()
        self.assertEqual(self.browser.element("tail").get_attribute("value"), "SPOT.PET")
        self.run_to_its_end()
        self.assertHostPictures("SPOT.PET")

    def test_a_dropped_file_runs_as_a_chosen_one(self):
        with open(SAMPLE, "rb") as f:
            sample = base64.b64encode(f.read()).decode()
        self.browser.open(self.server.url)
        self.browser.driver.execute_script("""
            const bytes = Uint8Array.from(atob(arguments[0]), c => c.charCodeAt(0));
            const dropped = new DataTransfer();
            dropped.items.add(new File([bytes], 'SPOT.PET'));
            document.getElementById('drop').dispatchEvent(
                new DragEvent('drop', {dataTransfer: dropped, bubbles: true, cancelable: true}));
            """, sample)
        self.assertEqual(self.browser.element("tail").get_attribute("value"), "SPOT.PET")
        self.run_to_its_end()
        self.assertHostPictures("SPOT.PET")

    def test_keys_with_no_code_or_an_unknown_one(self):
        # Soft keyboards and some layouts give keys no code the page knows:
        # each types the character its key holds, and a composed character
        # arrives whole. The name is typed at the prompt that way.
        name = "\u00e9a.pet"
        shutil.copy(SAMPLE, os.path.join(self.scratch, name))
        self.start(self.server.url, [os.path.join(self.scratch, name)], "")
        self.browser.wait_for_text(PROMPT.rstrip())
        self.browser.element("screen").click()
        self.browser.key_event("/", "IntlRo")
        self.browser.key_event("\\", "IntlYen")
        self.browser.key_event("\u65e5", "")
        self.browser.driver.execute_cdp_cmd("Input.imeSetComposition", {
            "text": "u\u0308", "selectionStart": 2, "selectionEnd": 2})
        self.browser.driver.execute_cdp_cmd("Input.insertText", {"text": "\u00fc"})
        # Text a soft keyboard gives with no key event of its own.
        self.browser.driver.execute_cdp_cmd("Input.insertText", {"text": "x"})
        self.browser.wait_for_text(PROMPT + "/\\\u2192\u00fcx")
        for _ in range(5):
            self.browser.key_event("Backspace", "Backspace")
        self.browser.key_event("\u00e9", "")
        self.browser.key_event("a", "Unidentified")
        for c in ".pet":
            self.browser.key_event(c, "")
        self.browser.wait_for_text(PROMPT + name)
        self.browser.key_event("Enter", "", "\r")
        self.browser.wait_for_text(STRIKE)
        self.browser.key_event("q", "")
        self.assertEqual(self.browser.wait_for_status(), "exit status 0")
        with open(SAMPLE, "rb") as f:
            self.assertHostPictures(name, {name: f.read()}, sample=False)

    def test_names_no_folder_can_hold(self):
        # An empty name, ".", "..", one with "/" and a second file of a name
        # (as dragged from a search's results) are left out, named on the
        # page, and the run goes on with the rest.
        self.browser.open(self.server.url)
        self.browser.choose(SAMPLE)
        self.browser.driver.execute_script("""
            const input = document.getElementById('files');
            const chosen = new DataTransfer();
            chosen.items.add(input.files[0]);
            for (const name of ['', '.', '..', 'a/b', 'SPOT.PET']) {
              chosen.items.add(new File(['not this one'], name));
            }
            input.files = chosen.files;
            input.dispatchEvent(new Event('change'));""")
        self.assertEqual(self.browser.element("tail").get_attribute("value"), "SPOT.PET")
        self.browser.element("run").click()
        self.browser.wait_for_text(STRIKE)
        line = self.browser.element("left-out").text
        for shown in ("a file with no name", '"." (', '".." (', '"a/b" (',
                      '"SPOT.PET" (a second file of that name)'):
            self.assertIn(shown, line)
        self.browser.type_on_screen("q")
        self.assertEqual(self.browser.wait_for_status(), "exit status 0")
        self.assertHostPictures("SPOT.PET")
        # And Run works again on the same page.
        self.run_to_its_end()

    def test_a_worker_that_fails_ends_the_run_in_words(self):
        # Whatever stops the program's worker, the page ends the run with a
        # status in words, and Run works again.
        self.browser.open(self.server.url)
        self.browser.choose(SAMPLE)
        self.browser.driver.execute_script("""
            window.RealWorker = window.Worker;
            window.Worker = function() {
              return new RealWorker(URL.createObjectURL(new Blob(
                  ['throw new Error("the worker broke")'], {type: 'text/javascript'})));
            };""")
        self.browser.element("run").click()
        self.assertEqual(self.browser.wait_for_status(), "failed")
        self.assertIn("the worker broke", self.browser.element("status-words").text)
        self.browser.driver.execute_script("window.Worker = window.RealWorker;")
        self.run_to_its_end()
        self.assertHostPictures("SPOT.PET")

    def test_a_file_too_large_for_memory(self):
        # 256 MiB, the sample at its very end: the program's memory is 16 MiB
        # and cannot grow, so the file is read where it lies, by slices.
        big = os.path.join(self.scratch, "BIG.PET")
        with open(big, "wb") as f:
            f.truncate(256 * 1024 * 1024)
            f.seek(0, os.SEEK_END)
            with open(SAMPLE, "rb") as sample:
                f.write(sample.read())
        self.start(self.server.url, [big], "BIG.PET")
        # The page runs on while the program reads: it shows how far, and the
        # screen the program has printed so far.
        page_browser.wait_until("the read's progress",
                                lambda: "Reading BIG.PET" in self.browser.element("hint").text)
        self.assertEqual(self.browser.screen_rows()[0].rstrip(),
                         "Searching for bitmap(s) in: BIG.PET")
        self.browser.wait_for_text(STRIKE, timeout=240)
        self.assertIn("Finished.  Two Bitmaps Found & Repaired.",
                      [row.rstrip() for row in self.browser.screen_rows()])
        self.browser.press_when_waited_for("q")
        self.assertEqual(self.browser.wait_for_status(), "exit status 0")
        # The same pictures as the host takes from the sample, under the big
        # file's names.
        expected = host_files("SPOT.PET")
        self.assertEqual(self.browser.download_all(),
                         {"BIG.BMP": expected["SPOT.BMP"], "BI2.BMP": expected["SPO2.BMP"]})


if __name__ == "__main__":
    web_support.skip_unless_built()
    reason = page_browser.missing()
    if reason:
        print("SKIP: " + reason)
        sys.exit(77)
    pty_support.require_pyte()
    unittest.main()
