#!/usr/bin/env python3
"""Each package of dist/ installed or unpacked as a person would, and run on
the bundled sample: every one must write the host program's two pictures
byte for byte (make dist-check).

- the Debian package: lintian, then dpkg -i into a throwaway copy of this
  system (an overlay of / in a mount namespace, entered with chroot), run
  there, and removed again; the arm64 package: lintian;
- the Linux tarball: unpacked and run, and run once more alone in an empty
  root, which only a static program can; the aarch64 tarball: unpacked and
  run under qemu-aarch64 (Debian's qemu-user), its program static;
- the Windows zip: unpacked and run under Wine in a prefix of its own, from
  cmd's folder and as a file dropped on it;
- the DOS zip: its names and texts as DOS wants them, unpacked onto a DOSBox
  drive and run there;
- the web zip: unpacked, its page opened as a local file in headless
  Chromium, the sample chosen and run, and the pictures downloaded.

The host program is build/wexaimgr (WEXAIMGR names another); the packages
are in dist/ (WEXAIMGR_DIST), of the version build-dist/ was configured with.
"""

import glob
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
import unittest
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(SOURCE, "tests", "dos"))
sys.path.insert(0, os.path.join(SOURCE, "tests", "windows"))
sys.path.insert(0, os.path.join(SOURCE, "tests", "web"))

DIST = os.environ.get("WEXAIMGR_DIST", os.path.join(SOURCE, "dist"))
SAMPLE = os.path.join(SOURCE, "examples", "SPOT.PET")
TIMEOUT = 120
PICTURES = ("SPOT.BMP", "SPO2.BMP")


def read_version():
    with open(os.path.join(SOURCE, "build-dist", "linux", "version.txt")) as f:
        return f.read().strip()


VERSION = read_version()


def package(name):
    path = os.path.join(DIST, name.format(version=VERSION))
    if not os.path.isfile(path):
        raise AssertionError(f"{path} is missing: run make dist")
    return path


def host_pictures():
    """The pictures the host program writes for the sample."""
    import dosbox_support
    status, _, files = dosbox_support.run_host("SPOT.PET", b"")
    assert status == 0, f"the host program ended with {status}"
    return {name: files[name] for name in PICTURES}


HOST = host_pictures()


def run(command, **kwargs):
    kwargs.setdefault("stdin", subprocess.DEVNULL)
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          timeout=TIMEOUT, **kwargs)


class Scratch(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="wexa-dist-")
        self.addCleanup(shutil.rmtree, self.scratch, ignore_errors=True)

    def folder(self, *parts):
        path = os.path.join(self.scratch, *parts)
        os.makedirs(path, exist_ok=True)
        return path

    def assertHostPictures(self, folder, names=PICTURES):
        """The folder holds the host's two pictures (under names)."""
        for name, host in zip(names, PICTURES):
            with self.subTest(picture=name):
                with open(os.path.join(folder, name), "rb") as f:
                    self.assertEqual(f.read(), HOST[host])

    def assertSample(self, data):
        with open(SAMPLE, "rb") as f:
            self.assertEqual(data, f.read(), "SPOT.PET is not the sample")

    def assertCrlfText(self, data, name):
        self.assertNotIn(b"\r\r", data, name)
        self.assertEqual(data.count(b"\n"), data.count(b"\r\n"), name + ": a bare LF")
        self.assertEqual(data.count(b"\r"), data.count(b"\r\n"), name + ": a bare CR")
        self.assertTrue(data.endswith(b"\r\n"), name)
        self.assertNotIn(b"@VERSION@", data, name)


