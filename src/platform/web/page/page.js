// The page: the chosen files and the tail go to the program's worker on
// Run; the worker's screen is drawn as 25 rows of text; keys typed to the
// screen go to the program as the PC keyboard would give them; at the end
// the exit status and each file written, as a picture with its download.
'use strict';
(function() {
  const ROWS = 25;
  const COLUMNS = 80;
  // The 16 text colours of a PC's colour text mode.
  const PALETTE = [
    '#000000', '#0000aa', '#00aa00', '#00aaaa', '#aa0000', '#aa00aa', '#aa5500', '#aaaaaa',
    '#555555', '#5555ff', '#55ff55', '#55ffff', '#ff5555', '#ff55ff', '#ffff55', '#ffffff',
  ];
  // KeyboardEvent.code: the key's place on the keyboard, as the PC's scan code.
  const SCANS = {
    Escape: 0x01, Digit1: 0x02, Digit2: 0x03, Digit3: 0x04, Digit4: 0x05, Digit5: 0x06,
    Digit6: 0x07, Digit7: 0x08, Digit8: 0x09, Digit9: 0x0A, Digit0: 0x0B, Minus: 0x0C,
    Equal: 0x0D, Backspace: 0x0E, Tab: 0x0F, KeyQ: 0x10, KeyW: 0x11, KeyE: 0x12, KeyR: 0x13,
    KeyT: 0x14, KeyY: 0x15, KeyU: 0x16, KeyI: 0x17, KeyO: 0x18, KeyP: 0x19, BracketLeft: 0x1A,
    BracketRight: 0x1B, Enter: 0x1C, NumpadEnter: 0x1C, KeyA: 0x1E, KeyS: 0x1F, KeyD: 0x20,
    KeyF: 0x21, KeyG: 0x22, KeyH: 0x23, KeyJ: 0x24, KeyK: 0x25, KeyL: 0x26, Semicolon: 0x27,
    Quote: 0x28, Backquote: 0x29, Backslash: 0x2B, KeyZ: 0x2C, KeyX: 0x2D, KeyC: 0x2E,
    KeyV: 0x2F, KeyB: 0x30, KeyN: 0x31, KeyM: 0x32, Comma: 0x33, Period: 0x34, Slash: 0x35,
    NumpadDivide: 0x35, NumpadMultiply: 0x37, Space: 0x39, F1: 0x3B, F2: 0x3C, F3: 0x3D,
    F4: 0x3E, F5: 0x3F, F6: 0x40, F7: 0x41, F8: 0x42, F9: 0x43, F10: 0x44, Pause: 0x46,
    Numpad7: 0x47, Home: 0x47, Numpad8: 0x48, ArrowUp: 0x48, Numpad9: 0x49, PageUp: 0x49,
    NumpadSubtract: 0x4A, Numpad4: 0x4B, ArrowLeft: 0x4B, Numpad5: 0x4C, Numpad6: 0x4D,
    ArrowRight: 0x4D, NumpadAdd: 0x4E, Numpad1: 0x4F, End: 0x4F, Numpad2: 0x50, ArrowDown: 0x50,
    Numpad3: 0x51, PageDown: 0x51, Numpad0: 0x52, Insert: 0x52, NumpadDecimal: 0x53,
    Delete: 0x53, IntlBackslash: 0x56, F11: 0x57, F12: 0x58,
  };
  // Keys that type a character without a printable KeyboardEvent.key.
  const NAMED_CHARACTERS = {Enter: 13, Backspace: 8, Tab: 9, Escape: 27};

  const filesInput = document.getElementById('files');
  const drop = document.getElementById('drop');
  const chosenList = document.getElementById('chosen');
  const tailInput = document.getElementById('tail');
  const runButton = document.getElementById('run');
  const screen = document.getElementById('screen');
  const hint = document.getElementById('hint');
  const status = document.getElementById('status');
  const statusWords = document.getElementById('status-words');
  const pictures = document.getElementById('pictures');
  // The program with WebAssembly SIMD where the browser validates a
  // module that uses it (i8x16.splat, i8x16.popcnt), else the portable one.
  const simdProbe = new Uint8Array([
    0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1, 8, 0, 65, 0, 253,
    15, 253, 98, 11
  ]);
  const hasSimd = typeof WebAssembly === 'object' && WebAssembly.validate(simdProbe);
  const programSource =
      document.getElementById(hasSimd ? 'program' : 'portable-program').textContent;
  document.body.dataset.program = hasSimd ? 'simd' : 'portable';

  let programUrl = null;
  let worker = null;
  let pictureUrls = [];
  let audio = null;

  const rows = [];
  for (let row = 0; row < ROWS; ++row) {
    const line = document.createElement('div');
    line.className = 'row';
    line.textContent = ' '.repeat(COLUMNS);
    screen.appendChild(line);
    rows.push(line);
  }

  function sizeText(bytes) {
    if (bytes < 1024) return bytes + ' bytes';
    if (bytes < 1024 * 1024) return (bytes / 1024).toFixed(1) + ' KiB';
    return (bytes / (1024 * 1024)).toFixed(1) + ' MiB';
  }

  function showChosen() {
    chosenList.textContent = '';
    for (const file of filesInput.files) {
      const item = document.createElement('li');
      item.textContent = file.name + ' (' + sizeText(file.size) + ')';
      chosenList.appendChild(item);
    }
  }

  // One row of cells as runs of one attribute, the cursor's cell apart.
  function drawRow(line, cells, glyphs, from, cursorAt) {
    line.textContent = '';
    let start = 0;
    while (start < COLUMNS) {
      const attribute = cells[from + start] >> 8;
      let end = start + 1;
      if (start !== cursorAt) {
        while (end < COLUMNS && end !== cursorAt && (cells[from + end] >> 8) === attribute) ++end;
      }
      const span = document.createElement('span');
      span.textContent = String.fromCharCode.apply(null, glyphs.subarray(from + start, from + end));
      span.style.color = PALETTE[attribute & 15];
      if ((attribute & 0x70) !== 0) span.style.backgroundColor = PALETTE[(attribute >> 4) & 7];
      if (attribute & 0x80) span.classList.add('blinking');
      if (start === cursorAt) span.classList.add('cursor');
      line.appendChild(span);
      start = end;
    }
  }

  function drawScreen(message) {
    const cursorRow = message.cursorVisible ? message.cursorRow - 1 : -1;
    for (let row = 0; row < ROWS && row < message.rows; ++row) {
      drawRow(rows[row], message.cells, message.glyphs, row * message.columns,
              row === cursorRow ? message.cursorColumn - 1 : -1);
    }
  }

  function beep() {
    screen.classList.add('flash');
    setTimeout(function() { screen.classList.remove('flash'); }, 150);
    if (audio === null) return;
    const tone = audio.createOscillator();
    const volume = audio.createGain();
    tone.frequency.value = 800;
    volume.gain.value = 0.1;
    tone.connect(volume).connect(audio.destination);
    tone.start();
    tone.stop(audio.currentTime + 0.12);
  }

  function statusInWords(code) {
    if (code === 0) return 'The program ended normally.';
    if (code === 130) return 'The program was stopped with Ctrl-C or Ctrl-Break.';
    if (code === 1) return 'The program refused to start.';
    return 'The program stopped with an error: its report is on the screen.';
  }

  function clearPictures() {
    for (const url of pictureUrls) URL.revokeObjectURL(url);
    pictureUrls = [];
    pictures.textContent = '';
  }

  function showPictures(files) {
    for (const file of files) {
      const bytes = new Uint8Array(file.bytes);
      const url = URL.createObjectURL(new Blob([bytes], {type: 'image/bmp'}));
      pictureUrls.push(url);
      const figure = document.createElement('figure');
      if (bytes.length > 0) {
        const image = document.createElement('img');
        image.src = url;
        image.alt = 'The picture ' + file.name;
        figure.appendChild(image);
      }
      const caption = document.createElement('figcaption');
      const link = document.createElement('a');
      link.href = url;
      link.download = file.name;
      link.textContent = 'Download ' + file.name;
      caption.appendChild(link);
      caption.appendChild(document.createTextNode(
          bytes.length > 0 ? ' (' + sizeText(bytes.length) + ')' : ' (empty: no picture found)'));
      figure.appendChild(caption);
      pictures.appendChild(figure);
    }
  }

  function finish(text, words) {
    // The program has ended: no cursor waits on its screen.
    for (const cursor of screen.querySelectorAll('.cursor')) cursor.classList.remove('cursor');
    status.textContent = text;
    statusWords.textContent = words;
    screen.classList.remove('waiting');
    hint.textContent = 'Run again with other files or another tail.';
    if (worker !== null) worker.terminate();
    worker = null;
  }

  function onMessage(event) {
    const message = event.data;
    if (message.type === 'screen') {
      drawScreen(message);
    } else if (message.type === 'waiting') {
      screen.classList.add('waiting');
      hint.textContent = 'The program waits for a key: click the screen, then type.';
    } else if (message.type === 'progress') {
      hint.textContent = 'Reading ' + message.name + ': ' + sizeText(message.position) +
          ' of ' + sizeText(message.size) + '...';
    } else if (message.type === 'beep') {
      beep();
    } else if (message.type === 'ended') {
      showPictures(message.files);
      finish('exit status ' + message.status, statusInWords(message.status));
    } else if (message.type === 'failed') {
      finish('failed', 'The program failed: ' + message.message);
    }
  }

  function run() {
    if (worker !== null) worker.terminate();
    clearPictures();
    if (audio === null && typeof AudioContext === 'function') audio = new AudioContext();
    if (programUrl === null) {
      programUrl = URL.createObjectURL(new Blob([programSource], {type: 'text/javascript'}));
    }
    status.textContent = 'running';
    statusWords.textContent = '';
    hint.textContent = 'Keys typed to the screen go to the program.';
    worker = new Worker(programUrl);
    worker.onmessage = onMessage;
    worker.onerror = function(event) {
      finish('failed', 'The program failed: ' + (event.message || 'its worker stopped'));
    };
    worker.postMessage({type: 'run', files: Array.from(filesInput.files), tail: tailInput.value});
    screen.focus();
  }

  // Keys the browser keeps for itself: moving the focus, its tabs, windows,
  // history, zoom, reload, full screen and developer tools.
  function browserKeeps(event) {
    const code = event.code;
    if (event.metaKey) return true;
    if (code === 'Tab' && !event.altKey) return true;
    if (code === 'F5' || code === 'F11' || code === 'F12') return true;
    if (event.altKey && !event.ctrlKey && (code === 'ArrowLeft' || code === 'ArrowRight' ||
                                           code === 'Home' || code === 'F4')) {
      return true;
    }
    if (event.ctrlKey && !event.altKey) {
      if (event.shiftKey && code !== 'Pause') return true;
      const kept = ['KeyW', 'KeyT', 'KeyN', 'KeyQ', 'KeyR', 'KeyL', 'PageUp', 'PageDown',
                    'Equal', 'Minus', 'Digit0', 'NumpadAdd', 'NumpadSubtract'];
      if (kept.includes(code)) return true;
    }
    return false;
  }

  function characterOf(event) {
    if (event.key in NAMED_CHARACTERS) return NAMED_CHARACTERS[event.key];
    const points = Array.from(event.key);
    return points.length === 1 ? points[0].codePointAt(0) : 0;
  }

  function sendKey(key) {
    if (worker === null) return;
    screen.classList.remove('waiting');
    worker.postMessage({type: 'key', key: key});
  }

  screen.addEventListener('keydown', function(event) {
    if (event.isComposing || browserKeeps(event)) return;
    const scan = SCANS[event.code];
    if (scan === undefined) return;
    event.preventDefault();
    // AltGr types its character; where a layout gives it as Ctrl with Alt,
    // neither is held for the program.
    const altGraph = event.getModifierState('AltGraph');
    sendKey({scan: scan, character: characterOf(event), shift: event.shiftKey,
             ctrl: event.ctrlKey && !altGraph, alt: event.altKey && !altGraph});
  });

  // The keys under the screen, for a screen without a keyboard: each is
  // pressed as the key of its name.
  const TOUCH_KEYS = {Enter: [0x1C, 13], Escape: [0x01, 27], Space: [0x39, 32]};
  for (const button of document.querySelectorAll('.touch-keys button')) {
    button.addEventListener('click', function() {
      const [scan, character] = TOUCH_KEYS[button.dataset.key];
      sendKey({scan: scan, character: character, shift: false, ctrl: false, alt: false});
      screen.focus();
    });
  }

  // Pasted text is typed, character by character.
  screen.addEventListener('paste', function(event) {
    event.preventDefault();
    const text = event.clipboardData.getData('text/plain').replace(/\r\n?|\n/g, '\r');
    for (const c of text) {
      sendKey({scan: 0, character: c.codePointAt(0), shift: false, ctrl: false, alt: false});
    }
  });

  filesInput.addEventListener('change', showChosen);
  drop.addEventListener('dragover', function(event) {
    event.preventDefault();
    drop.classList.add('over');
  });
  drop.addEventListener('dragleave', function() { drop.classList.remove('over'); });
  drop.addEventListener('drop', function(event) {
    event.preventDefault();
    drop.classList.remove('over');
    if (event.dataTransfer.files.length > 0) {
      filesInput.files = event.dataTransfer.files;
      showChosen();
    }
  });
  // Files dropped anywhere else are not opened by the browser in place of the page.
  window.addEventListener('dragover', function(event) { event.preventDefault(); });
  window.addEventListener('drop', function(event) { event.preventDefault(); });
  tailInput.addEventListener('keydown', function(event) {
    if (event.key === 'Enter') run();
  });
  runButton.addEventListener('click', run);
  showChosen();
})();
