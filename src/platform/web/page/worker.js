// The program's worker: it runs the module (createWexaimgr, which follows
// this script) on the files and the tail the page sends, hands the page the
// screen to draw, takes the keys typed on it, and at the end sends back the
// exit status and every file the program wrote.
//
// The chosen files stay the page's File objects: WORKERFS reads them by
// slices as the program reads, so a large file is never in memory whole.
// They are mounted read-only in /chosen and appear in the program's folder,
// /files, as links; the program writes its files beside them, in memory.
'use strict';

const FOLDER = '/files';
const CHOSEN = '/chosen';
// The screen goes to the page at most this often while the program runs on.
const SCREEN_INTERVAL_MS = 40;
// How far the program has read a large chosen file, at most this often.
const PROGRESS_INTERVAL_MS = 250;

const keys = [];
let keyArrived = null;
let lastScreenPost = 0;
let latestScreen = null;
let screenTimer = null;
let lastProgressPost = 0;

// The screen as the program last handed it (views of its memory, which
// never moves: it cannot grow), copied only as it goes to the page.
function postScreen() {
  if (latestScreen === null) return;
  const screen = latestScreen;
  postMessage({
    type: 'screen', cells: Uint16Array.from(screen.cells), glyphs: Uint16Array.from(screen.glyphs),
    rows: screen.rows, columns: screen.columns, cursorRow: screen.cursorRow,
    cursorColumn: screen.cursorColumn, cursorVisible: screen.cursorVisible
  });
  latestScreen = null;
  lastScreenPost = Date.now();
}

function placeFiles(Module, files) {
  const FS = Module.FS;
  const WORKERFS = FS.filesystems.WORKERFS;
  // Each read of a chosen file tells the page how far it has come, so that
  // a long one shows, and sends the screen the program left waiting, which
  // no timer of the busy worker would send. A chosen file the browser can
  // no longer read (moved or changed on disk) fails as a disk does, not as
  // a script error.
  const read = WORKERFS.stream_ops.read;
  WORKERFS.stream_ops.read = function(stream, buffer, offset, length, position) {
    postScreen();
    const now = Date.now();
    if (now - lastProgressPost >= PROGRESS_INTERVAL_MS) {
      lastProgressPost = now;
      postMessage({type: 'progress', name: stream.node.name, position: position,
                   size: stream.node.size});
    }
    try {
      return read.call(this, stream, buffer, offset, length, position);
    } catch (e) {
      if (e instanceof FS.ErrnoError) throw e;
      throw new FS.ErrnoError(29);  // EIO
    }
  };
  lastProgressPost = Date.now();
  FS.mkdir(CHOSEN);
  FS.mount(WORKERFS, {files: files}, CHOSEN);
  FS.mkdir(FOLDER);
  for (const file of files) {
    FS.chmod(CHOSEN + '/' + file.name, 0o444);
    FS.symlink(CHOSEN + '/' + file.name, FOLDER + '/' + file.name);
  }
  FS.chdir(FOLDER);
}

// The files the program made in its folder (the chosen ones are links).
function writtenFiles(FS) {
  const written = [];
  for (const name of FS.readdir(FOLDER)) {
    if (name === '.' || name === '..') continue;
    const path = FOLDER + '/' + name;
    const mode = FS.lstat(path).mode;
    if (FS.isFile(mode)) written.push({name: name, bytes: FS.readFile(path)});
  }
  return written;
}

function run(files, tail) {
  let ended = false;
  const wexa = {
    stdinIsConsole: true,
    stdoutIsConsole: true,
    tail: tail,
    writeStandardOutput() {},
    readStandardInput() { return -1; },
    showScreen(cells, glyphs, rows, columns, cursorRow, cursorColumn, cursorVisible, urgent) {
      latestScreen = {
        cells: cells, glyphs: glyphs, rows: rows, columns: columns, cursorRow: cursorRow,
        cursorColumn: cursorColumn, cursorVisible: cursorVisible
      };
      if (urgent || Date.now() - lastScreenPost >= SCREEN_INTERVAL_MS) {
        postScreen();
      } else if (screenTimer === null) {
        screenTimer = setTimeout(function() {
          screenTimer = null;
          postScreen();
        }, SCREEN_INTERVAL_MS);
      }
    },
    beep() { postMessage({type: 'beep'}); },
    takeKeyPress() { return keys.shift(); },
    dropKeyPresses() { keys.length = 0; },
    keyPressWaiting() {
      postMessage({type: 'waiting'});
      return new Promise(function(resolve) { keyArrived = resolve; });
    },
    ended(status) {
      ended = true;
      postScreen();
      const written = writtenFiles(wexa.module.FS);
      postMessage({type: 'ended', status: status, files: written},
                  written.map(function(file) { return file.bytes.buffer; }));
    },
  };
  const settings = {
    wexa: wexa,
    preRun: [function(Module) {
      wexa.module = Module;
      placeFiles(Module, files);
    }],
    print() {},
    printErr() {},
    onAbort(what) {
      if (!ended) postMessage({type: 'failed', message: String(what)});
    },
  };
  createWexaimgr(settings).catch(function(e) {
    if (!ended) postMessage({type: 'failed', message: String(e)});
  });
}

self.onmessage = function(event) {
  const message = event.data;
  if (message.type === 'run') {
    run(message.files, message.tail);
  } else if (message.type === 'key') {
    keys.push(message.key);
    if (keyArrived !== null) {
      const arrived = keyArrived;
      keyArrived = null;
      arrived();
    }
  }
};
