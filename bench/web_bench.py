#!/usr/bin/python3
"""The page's speed on a large chosen file, in headless Chromium.

For each input, side by side, medians over --runs runs:

- the page: the file chosen, Run pressed, until the program waits for its
  last key (the file read and scanned, the pictures written), timed in the
  page from the click;
- a worker of the same page reading the same File with FileReaderSync in
  16 MiB slices and nothing else, the fastest a page reads a File;

and the ratio of the two. Needs `make web` (build-web/index.html) and
Debian's chromium, chromium-driver and python3-selenium.

    make web && bench/web_bench.py [--runs 7] [--size-mib 256]
"""

import argparse
import os
import statistics
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(SOURCE, "tests", "web"))
sys.path.insert(0, os.path.join(SOURCE, "tests", "e2e"))
sys.path.insert(0, os.path.join(SOURCE, "tests", "dos"))

import page_browser  # noqa: E402

SAMPLE = os.path.join(SOURCE, "examples", "SPOT.PET")

PAGE_RUN = """
const done = arguments[arguments.length - 1];
const screen = document.getElementById('screen');
const start = performance.now();
const seen = new MutationObserver(function() {
  if (screen.classList.contains('waiting')) {
    seen.disconnect();
    done(performance.now() - start);
  }
});
seen.observe(screen, {attributes: true, attributeFilter: ['class']});
document.getElementById('run').click();
"""

WORKER_READ = """
const done = arguments[arguments.length - 1];
const file = document.getElementById('files').files[0];
const source = "onmessage = function(event) {" +
    "  const file = event.data; const reader = new FileReaderSync();" +
    "  const start = performance.now(); let total = 0;" +
    "  for (let at = 0; at < file.size; at += 16 * 1024 * 1024) {" +
    "    total += reader.readAsArrayBuffer(file.slice(at, at + 16 * 1024 * 1024)).byteLength;" +
    "  }" +
    "  postMessage([performance.now() - start, total]);" +
    "};";
const url = URL.createObjectURL(new Blob([source], {type: 'text/javascript'}));
const started = performance.now();
const worker = new Worker(url);
worker.onmessage = function(event) {
  worker.terminate();
  done([performance.now() - started, event.data[0], event.data[1]]);
};
worker.postMessage(file);
"""


def make_inputs(folder, size):
    """BIG.PET (zero bytes, the sample at the end) and RANDOM.PET (random
    bytes, the sample at the end), each size bytes and the sample."""
    with open(SAMPLE, "rb") as f:
        sample = f.read()
    inputs = {}
    path = os.path.join(folder, "ZEROS.PET")
    with open(path, "wb") as f:
        f.truncate(size)
        f.seek(size)
        f.write(sample)
    inputs["zeros"] = path
    path = os.path.join(folder, "RANDOM.PET")
    with open(path, "wb") as f:
        left = size
        while left > 0:
            chunk = min(left, 16 * 1024 * 1024)
            f.write(os.urandom(chunk))
            left -= chunk
        f.write(sample)
    inputs["random"] = path
    return inputs


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--size-mib", type=int, default=256)
    parser.add_argument("--page", default=os.path.join(SOURCE, "build-web", "index.html"))
    options = parser.parse_args()
    reason = page_browser.missing()
    if reason:
        sys.exit(reason)
    if not os.path.exists(options.page):
        sys.exit(f"{options.page} is not built: make web")
    work = tempfile.mkdtemp(prefix="wexa-web-bench-")
    server = page_browser.Server(os.path.dirname(options.page))
    try:
        inputs = make_inputs(work, options.size_mib * 1024 * 1024)
        with page_browser.Browser() as browser:
            driver = browser.driver
            driver.set_script_timeout(300)
            print(f"{'input':8} {'page s':>8} {'worker read s':>14} {'page / read':>12}")
            for label, path in inputs.items():
                pages, reads = [], []
                for _ in range(options.runs + 1):
                    browser.open(server.url + os.path.basename(options.page))
                    browser.choose(path)
                    pages.append(driver.execute_async_script(PAGE_RUN) / 1000)
                    browser.type_on_screen("q")
                    browser.wait_for_status(timeout=60)
                    whole, _, total = driver.execute_async_script(WORKER_READ)
                    if total != os.path.getsize(path):
                        sys.exit(f"the worker read {total} bytes of {path}")
                    reads.append(whole / 1000)
                # The first of each is a warm-up: the file comes into the
                # system's cache.
                page, read = statistics.median(pages[1:]), statistics.median(reads[1:])
                print(f"{label:8} {page:8.3f} {read:14.3f} {page / read:11.2f}x")
    finally:
        server.close()
        for name in os.listdir(work):
            os.unlink(os.path.join(work, name))
        os.rmdir(work)


if __name__ == "__main__":
    main()