class DebianPackage(Scratch):
    def test_lintian_finds_no_error_and_no_warning(self):
        for architecture in ("amd64", "arm64"):
            with self.subTest(architecture=architecture):
                done = run(["lintian", "--pedantic",
                            package("wexaimgr_{version}_" + architecture + ".deb")])
                found = [line for line in done.stdout.decode().splitlines()
                         if re.match(r"^[EW]: ", line)]
                self.assertEqual(found, [], done.stdout.decode())

    def test_arm64_package_holds_an_arm64_program(self):
        deb = package("wexaimgr_{version}_arm64.deb")
        fields = run(["dpkg-deb", "--field", deb, "Architecture", "Depends"]).stdout.decode()
        self.assertIn("Architecture: arm64", fields)
        self.assertIn("libc6", fields)
        unpacked = self.folder("arm64")
        subprocess.run(["dpkg-deb", "-x", deb, unpacked], check=True, timeout=TIMEOUT)
        with open(os.path.join(unpacked, "usr", "bin", "wexaimgr"), "rb") as f:
            header = f.read(20)
        self.assertEqual(header[:4], b"\x7fELF")
        self.assertEqual(int.from_bytes(header[18:20], "little"), 183)  # EM_AARCH64

    def test_installed_by_dpkg_runs_and_is_removed(self):
        deb = package("wexaimgr_{version}_amd64.deb")
        upper, work, root = (self.folder(n) for n in ("upper", "work", "root"))
        # What the throwaway system sees in /tmp: the package and the sample.
        inbox = os.path.join(upper, "tmp", "wexa-dist")
        os.makedirs(os.path.join(inbox, "run"))
        shutil.copy(deb, inbox)
        shutil.copy(SAMPLE, os.path.join(inbox, "run", "SPOT.PET"))
        steps = f"""
set -e
mount -t overlay overlay -o lowerdir=/,upperdir={upper},workdir={work} {root}
mount --rbind /dev {root}/dev
mount -t proc proc {root}/proc
in_root() {{ chroot {root} /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin "$@"; }}
if in_root test -e /usr/bin/wexaimgr; then echo "already installed"; exit 1; fi
in_root dpkg -i /tmp/wexa-dist/{os.path.basename(deb)}
echo "== status"; in_root dpkg-query -W -f='${{Status}} ${{Version}}\\n' wexaimgr
echo "== files"; in_root dpkg -L wexaimgr
echo "== run"
in_root sh -c 'cd /tmp/wexa-dist/run && wexaimgr SPOT.PET </dev/null >OUT.TXT; echo "status $?"'
in_root man -w wexaimgr
in_root dpkg -r wexaimgr
echo "== removed"; in_root sh -c 'test ! -e /usr/bin/wexaimgr && echo gone'
"""
        command = ["unshare", "--mount", "--propagation", "private", "sh", "-c", steps]
        if os.getuid() != 0:
            command[1:1] = ["--user", "--map-root-user"]
        done = run(command)
        log = done.stdout.decode(errors="replace")
        self.assertEqual(done.returncode, 0, log)
        self.assertIn(f"install ok installed {VERSION}", log)
        for path in ("/usr/bin/wexaimgr", "/usr/share/man/man1/wexaimgr.1.gz",
                     "/usr/share/doc/wexaimgr/copyright",
                     "/usr/share/doc/wexaimgr/changelog.gz", "/usr/share/doc/wexaimgr/README",
                     "/usr/share/doc/wexaimgr/examples/SPOT.PET"):
            self.assertIn("\n" + path + "\n", log)
        self.assertIn("status 0", log)
        self.assertIn("\ngone\n", log)
        self.assertHostPictures(os.path.join(inbox, "run"))


