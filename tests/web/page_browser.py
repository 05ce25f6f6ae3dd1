"""The page in headless Chromium, driven through chromedriver (Debian's
chromium, chromium-driver and python3-selenium): served on 127.0.0.1 only,
or opened as a local file; a fresh profile each time, and nothing of
Chromium's own that reaches the network.
"""

import functools
import http.server
import json
import os
import shutil
import tempfile
import threading
import time

CHROMIUM = os.environ.get("WEXAIMGR_CHROMIUM") or shutil.which("chromium") or ""
CHROMEDRIVER = os.environ.get("WEXAIMGR_CHROMEDRIVER") or shutil.which("chromedriver") or ""
TIMEOUT = 30

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
except ImportError:
    webdriver = None


def missing():
    """Why the page cannot be driven here, or None."""
    if webdriver is None:
        return "python3-selenium is not installed"
    if not CHROMIUM:
        return "Chromium is not installed (Debian's chromium)"
    if not CHROMEDRIVER:
        return "chromedriver is not installed (Debian's chromium-driver)"
    return None


def wait_until(what, condition, timeout=TIMEOUT):
    """Polls condition until it gives a true value, up to a deadline."""
    end = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError(f"{what}: not within {timeout} s")
        time.sleep(0.05)


class Server:
    """A static server of folder on 127.0.0.1, on a free port."""

    def __init__(self, folder):
        handler = functools.partial(Quiet, directory=folder)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.url = "http://127.0.0.1:%d/" % self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class Browser:
    """One headless Chromium; downloads go to a folder of its own."""

    def __init__(self):
        self.profile = tempfile.mkdtemp(prefix="wexa-chromium-")
        self.downloads = tempfile.mkdtemp(prefix="wexa-downloads-")
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        arguments = ["--headless=new", "--disable-gpu", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--user-data-dir=" + self.profile,
                     "--window-size=1200,1100"]
        # Chromium's sandbox refuses to start as root; nowhere else is it left out.
        if os.geteuid() == 0:
            arguments.append("--no-sandbox")
        for argument in arguments:
            options.add_argument(argument)
        # Every request the browser makes is logged, so that a test can see
        # what the page loaded.
        options.set_capability("goog:loggingPrefs", {"performance": "ALL"})
        options.add_experimental_option("prefs", {
            "download.default_directory": self.downloads,
            "download.prompt_for_download": False,
        })
        self.driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
        self.driver.execute_cdp_cmd("Page.setDownloadBehavior",
                                    {"behavior": "allow", "downloadPath": self.downloads})

    def close(self):
        try:
            self.driver.quit()
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)
            shutil.rmtree(self.downloads, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def open(self, url):
        self.driver.get(url)
        wait_until("the page's screen", lambda: len(self.screen_rows()) == 25)

    def requested_urls(self):
        """The URL of every request since the last call."""
        urls = []
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Network.requestWillBeSent":
                urls.append(message["params"]["request"]["url"])
        return urls

    def element(self, name):
        return self.driver.find_element(By.ID, name)

    def choose(self, *paths):
        self.element("files").send_keys("\n".join(paths))

    def run(self, tail=""):
        field = self.element("tail")
        field.clear()
        if tail:
            field.send_keys(tail)
        self.element("run").click()

    def wait_for_key_wait(self, timeout=TIMEOUT):
        """Waits until the program waits for a key (the screen says so)."""
        wait_until("the program's wait for a key", lambda: self.driver.execute_script(
            "return document.getElementById('screen').classList.contains('waiting');"), timeout)

    def press_when_waited_for(self, *keys):
        self.wait_for_key_wait()
        self.type_on_screen(*keys)

    def type_on_screen(self, *keys):
        """Clicks the screen, as a person does, and types to what has the
        focus then: the page's text field for the keys."""
        self.element("screen").click()
        active = self.driver.switch_to.active_element
        if active.get_attribute("id") != "keys":
            raise AssertionError("a click on the screen focused no text field: %r" %
                                 active.get_attribute("outerHTML")[:200])
        active.send_keys(*keys)

    def key_event(self, key, code="", text=None):
        """A key pressed and released as the browser's input gives it: key is
        KeyboardEvent.key, code KeyboardEvent.code (empty: none, as soft
        keyboards send), text the text it types."""
        text = key if text is None and len(key) == 1 else text or ""
        down = {"type": "keyDown" if text else "rawKeyDown", "key": key, "code": code,
                "text": text, "unmodifiedText": text}
        self.driver.execute_cdp_cmd("Input.dispatchKeyEvent", down)
        self.driver.execute_cdp_cmd("Input.dispatchKeyEvent",
                                    {"type": "keyUp", "key": key, "code": code})

    def tap(self, css):
        """A finger's tap on the element css names, where it lies in view."""
        x, y = self.driver.execute_script("""
            const element = document.querySelector(arguments[0]);
            element.scrollIntoView({block: 'nearest'});
            const box = element.getBoundingClientRect();
            return [box.left + box.width / 2, box.top + box.height / 2];""", css)
        point = {"x": x, "y": y}
        self.driver.execute_cdp_cmd("Input.dispatchTouchEvent",
                                    {"type": "touchStart", "touchPoints": [point]})
        self.driver.execute_cdp_cmd("Input.dispatchTouchEvent",
                                    {"type": "touchEnd", "touchPoints": []})

    def view(self, width, height, touch):
        """The page as a screen of width x height CSS pixels shows it, a
        touch screen (a coarse pointer) or not."""
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 1, "mobile": touch})
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled",
                                    {"enabled": touch, "maxTouchPoints": 1})

    def plain_view(self):
        self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled",
                                    {"enabled": False, "maxTouchPoints": 1})

    def layout(self):
        """What a person sees of the page: its width against the view's, and
        whether the status and each picture lie wholly in view."""
        return self.driver.execute_script("""
            function inView(element) {
              const box = element.getBoundingClientRect();
              return box.top >= 0 && box.left >= 0 && box.bottom <= innerHeight &&
                  box.right <= innerWidth && box.height > 0;
            }
            const pictures = Array.from(document.querySelectorAll('#pictures figure'));
            return {
              overflow: document.documentElement.scrollWidth > innerWidth,
              screenFits: document.getElementById('screen').scrollWidth <=
                  document.getElementById('screen').clientWidth,
              statusInView: inView(document.getElementById('status')),
              picturesInView: pictures.length > 0 && pictures.every(inView),
              touchKeys: getComputedStyle(document.querySelector('.touch-keys')).display !== 'none',
            };""")

    def screen_rows(self):
        return self.driver.execute_script(
            "return Array.from(document.querySelectorAll('#screen .row'), r => r.textContent);")

    def cursor(self):
        """The cursor's row and column from 0, or None where it does not show."""
        return self.driver.execute_script("""
            const rows = Array.from(document.querySelectorAll('#screen .row'));
            for (let row = 0; row < rows.length; ++row) {
              let column = 0;
              for (const span of rows[row].children) {
                if (span.classList.contains('cursor')) return [row, column];
                column += span.textContent.length;
              }
            }
            return null;""")

    def wait_for_text(self, text, timeout=TIMEOUT):
        return wait_until(f"{text!r} on the page's screen",
                          lambda: any(text in row for row in self.screen_rows()), timeout)

    def status(self):
        return self.element("status").text

    def wait_for_status(self, timeout=TIMEOUT):
        return wait_until("the exit status",
                          lambda: self.status().startswith(("exit status", "failed")) and
                          self.status(), timeout)

    def pictures(self):
        """Each written file's download name, and whether its image decoded."""
        return self.driver.execute_script("""
            return Array.from(document.querySelectorAll('#pictures figure'), f => {
              const link = f.querySelector('a[download]');
              const image = f.querySelector('img');
              return [link.getAttribute('download'),
                      image === null ? null : image.complete && image.naturalWidth > 0];
            });""")

    def download_all(self):
        """Clicks every download link; the downloaded files' bytes by name."""
        # A folder of their own each time: a late file of an earlier call
        # never makes the browser rename one of these.
        folder = tempfile.mkdtemp(dir=self.downloads)
        self.driver.execute_cdp_cmd("Page.setDownloadBehavior",
                                    {"behavior": "allow", "downloadPath": folder})
        links = self.driver.find_elements(By.CSS_SELECTOR, "#pictures a[download]")
        names = [link.get_attribute("download") for link in links]
        # Clicked by script: the page scrolls its outcome into view a moment
        # after the pictures decode, and a pointer's click aimed at a link
        # while the page moves can land beside it.
        for link in links:
            self.driver.execute_script("arguments[0].click();", link)

        def done():
            present = os.listdir(folder)
            return all(name in present for name in names) and \
                not any(name.endswith(".crdownload") for name in present)
        wait_until("the downloads", done)
        found = {}
        for name in names:
            with open(os.path.join(folder, name), "rb") as f:
                found[name] = f.read()
        return found
