// The program's worker: it runs the module (createWexaimgr, which follows
// this script) on the files and the tail the page sends, hands the page the
// screen to draw, takes the keys typed on it, and at the end sends back the
// exit status and every file the program wrote.
//
// The chosen files stay the page's File objects: WORKERFS reads them as the
// program reads, in slices of SLICE_BYTES held in the worker (outside the
// program's memory, which stays fixed), so a large file is never in memory
// whole and is read at the browser's own speed. The module's rule
// (chosenFiles, chosen_files.js) places them in the program's folder.
'use strict';

// A read of a chosen file reads ahead this much at once: a browser reads a
// File fast in large slices and slowly in small ones.
const SLICE_BYTES = 16 * 1024 * 1024;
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
// The slice of a chosen file read last: its node, where it starts, its bytes.
let slice = {node: null, start: 0, bytes: null};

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

// The bytes of node from position on, as many as length at most, from the
// slice held, read anew where it lacks them.
function readSlice(node, buffer, offset, length, position) {
  if (position >= node.size) return 0;
  const held = slice.node === node && position >= slice.start &&
      position < slice.start + slice.bytes.length;
  if (!held) {
    slice = {node: null, start: 0, bytes: null};
    const end = Math.min(node.size, position + Math.max(SLICE_BYTES, length));
    const bytes = new FileReaderSync().readAsArrayBuffer(node.contents.slice(position, end));
    slice = {node: node, start: position, bytes: new Uint8Array(bytes)};
  }
  const from = position - slice.start;
  const count = Math.min(length, slice.bytes.length - from);
  buffer.set(slice.bytes.subarray(from, from + count), offset);
  return count;
}

function placeFiles(Module, files) {
  const FS = Module.FS;
  const WORKERFS = FS.filesystems.WORKERFS;
  // Each read of a chosen file tells the page how far it has come, so that
  // a long one shows, and sends the screen the program left waiting, which
  // no timer of the busy worker would send. A chosen file the browser can
  // no longer read (moved or changed on disk) fails as a disk does, not as
  // a script error.
  WORKERFS.stream_ops.read = function(stream, buffer, offset, length, position) {
    postScreen();
    const now = Date.now();
    if (now - lastProgressPost >= PROGRESS_INTERVAL_MS) {
      lastProgressPost = now;
      postMessage({type: 'progress', name: stream.node.name, position: position,
                   size: stream.node.size});
    }
    try {
      return readSlice(stream.node, buffer, offset, length, position);
    } catch (e) {
      if (e instanceof FS.ErrnoError) throw e;
      throw new FS.ErrnoError(29);  // EIO
    }
  };
  lastProgressPost = Date.now();
  const chosen = Module.chosenFiles;
  const sorted = chosen.sort(files);
  if (sorted.leftOut.length > 0) postMessage({type: 'left out', files: sorted.leftOut});
  chosen.place(sorted.kept, function(hidden) {
    FS.mount(WORKERFS, {files: sorted.kept}, hidden);
  });
}

// The files the program made or wrote in its folder (the chosen ones it
// left alone are links).
function writtenFiles(Module) {
  const FS = Module.FS;
  const folder = Module.chosenFiles.folder;
  const written = [];
  for (const name of FS.readdir(folder)) {
    if (name === '.' || name === '..') continue;
    const path = folder + '/' + name;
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
      try {
        postScreen();
        const written = writtenFiles(wexa.module);
        postMessage({type: 'ended', status: status, files: written},
                    written.map(function(file) { return file.bytes.buffer; }));
      } catch (e) {
        postMessage({type: 'failed', message: 'its files could not be collected: ' + e});
      }
    },
  };
  const settings = {
    wexa: wexa,
    preRun: [function(Module) {
      wexa.module = Module;
      try {
        placeFiles(Module, files);
      } catch (e) {
        // The program does not start; the page is told why.
        ended = true;
        postMessage({type: 'failed', message: 'the chosen files could not be placed: ' + e});
        throw e;
      }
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
    try {
      run(message.files, message.tail);
    } catch (e) {
      postMessage({type: 'failed', message: String(e)});
    }
  } else if (message.type === 'key') {
    keys.push(message.key);
    if (keyArrived !== null) {
      const arrived = keyArrived;
      keyArrived = null;
      arrived();
    }
  }
};