class LinuxTarball(Scratch):
    LIBRARIES = ("glibc", "libstdc++", "libgcc", "libtinfo")
    LICENCES = ("glibc.copyright", "gcc.copyright", "ncurses.copyright", "LGPL-2.1", "GPL-3")
    # The machine, how its programs run here, and the compiler that links
    # the relink kit for it.
    machine = "x86_64"
    runner = []
    compiler = "g++"

    def unpack(self):
        name = f"wexaimgr-{VERSION}-linux-{self.machine}"
        with tarfile.open(package(name + ".tar.gz")) as tar:
            members = tar.getmembers()
            names = sorted(m.name for m in members)
            outside = [n for n in names if not n.startswith(f"{name}/relink/")]
            self.assertEqual(outside, sorted(
                [name] + [f"{name}/{n}" for n in
                          ("LICENSE", "LICENSES", "README.TXT", "SPOT.PET", "relink",
                           "wexaimgr", "wexaimgr.1")]
                + [f"{name}/LICENSES/{n}" for n in ("README.TXT",) + self.LICENCES]))
            self.assertIn(f"{name}/relink/relink.sh", names)
            for member in members:
                self.assertEqual((member.uid, member.gid), (0, 0), member.name)
                self.assertEqual(member.mode, 0o755 if member.isdir() or member.name.endswith(
                    ("/wexaimgr", "/relink.sh")) else 0o644, member.name)
        target = self.folder("unpacked")
        subprocess.run(["tar", "-xzf", package(name + ".tar.gz"), "-C", target], check=True,
                       timeout=TIMEOUT)
        return os.path.join(target, name)

    def test_unpacked_program_runs(self):
        folder = self.unpack()
        work = self.folder("work")
        shutil.copy(os.path.join(folder, "SPOT.PET"), work)
        done = run(self.runner + [os.path.join(folder, "wexaimgr"), "SPOT.PET"], cwd=work)
        self.assertEqual(done.returncode, 0, done.stdout)
        self.assertHostPictures(work)
        with open(os.path.join(folder, "README.TXT")) as f:
            readme = f.read()
        self.assertIn(f"Version {VERSION}\n", readme)
        self.assertIn("./wexaimgr SPOT.PET", readme)
        self.assertIn(f"-linux-{self.machine}\n", readme)
        self.assertNotIn("@", readme)

    def test_every_library_linked_in_is_named_with_its_licence(self):
        folder = self.unpack()
        with open(os.path.join(folder, "LICENSES", "README.TXT")) as f:
            notice = f.read()
        for library in self.LIBRARIES:
            self.assertIn(library, notice)
        for licence in self.LICENCES:
            self.assertIn(licence, notice)
            self.assertGreater(os.path.getsize(os.path.join(folder, "LICENSES", licence)), 1000)
        self.assertNotIn("@", notice)
        with open(os.path.join(folder, "LICENSES", "gcc.copyright")) as f:
            self.assertIn("GCC RUNTIME LIBRARY EXCEPTION", f.read())

    def test_the_objects_link_again_into_a_program_that_runs(self):
        folder = self.unpack()
        done = run(["sh", os.path.join(folder, "relink", "relink.sh")],
                   env=dict(os.environ, CXX=self.compiler))
        self.assertEqual(done.returncode, 0, done.stdout)
        work = self.folder("work")
        shutil.copy(SAMPLE, work)
        done = run(self.runner + [os.path.join(folder, "relink", "wexaimgr"), "SPOT.PET"], cwd=work)
        self.assertEqual(done.returncode, 0, done.stdout)
        self.assertHostPictures(work)

    def test_program_needs_no_library(self):
        if os.getuid() != 0:
            self.skipTest("chroot needs root")
        folder = self.unpack()
        root = self.folder("root")
        shutil.copy(os.path.join(folder, "wexaimgr"), root)
        shutil.copy(SAMPLE, root)
        done = run(["chroot", root, "/wexaimgr", "SPOT.PET"], env={"PATH": os.environ["PATH"], "TERM": "dumb"})
        self.assertEqual(done.returncode, 0, done.stdout)
        self.assertHostPictures(root)


@unittest.skipUnless(shutil.which("qemu-aarch64"), "no qemu-aarch64 (Debian's qemu-user)")
class Aarch64Tarball(LinuxTarball):
    machine = "aarch64"
    runner = ["qemu-aarch64"]
    compiler = "aarch64-linux-gnu-g++"

    def test_program_needs_no_library(self):
        # The emulator needs libraries of its own in an empty root: the
        # program's headers say it asks for none, no loader and no library.
        program = os.path.join(self.unpack(), "wexaimgr")
        headers = run(["readelf", "-h", "-l", "-d", program]).stdout.decode()
        self.assertIn("AArch64", headers)
        self.assertNotIn("INTERP", headers)
        self.assertNotIn("(NEEDED)", headers)


class WindowsZip(Scratch):
    def test_names_and_texts(self):
        with zipfile.ZipFile(package("wexaimgr-{version}-windows-x86_64.zip")) as archive:
            self.assertEqual(archive.namelist(),
                             ["LICENSE.TXT", "README.TXT", "SPOT.PET", "WEXAIMGR.EXE"])
            self.assertSample(archive.read("SPOT.PET"))
            for name in ("LICENSE.TXT", "README.TXT"):
                data = archive.read(name)
                self.assertCrlfText(data, name)
                data.decode("ascii")
            self.assertIn(VERSION.encode(), archive.read("README.TXT"))

    def test_unpacked_program_runs_under_a_fresh_wine_prefix(self):
        import make_prefix
        import wine_support
        if not wine_support.WINE:
            self.fail("Wine is not installed (Debian's wine and wine64): tools/install-deps dist")
        prefix = os.path.join(self.scratch, "wineprefix")
        self.assertEqual(make_prefix.main("make", prefix), 0)
        self.addCleanup(make_prefix.main, "remove", prefix)
        wine_support.PREFIX = prefix
        folder = self.folder("unpacked")
        with zipfile.ZipFile(package("wexaimgr-{version}-windows-x86_64.zip")) as archive:
            archive.extractall(folder)
        program = os.path.join(folder, "WEXAIMGR.EXE")
        # From cmd, in the sample's folder.
        work = self.folder("work")
        shutil.copy(SAMPLE, work)
        status, stdout = wine_support.run(work, ["SPOT.PET"], program=program)
        self.assertEqual(status, 0, stdout)
        self.assertHostPictures(work)
        # Dropped on the program in Explorer: the file's whole path, in a
        # folder with a long name, from the program's own folder.
        pets = self.folder("My Wexa Files")
        shutil.copy(SAMPLE, pets)
        dropped = "Z:" + os.path.join(pets, "SPOT.PET").replace("/", "\\")
        status, stdout = wine_support.run(folder, [dropped], program=program)
        self.assertEqual(status, 0, stdout)
        self.assertHostPictures(pets)


