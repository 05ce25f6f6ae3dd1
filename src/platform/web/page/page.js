// The page: the chosen files and the file name (the program's command
// tail) go to the program's worker on Run; the worker's screen is drawn as
// 25 rows of text, scaled to the width the page has; keys typed to the
// screen (into a real text field, so that a soft keyboard shows) go to the
// program as the PC keyboard would give them; at the end the exit status
// and each file written, as a picture with its download, brought into view.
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
  // Their scan codes, for a key that comes with no code of its place.
  const NAMED_SCANS = {Enter: 0x1C, Backspace: 0x0E, Tab: 0x0F, Escape: 0x01};
  // Code page 437 from 128 on; below, ASCII.
  const CP437_HIGH =
      'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐' +
      '└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0';
  // The character a name holds where code page 437 lacks one (26, shown
  // as its glyph).
  const SUBSTITUTE_GLYPH = '→';
  // The screen's font size at its largest, in CSS pixels.
  const SCREEN_FONT_PX = 15;

  const filesInput = document.getElementById('files');
  const drop = document.getElementById('drop');
  const chosenBox = document.getElementById('chosen-files');
  const chosenList = document.getElementById('chosen');
  const leftOutLine = document.getElementById('left-out');
  const tailInput = document.getElementById('tail');
  const dosName = document.getElementById('dos-name');
  const runButton = document.getElementById('run');
  const screenBox = document.getElementById('screen-box');
  const screen = document.getElementById('screen');
  const keysField = document.getElementById('keys');
  const outcome = document.getElementById('outcome');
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
  // The files chosen or dropped, in their order.
  let chosenFiles = [];
  // The last screen drawn that held any character: the program clears its
  // screen as it ends, and the page shows this one, greyed, until the next
  // run.
  let lastWrittenScreen = null;
  let lastScreen = null;
  const coarsePointer = window.matchMedia('(pointer: coarse)');

  const rows = [];
  for (let row = 0; row < ROWS; ++row) {
    const line = document.createElement('div');
    line.className = 'row';
    line.textContent = ' '.repeat(COLUMNS);
    screen.appendChild(line);
    rows.push(line);
  }

  function sizeText(bytes) {
    if (bytes < 1024) return bytes + (bytes === 1 ? ' byte' : ' bytes');
    if (bytes < 1024 * 1024) return (bytes / 1024).toFixed(1) + ' KiB';
    return (bytes / (1024 * 1024)).toFixed(1) + ' MiB';
  }

  // A name as the program sees it: code page 437, a character it lacks as
  // the substitute.
  function dosNameOf(name) {
    let text = '';
    let lacking = false;
    for (const c of name.normalize('NFC')) {
      const point = c.codePointAt(0);
      if (point < 128 || CP437_HIGH.includes(c)) {
        text += c;
      } else {
        text += SUBSTITUTE_GLYPH;
        lacking = true;
      }
    }
    return {text: text, lacking: lacking};
  }

  function showDosName() {
    let checked = false;
    for (const radio of chosenList.querySelectorAll('input:not(:disabled)')) {
      radio.checked = !checked && radio.value === tailInput.value;
      checked = checked || radio.checked;
    }
    const name = tailInput.value.trim();
    if (name === '') {
      dosName.textContent = '';
      return;
    }
    const dos = dosNameOf(name);
    dosName.textContent = 'The program is given: ' + dos.text +
        (dos.lacking ? ' (' + SUBSTITUTE_GLYPH + ': a character DOS lacks, which no file ' +
                           'name may hold)' : '') + '.';
  }

  // Why the program's folder cannot hold a chosen file (the module's own
  // rule, which the worker reports as it places the files), or ''.
  function whyLeftOut(file, index, files) {
    const name = file.name;
    if (name === '') return 'a file with no name';
    if (name === '.' || name === '..') return 'a name a folder keeps for itself';
    if (name.includes('/') || name.includes('\0')) return 'a name that holds a "/"';
    for (let before = 0; before < index; ++before) {
      if (files[before].name === name) return 'a second file of that name';
    }
    return '';
  }

  function showLeftOut(leftOut) {
    leftOutLine.hidden = leftOut.length === 0;
    leftOutLine.textContent = 'Left out, as no folder can hold them: ' +
        leftOut.map(function(file) {
          return file.name === '' ? file.why : '"' + file.name + '" (' + file.why + ')';
        }).join('; ') + '. The run goes on with the rest.';
  }

  // The file a run is most likely for: the first that is no bitmap.
  function likelyWexaFile(files) {
    for (const file of files) {
      if (!/\.bmp$/i.test(file.name)) return file;
    }
    return files[0];
  }

  // The chosen files, one to pick for the run when there are several; the
  // file name becomes the picked one's. Those the folder cannot hold are
  // named, and cannot be picked.
  function showChosen() {
    chosenList.textContent = '';
    chosenBox.hidden = chosenFiles.length === 0;
    const leftOut = [];
    const placed = [];
    chosenFiles.forEach(function(file, index) {
      const why = whyLeftOut(file, index, chosenFiles);
      const item = document.createElement('li');
      const label = document.createElement('label');
      const radio = document.createElement('input');
      radio.type = 'radio';
      radio.name = 'run-file';
      radio.value = file.name;
      radio.disabled = why !== '';
      radio.addEventListener('change', function() {
        tailInput.value = file.name;
        showDosName();
      });
      label.appendChild(radio);
      label.appendChild(document.createTextNode(
          ' ' + (file.name === '' ? '(no name)' : file.name) + ' (' + sizeText(file.size) +
          (why === '' ? '' : '; left out') + ')'));
      if (why === '') {
        placed.push({file: file, radio: radio});
      } else {
        leftOut.push({name: file.name, why: why});
        item.className = 'left-out';
      }
      item.appendChild(label);
      chosenList.appendChild(item);
    });
    showLeftOut(leftOut);
    for (const entry of placed) entry.radio.hidden = placed.length === 1;
    chosenBox.querySelector('legend').textContent =
        placed.length <= 1 ? 'The file chosen' : 'The file to run (the others lie beside it)';
    if (placed.length === 0) return;
    const likely = likelyWexaFile(placed.map(function(entry) { return entry.file; }));
    tailInput.value = likely.name;
    showDosName();
    for (const entry of placed) entry.radio.checked = entry.file === likely;
  }

  function choose(files) {
    chosenFiles = Array.from(files);
    showChosen();
  }

  // The 80 columns at the width the page has: the font shrinks until the
  // screen fits, never grows past its size.
  function fitScreen() {
    screen.style.fontSize = SCREEN_FONT_PX + 'px';
    const room = screenBox.parentElement.clientWidth;
    const style = getComputedStyle(screen);
    const frame = parseFloat(style.paddingLeft) + parseFloat(style.paddingRight) +
        parseFloat(style.borderLeftWidth) + parseFloat(style.borderRightWidth);
    const text = rows[0].scrollWidth;
    if (text === 0 || text + frame <= room) return;
    const size = SCREEN_FONT_PX * (room - frame) / text;
    screen.style.fontSize = Math.max(1, Math.floor(size * 100) / 100) + 'px';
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

  function screenHoldsText(message) {
    for (let at = 0; at < message.rows * message.columns; ++at) {
      const character = message.cells[at] & 0xFF;
      if (character !== 0 && character !== 32) return true;
    }
    return false;
  }

  function drawScreen(message) {
    lastScreen = message;
    if (screenHoldsText(message)) lastWrittenScreen = message;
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

  // The run has ended: the status in words, the screen as the program last
  // wrote on it, and both brought into view.
  function finish(text, words) {
    if (worker !== null) worker.terminate();
    worker = null;
    status.textContent = text;
    statusWords.textContent = words;
    screen.classList.remove('waiting');
    if (lastScreen !== null && !screenHoldsText(lastScreen) && lastWrittenScreen !== null) {
      drawScreen(Object.assign({}, lastWrittenScreen, {cursorVisible: false}));
      hint.textContent = 'The program cleared its screen as it ended; above, greyed, the ' +
          'screen as it stood before. Run again with other files or another name.';
    } else {
      hint.textContent = 'Run again with other files or another name.';
    }
    // The program has ended: no cursor waits on its screen.
    for (const cursor of screen.querySelectorAll('.cursor')) cursor.classList.remove('cursor');
    screen.classList.add('ended');
    // A soft keyboard closes, and the outcome comes into view once its
    // pictures have their sizes.
    if (document.activeElement === keysField) keysField.blur();
    outcome.scrollIntoView({block: 'start'});
    const decoded = Array.from(pictures.querySelectorAll('img'), function(image) {
      return image.decode().catch(function() {});
    });
    // Again a moment after: a tap that ended the run may still be settling,
    // and a browser puts the page back where the tap began.
    Promise.all(decoded).then(function() {
      setTimeout(function() {
        if (worker === null) outcome.scrollIntoView({block: 'start'});
      }, 120);
    });
  }

  function onMessage(event) {
    const message = event.data;
    if (message.type === 'screen') {
      drawScreen(message);
    } else if (message.type === 'waiting') {
      screen.classList.add('waiting');
      hint.textContent = coarsePointer.matches ?
          'The program waits for a key: tap Enter below, or tap the screen to type one.' :
          'The program waits for a key: type it (click the screen first if its frame is ' +
              'not blue).';
    } else if (message.type === 'progress') {
      hint.textContent = 'Reading ' + message.name + ': ' + sizeText(message.position) +
          ' of ' + sizeText(message.size) + '...';
    } else if (message.type === 'left out') {
      showLeftOut(message.files);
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
    worker = null;
    clearPictures();
    lastWrittenScreen = null;
    lastScreen = null;
    screen.classList.remove('ended');
    showDosName();
    if (audio === null && typeof AudioContext === 'function') audio = new AudioContext();
    if (programUrl === null) {
      programUrl = URL.createObjectURL(new Blob([programSource], {type: 'text/javascript'}));
    }
    status.textContent = 'running';
    statusWords.textContent = '';
    hint.textContent = 'Keys typed to the screen go to the program: tap or click it first.';
    try {
      const started = new Worker(programUrl);
      worker = started;
      started.onmessage = function(event) {
        if (worker === started) onMessage(event);
      };
      started.onerror = function(event) {
        event.preventDefault();
        if (worker === started) {
          finish('failed', 'The program failed: ' + (event.message || 'its worker stopped') + '.');
        }
      };
      started.onmessageerror = function() {
        if (worker === started) finish('failed', 'The program failed: a message was lost.');
      };
      started.postMessage({type: 'run', files: chosenFiles, tail: tailInput.value});
    } catch (e) {
      finish('failed', 'The program could not start: ' + e + '.');
      return;
    }
    screenBox.scrollIntoView({block: 'nearest'});
    // A soft keyboard would hide the screen: on a touch screen it shows
    // when the screen is tapped.
    if (!coarsePointer.matches) keysField.focus({preventScroll: true});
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
    const points = Array.from(event.key.normalize('NFC'));
    return points.length === 1 ? points[0].codePointAt(0) : 0;
  }

  function sendKey(key) {
    if (worker === null) return;
    screen.classList.remove('waiting');
    worker.postMessage({type: 'key', key: key});
  }

  // Text that arrives whole (typed with no key of its own, composed, pasted):
  // each character typed in turn, a line break as Enter.
  function sendText(text) {
    for (const c of text.normalize('NFC').replace(/\r\n?|\n/g, '\r')) {
      const point = c.codePointAt(0);
      sendKey({scan: point === 13 ? NAMED_SCANS.Enter : 0, character: point, shift: false,
               ctrl: false, alt: false});
    }
  }

  keysField.addEventListener('keydown', function(event) {
    // Composition (dead keys, input methods, soft keyboards) gives its text
    // through the events of the field below.
    if (event.isComposing || event.keyCode === 229 || browserKeeps(event)) return;
    const key = event.key;
    if (key === 'Dead' || key === 'Unidentified' || key === 'Process') return;
    // AltGr types its character; where a layout gives it as Ctrl with Alt,
    // neither is held for the program.
    const altGraph = event.getModifierState('AltGraph');
    const held = {shift: event.shiftKey, ctrl: event.ctrlKey && !altGraph,
                  alt: event.altKey && !altGraph};
    let scan = SCANS[event.code];
    const character = characterOf(event);
    // A key with no code, or one the table lacks, types its character.
    if (scan === undefined) {
      if (key in NAMED_SCANS) {
        scan = NAMED_SCANS[key];
      } else if (character !== 0) {
        scan = 0;
      } else {
        return;
      }
    }
    event.preventDefault();
    sendKey(Object.assign({scan: scan, character: character}, held));
  });

  // What the field is given without a key event of its own: the text of a
  // soft keyboard, a deletion, a line break. The field stays empty.
  keysField.addEventListener('beforeinput', function(event) {
    if (event.isComposing || event.inputType === 'insertCompositionText') return;
    const type = event.inputType;
    if (type === 'insertText' || type === 'insertReplacementText') {
      sendText(event.data || '');
    } else if (type === 'insertLineBreak' || type === 'insertParagraph') {
      sendKey({scan: NAMED_SCANS.Enter, character: 13, shift: false, ctrl: false, alt: false});
    } else if (type === 'deleteContentBackward') {
      sendKey({scan: NAMED_SCANS.Backspace, character: 8, shift: false, ctrl: false,
               alt: false});
    } else if (type === 'insertFromPaste' || type === 'insertFromDrop') {
      sendText(event.dataTransfer ? event.dataTransfer.getData('text/plain') : event.data || '');
    } else {
      return;
    }
    event.preventDefault();
  });
  // A composed character (a dead key and its letter, an input method's
  // word) arrives whole as the composition ends.
  keysField.addEventListener('compositionend', function(event) {
    sendText(event.data || '');
    keysField.value = '';
  });
  keysField.addEventListener('input', function(event) {
    if (!event.isComposing) keysField.value = '';
  });
  keysField.addEventListener('focus', function() { screenBox.classList.add('focused'); });
  keysField.addEventListener('blur', function() { screenBox.classList.remove('focused'); });
  // The screen is no text field itself: a tap or a click on it goes to the
  // field, and a soft keyboard shows.
  screen.addEventListener('click', function() { keysField.focus({preventScroll: true}); });

  // The keys under the screen, for a touch screen: each is pressed as the
  // key of its name.
  const TOUCH_KEYS = {Enter: [0x1C, 13], Escape: [0x01, 27], Space: [0x39, 32]};
  for (const button of document.querySelectorAll('.touch-keys button')) {
    button.addEventListener('click', function() {
      const [scan, character] = TOUCH_KEYS[button.dataset.key];
      sendKey({scan: scan, character: character, shift: false, ctrl: false, alt: false});
    });
  }

  filesInput.addEventListener('change', function() { choose(filesInput.files); });
  drop.addEventListener('dragover', function(event) {
    event.preventDefault();
    drop.classList.add('over');
  });
  drop.addEventListener('dragleave', function() { drop.classList.remove('over'); });
  drop.addEventListener('drop', function(event) {
    event.preventDefault();
    drop.classList.remove('over');
    if (event.dataTransfer.files.length === 0) return;
    // The file field shows them too, where the browser lets a page set it.
    try {
      filesInput.files = event.dataTransfer.files;
    } catch (e) {
      // Shown in the list alone.
    }
    choose(event.dataTransfer.files);
  });
  // Files dropped anywhere else are not opened by the browser in place of the page.
  window.addEventListener('dragover', function(event) { event.preventDefault(); });
  window.addEventListener('drop', function(event) { event.preventDefault(); });
  tailInput.addEventListener('keydown', function(event) {
    if (event.key === 'Enter') run();
  });
  tailInput.addEventListener('input', showDosName);
  tailInput.addEventListener('change', showDosName);
  runButton.addEventListener('click', run);
  window.addEventListener('resize', fitScreen);
  if (typeof ResizeObserver === 'function') new ResizeObserver(fitScreen).observe(screenBox.parentElement);
  choose(filesInput.files);
  fitScreen();
})();
