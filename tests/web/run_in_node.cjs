// Runs the page's program (build-web/wexaimgr.js) under node with standard
// input and output redirected, as a script runs the host program:
//
//   node run_in_node.js MODULE INPUT_FOLDER OUTPUT_FOLDER [TAIL]
//
// The input folder's files are placed as the page places chosen files (the
// module's own rule: read-only in a hidden folder, linked from the
// program's folder), its folders copied into the program's folder (in
// memory); standard input is this process's, the program's standard output
// goes to this process's, and at the end the program's folder is written to
// the output folder, and this process exits with the program's status.
'use strict';

const fs = require('fs');
const path = require('path');

const [modulePath, inputFolder, outputFolder, tail = ''] = process.argv.slice(2);

function copyIn(FS, from, to) {
  for (const entry of fs.readdirSync(from, {withFileTypes: true})) {
    const source = path.join(from, entry.name);
    const target = to + '/' + entry.name;
    if (entry.isDirectory()) {
      FS.mkdir(target);
      copyIn(FS, source, target);
    } else {
      FS.writeFile(target, fs.readFileSync(source));
    }
  }
}

// The program's folder as a disk would hold it: a chosen file's link as
// the file's bytes.
function copyOut(FS, from, to) {
  fs.mkdirSync(to, {recursive: true});
  for (const name of FS.readdir(from)) {
    if (name === '.' || name === '..') continue;
    const source = from + '/' + name;
    const target = path.join(to, name);
    if (FS.isDir(FS.stat(source).mode)) {
      copyOut(FS, source, target);
    } else {
      fs.writeFileSync(target, FS.readFile(source));
    }
  }
}

const input = fs.readFileSync(0);
let inputAt = 0;
const output = [];
let program = null;

const wexa = {
  stdinIsConsole: false,
  stdoutIsConsole: false,
  tail: tail,
  writeStandardOutput(byte) { output.push(byte); },
  readStandardInput() { return inputAt < input.length ? input[inputAt++] : -1; },
  showScreen() {},
  beep() {},
  takeKeyPress() { return undefined; },
  dropKeyPresses() {},
  keyPressWaiting() { throw new Error('the program waited for a key with no keyboard'); },
  ended(status) {
    copyOut(program.FS, program.chosenFiles.folder, outputFolder);
    process.stdout.write(Buffer.from(output), function() { process.exit(status); });
  },
};

const createWexaimgr = require(path.resolve(modulePath));
createWexaimgr({
  wexa: wexa,
  preRun: [function(Module) {
    program = Module;
    const FS = Module.FS;
    const entries = fs.readdirSync(inputFolder, {withFileTypes: true});
    const files = entries.filter(entry => !entry.isDirectory());
    const sorted = Module.chosenFiles.sort(files);
    if (sorted.leftOut.length > 0) throw new Error('left out: ' + JSON.stringify(sorted.leftOut));
    Module.chosenFiles.place(sorted.kept, function(hidden) {
      for (const entry of sorted.kept) {
        FS.writeFile(hidden + '/' + entry.name, fs.readFileSync(path.join(inputFolder, entry.name)));
      }
    });
    for (const entry of entries.filter(entry => entry.isDirectory())) {
      FS.mkdir(entry.name);
      copyIn(FS, path.join(inputFolder, entry.name), entry.name);
    }
  }],
  print() {},
  printErr(text) { process.stderr.write(text + '\n'); },
  // Emscripten's own handlers would exit first; the program's end exits.
  noExitRuntime: false,
}).catch(function(e) {
  process.stderr.write(String(e) + '\n');
  process.exit(99);
});