class DosZip(Scratch):
    SHORT_NAME = re.compile(r"^[A-Z0-9_$~!#%&'(){}@^`-]{1,8}(\.[A-Z0-9_$~!#%&'(){}@^`-]{1,3})?$")

    def test_names_and_texts(self):
        with zipfile.ZipFile(package("wexaimgr-{version}-dos.zip")) as archive:
            names = archive.namelist()
            self.assertEqual(names, ["LICENSE.TXT", "README.TXT", "SPOT.PET", "WEXAIMGR.COM",
                                     "WEXAIMGR.LSM"])
            self.assertSample(archive.read("SPOT.PET"))
            for name in names:
                self.assertRegex(name, self.SHORT_NAME)
            for name in ("LICENSE.TXT", "README.TXT", "WEXAIMGR.LSM"):
                data = archive.read(name)
                self.assertCrlfText(data, name)
                # Code page 437: the text as written, each character one byte.
                with open(self.source_text(name), encoding="utf-8") as f:
                    source = f.read().replace("@VERSION@", VERSION)
                text = data.decode("cp437").replace("\r\n", "\n")
                if name == "WEXAIMGR.LSM":
                    source = re.sub(r"@DATE@", r"\\d{4}-\\d\\d-\\d\\d", re.escape(source))
                    self.assertRegex(text, "^" + source + "$")
                else:
                    self.assertEqual(text, source)
            lsm = archive.read("WEXAIMGR.LSM").decode("cp437")
            self.assertTrue(lsm.startswith("Begin4\r\n") and lsm.endswith("End\r\n"))
            fields = dict(re.findall(r"^([A-Za-z-]+):\s+(.*?)\r$", lsm, re.M))
            for field in ("Title", "Version", "Entered-date", "Description", "Author",
                          "Copying-policy"):
                self.assertIn(field, fields)
            self.assertEqual(fields["Version"], VERSION)
            # A site, where one is named, is a host and a folder, not a file.
            for field in ("Primary-site", "Alternate-site", "Original-site"):
                if field in fields:
                    self.assertRegex(fields[field], r"^[a-z0-9-]+(\.[a-z0-9-]+)+\s+/")

    @staticmethod
    def source_text(name):
        if name == "LICENSE.TXT":
            return os.path.join(SOURCE, "LICENSE")
        return os.path.join(SOURCE, "packaging", "dos", name)

    def test_unpacked_onto_a_dosbox_drive_runs(self):
        import dosbox_support
        if not dosbox_support.DOSBOX:
            self.fail("DOSBox is not installed (Debian's dosbox): tools/install-deps dist")
        with dosbox_support.Session(programs=()) as session:
            with zipfile.ZipFile(package("wexaimgr-{version}-dos.zip")) as archive:
                archive.extractall(session.d)
            outcome = session.run("SPOT.PET")
            self.assertEqual(outcome.status, 0, outcome.stdout)
            self.assertHostPictures(session.c)


class WebZip(Scratch):
    def unpack(self):
        name = f"wexaimgr-{VERSION}-web"
        with zipfile.ZipFile(package(name + ".zip")) as archive:
            self.assertEqual(archive.namelist(),
                             [f"{name}/LICENSE.TXT", f"{name}/SPOT.PET", f"{name}/index.html"])
            self.assertSample(archive.read(f"{name}/SPOT.PET"))
            folder = self.folder("unpacked")
            archive.extractall(folder)
        return os.path.join(folder, name)

    def test_unpacked_page_opened_as_a_local_file_runs(self):
        import page_browser
        reason = page_browser.missing()
        if reason:
            self.fail(reason + ": tools/install-deps dist")
        page = os.path.join(self.unpack(), "index.html")
        with page_browser.Browser() as browser:
            browser.open("file://" + page)
            # As a new user: choose, Run (the file name is the chosen
            # file's), a key.
            browser.choose(SAMPLE)
            browser.element("run").click()
            browser.press_when_waited_for("q")
            self.assertEqual(browser.wait_for_status(), "exit status 0")
            self.assertEqual(browser.download_all(), HOST)


if __name__ == "__main__":
    unittest.main()
