// The page's display: reads the screen that the suite's programs write into the module's memory
// (platform/video_memory.h), draws it into the canvas at 4:3 with sharp pixels, blinks the text
// cursor, rings the bell, and types the keyboard's keys (and the touch key strip's) into the key
// ring. It never calls a program. It loads one of two builds of the module: where the page is
// cross-origin isolated (shared memory usable), the worker build, whose programs run on a thread
// of their own and block as natively, the display looking at the screen once a frame; elsewhere
// the main build, whose programs run on the page's thread and hand control back at every wait,
// and then the display looks at the screen (Module.onChaoslabWait). Each part of the
// page around the screen (loading, focus, touch keys, the screen's text for screen readers,
// offline use) is a section of its own below; a new one adds its function to `lookers` to hear
// of every look at the screen.
'use strict';

(function () {
  const WIDTH = 640, HEIGHT = 350, COLUMNS = 80, ROWS = 25, CELL_W = 8, CELL_H = 14;
  // The cursor's scan lines in its 14-line cell, and its blink, as the native window shows them.
  const CURSOR_FIRST_LINE = 11, CURSOR_LAST_LINE = 12, BLINK_HALF_PERIOD_MS = 267;
  const BELL_MS = 180, BELL_HZ = 880;
  const FRAME_MS = 16;
  const MAX_MULTIPLE = 6;  // the canvas's largest multiple of the screen each way
  const GROWING_FRAME_MS = 30;  // a drawing that goes on shows a frame at most this often

  // The keys that text does not give: character 0 and a scan code, or one control character,
  // as the window maps them (display/window/key_codes.cpp).
  const NAMED_KEYS = {
    Enter: [13], Escape: [27], Backspace: [8], Tab: [9],
    ArrowUp: [0, 72], ArrowDown: [0, 80], ArrowLeft: [0, 75], ArrowRight: [0, 77],
    Home: [0, 71], End: [0, 79], PageUp: [0, 73], PageDown: [0, 81], Insert: [0, 82],
    Delete: [0, 83],
  };
  for (let i = 1; i <= 10; i++) NAMED_KEYS['F' + i] = [0, 58 + i];
  // F6 is the browser's (to its address bar); F10 is the page's: it lets the focus leave the
  // screen, for the keyboard's way through the page (Tab stays the program's).
  delete NAMED_KEYS.F6;
  delete NAMED_KEYS.F10;
  const LEAVE_KEY = 'F10';

  const area = document.getElementById('screen-area');
  const canvas = document.getElementById('screen');
  const status = document.getElementById('status');
  const context = canvas.getContext('2d', { alpha: false });
  // The screen at its own size; the canvas shows it at whole multiples (see layout).
  const source = document.createElement('canvas');
  source.width = WIDTH;
  source.height = HEIGHT;
  const sourceContext = source.getContext('2d', { alpha: false });
  const frame = sourceContext.createImageData(WIDTH, HEIGHT);
  const frame32 = new Uint32Array(frame.data.buffer);
  const screenOnly = new Uint32Array(WIDTH * HEIGHT);  // the frame without the cursor

  let L = null;  // where the parts of the screen lie in the module's memory
  let N = null;  // where the numbers request lies there (the numbers section)
  let shownCounter = -1, shownCursor = null, shownBells = 0, shownTitle = '';
  let changeSeen = -1, lastDrawn = -1e9, drawPending = false, blinkTimer = 0, blinkEpoch = performance.now();
  let running = true, ready = false, failed = false, statusNote = '';
  let audio = null, bellUntil = 0;
  let scaleX = 1, scaleY = 1;  // the whole multiples the canvas holds the screen at
  const lookers = [];  // the page's parts that hear of every look at the screen
  const showers = [];  // the page's parts that hear of every change to the shown picture
  const encoder = new TextEncoder(), decoder = new TextDecoder();

  // ---------------------------------------------------------------------- the module

  const Module = (window.Module = window.Module || {});
  // The worker build needs memory shared between the page and the program's thread, which
  // browsers give only to a cross-origin isolated page (the server's or the service worker's
  // two headers, web/README.md).
  const threaded = window.crossOriginIsolated === true && typeof SharedArrayBuffer === 'function';
  const MODULE_NAME = threaded ? 'chaoslab-threads' : 'chaoslab';
  // Short enough for the bar's line beside its controls.
  const SLOWER_NOTE = window.crossOriginIsolated === true
    ? 'Slower here: this browser gives the page no shared memory.'
    : 'Slower here: the web server sends no isolation headers (web README).';
  const address = new URLSearchParams(window.location.search);
  const wanted = address.get('program');
  // ?program=mm&args=X,Y,WIDTH: what follows the program's name, one word between commas.
  const words = (address.get('args') || '').split(',').map((w) => w.trim()).filter((w) => w);
  if (wanted) Module.arguments = [wanted].concat(words);
  Module.print = (text) => console.log(text);
  Module.printErr = (text) => console.warn(text);
  Module.onAbort = (what) => fail(failure(what));
  Module.instantiateWasm = (imports, receive) => {
    // The module goes with the instance: the worker build hands it to its threads.
    loadModule(imports).then((r) => receive(r.instance, r.module), (e) => fail(failure(e)));
    return {};
  };
  Module.onRuntimeInitialized = () => {
    const base = Module._chaoslab_layout() >> 2;
    const t = Module.HEAPU32.subarray(base, base + 14);
    L = {
      mode: t[0], cursorRow: t[1], cursorColumn: t[2], cursorVisible: t[3], text: t[4],
      pixels: t[5], palette: t[6], changeCounter: t[7], bellCounter: t[8], title: t[9],
      keyHead: t[10], keyTail: t[11], waiting: t[12], cellSize: t[13],
    };
    const n = Module.HEAPU32.subarray(base + 14, base + 26);
    N = {
      asked: n[0], answered: n[1], inMemory: n[2], written: n[3], rows: n[4], dropped: n[5],
      reply: n[6], textAddress: n[7], textSize: n[8], taken: n[9], part: n[10], last: n[11],
    };
    ready = true;
    shownBells = u32(L.bellCounter);
    setStatus('');
    layout();
    canvas.focus();
    showFocus();
    const notes = [threaded ? '' : SLOWER_NOTE, offlineNote].filter((n) => n);
    if (notes.length) showStatus(notes.join(' '));
    if (threaded) watchScreen();
    if (wanted && !knownProgram(wanted))
      holdStatus(`The suite has no program "${wanted}", so its menu starts. Its programs: ` +
                 `${programNames().join(', ')}.`);
  };
  Module.onChaoslabWait = look;

  // In the worker build the program never hands control back: the display looks once a frame,
  // and ten times a second once the program has waited for a key a second with nothing drawn
  // (a key, a click or a change brings back a look every frame).
  const STILL_MS = 1000, STILL_LOOK_MS = 100;
  let watchedCounter = -1, stillSince = 0, stillTimer = 0;
  function watchScreen() {
    stillTimer = 0;
    if (failed) return;
    look();
    const now = performance.now(), counter = u32(L.changeCounter);
    if (counter !== watchedCounter || u32(L.waiting) === 0) {
      watchedCounter = counter;
      stillSince = now;
    }
    if (now - stillSince < STILL_MS) requestAnimationFrame(watchScreen);
    else stillTimer = setTimeout(watchScreen, STILL_LOOK_MS);
  }
  function wakeWatch() {
    stillSince = performance.now();
    if (!stillTimer) return;
    clearTimeout(stillTimer);
    stillTimer = 0;
    requestAnimationFrame(watchScreen);
  }
  if (threaded) for (const type of ['pointerdown', 'wheel']) window.addEventListener(type, wakeWatch, true);

  // ---------------------------------------------------------------------- loading, and failing

  const SITE = 'build/web/site/ (every file in it)';

  // The module, fetched and compiled here, so that each way it can fail is said plainly.
  async function loadModule(imports) {
    if (typeof WebAssembly !== 'object') throw new Error('no WebAssembly');
    let response;
    try {
      response = await fetch(MODULE_NAME + '.wasm', { credentials: 'same-origin' });
    } catch (e) {
      throw new Error('no fetch');
    }
    if (!response.ok) throw new Error('missing ' + response.status);
    const type = response.headers.get('Content-Type') || '';
    if (WebAssembly.instantiateStreaming && type.startsWith('application/wasm'))
      return WebAssembly.instantiateStreaming(response, imports);
    return WebAssembly.instantiate(await response.arrayBuffer(), imports);
  }

  let policyBlocked = false;
  document.addEventListener('securitypolicyviolation', (e) => {
    if (!ready) policyBlocked = true;
  });

  // What went wrong, in plain words, and what to do about it.
  function failure(what) {
    const why = String((what && what.message) || what || '');
    if (window.location.protocol === 'file:')
      return 'This page was opened as a file, and the browser loads the suite only from a web ' +
             'server. On this computer, run tools/web.sh and open http://127.0.0.1:8000/; for a ' +
             'class, copy ' + SITE + ' to any web server.';
    if (why === 'no WebAssembly')
      return 'This browser has WebAssembly switched off (or lacks it), and the suite runs on it. ' +
             'Switch it on in the browser\'s settings, or ask whoever looks after this computer.';
    if (policyBlocked || /Content.Security|CSP|unsafe-eval/i.test(why))
      return 'The web server\'s security policy does not let the page run WebAssembly. Its ' +
             'Content-Security-Policy must allow script-src \'self\' \'wasm-unsafe-eval\'.';
    if (why.startsWith('missing '))
      return 'The server has no file ' + MODULE_NAME + '.wasm next to this page (it answered ' + why.slice(8) +
             '). Copy all of ' + SITE + ' to it again.';
    if (why === 'no script')
      return 'The server has no file ' + MODULE_NAME + '.js next to this page. Copy all of ' + SITE +
             ' to it again.';
    if (why === 'no fetch')
      return 'The suite could not be loaded: the web server cannot be reached. Try again when the ' +
             'network is back (once loaded, the suite starts without it).';
    if (!ready)
      return 'The suite could not be started in this browser (' + why + '). Reload the page; if ' +
             'that does not help, try another browser.';
    return 'The suite stopped because of a fault inside it (' + why + '). Reload the page to start ' +
           'it again.';
  }

  // A failure ends the page's use: said under the screen and on the screen itself.
  function fail(text) {
    if (failed) return;
    failed = true;
    ready = false;
    setStatus(text);
    notice.textContent = text;
    notice.className = 'failure';
    notice.hidden = false;
  }

  window.addEventListener('unhandledrejection', (e) => {
    if (!ready) fail(failure(e.reason));
  });

  // In the worker build a failure on the suite's thread (its module refused there, a fault in a
  // program) reaches the page as an error of the module's script, carrying the thread's error.
  window.addEventListener('error', (e) => {
    if (!threaded || !String(e.filename || '').endsWith(MODULE_NAME + '.js')) return;
    const why = (e.error && e.error.message) || e.message;
    // Before anything was drawn the thread never started its module, which a server's policy
    // refuses on the thread as on the page (some engines say nothing more).
    if (L && u32(L.changeCounter) === 0)
      fail('The suite could not start on a thread of its own (' + why + '). If the web server sends ' +
           'a Content-Security-Policy, it must allow script-src \'self\' \'wasm-unsafe-eval\'; ' +
           'else reload the page, or try another browser.');
    else
      fail(failure(why));
  });

  function loadScript() {
    const script = document.createElement('script');
    script.src = MODULE_NAME + '.js';
    script.addEventListener('error', () => fail(failure('no script')));
    document.body.appendChild(script);
  }

  // Whether the module starts a program of that name in place of the menu (page_main.cpp).
  function knownProgram(name) {
    const utf8 = encoder.encode(name);
    if (utf8.length > 256) return false;
    Module.HEAPU8.set(utf8, Module._chaoslab_text_buffer());
    return Module._chaoslab_known_program(utf8.length) !== 0;
  }

  function programNames() {
    const at = Module._chaoslab_program_names();
    return moduleText(at).split(' ');
  }

  // A string the module wrote, up to its 0; copied first, as decoders refuse shared memory.
  function moduleText(at) { return decoder.decode(Module.HEAPU8.slice(at, Module.HEAPU8.indexOf(0, at))); }
  function u8(at) { return Module.HEAPU8[at]; }
  function u32(at) { return Module.HEAPU32[at >> 2]; }

  // ---------------------------------------------------------------------- looking at the screen

  function cursorShown(now) {
    if (u8(L.mode) !== 0 || u8(L.cursorVisible) === 0) return null;
    if (Math.floor((now - blinkEpoch) / BLINK_HALF_PERIOD_MS) % 2 !== 0) return null;
    return u8(L.cursorRow) * 256 + u8(L.cursorColumn);
  }

  // Called whenever the program waits or yields: what changed is drawn at the next frame.
  function look() {
    if (!ready) return;
    const bells = u32(L.bellCounter);
    if (bells !== shownBells) {
      shownBells = bells;
      ringBell();
    }
    const nowRunning = Module._chaoslab_suite_running() !== 0;
    if (nowRunning !== running) {
      running = nowRunning;
      setStatus(running ? '' : 'The suite has ended. Press a key to start the menu again.');
    }
    const title = readTitle();
    if (title !== shownTitle) {
      shownTitle = title;
      document.title = (title ? title + ' - ' : '') + 'chaoslab';
    }
    if (u32(L.changeCounter) !== shownCounter || cursorShown(performance.now()) !== shownCursor)
      requestDraw();
    for (const looker of lookers) looker();
  }

  function requestDraw() {
    if (drawPending) return;
    drawPending = true;
    requestAnimationFrame(drawFrame);
  }

  function drawFrame() {
    drawPending = false;
    const now = performance.now();
    if (!ready) return;
    const counter = u32(L.changeCounter);
    const drawn = counter !== shownCounter;
    if (drawn && changeSeen < 0) changeSeen = now;
    // A program that starts drawing (not yet back to waiting for a key) gets up to a frame to
    // finish, so a new screen appears whole rather than half drawn; a long drawing, already on
    // the screen in the frame before, shows as it grows, every frame.
    if (drawn && u32(L.waiting) === 0 && now - changeSeen < FRAME_MS && now - lastDrawn > 2 * FRAME_MS) {
      requestDraw();
      return;
    }
    // A drawing that goes on shows every other frame, 30 times a second: enough to see it grow,
    // and the page's own drawing (slow in some engines' canvas, WebKit's) takes half the time.
    if (drawn && u32(L.waiting) === 0 && now - lastDrawn < GROWING_FRAME_MS) {
      requestDraw();
      return;
    }
    changeSeen = -1;
    if (drawn) lastDrawn = now;
    const cursor = cursorShown(now);
    if (drawn) {
      shownCounter = counter;
      renderScreen(screenOnly);
      frame32.set(screenOnly);
      if (cursor !== null) paintCursor(frame32);
      show(0, 0, WIDTH, HEIGHT);
    } else if (cursor !== shownCursor) {
      // Only the cursor blinked: the cells it leaves and enters, nothing else.
      for (const at of [shownCursor, cursor]) {
        if (at === null) continue;
        const row = at >> 8, column = at & 255;
        restoreCell(row, column);
      }
      if (cursor !== null) paintCursor(frame32);
      for (const at of [shownCursor, cursor]) {
        if (at === null) continue;
        show(((at & 255) - 1) * CELL_W, ((at >> 8) - 1) * CELL_H, CELL_W, CELL_H);
      }
    }
    shownCursor = cursor;
    scheduleBlink(now);
  }

  // Shows a part of the frame: into the screen at its own size, and from there into the canvas at
  // whole multiples, each screen pixel a block of whole device pixels (nearest pixels).
  function show(x, y, w, h) {
    sourceContext.putImageData(frame, 0, 0, x, y, w, h);
    context.imageSmoothingEnabled = false;
    context.drawImage(source, x, y, w, h, x * scaleX, y * scaleY, w * scaleX, h * scaleY);
    for (const shower of showers) shower();
  }

  // The frame's cell (row, column) as the screen has it, without the cursor.
  function restoreCell(row, column) {
    if (row < 1 || row > ROWS || column < 1 || column > COLUMNS) return;
    for (let line = 0; line < CELL_H; line++) {
      const start = ((row - 1) * CELL_H + line) * WIDTH + (column - 1) * CELL_W;
      frame32.set(screenOnly.subarray(start, start + CELL_W), start);
    }
  }

  // The colour of each index: the palette's 6-bit value, each channel 0x55 x low bit + 0xAA x
  // high bit, as RGBA in the canvas's byte order.
  function lookupTable() {
    const table = new Uint32Array(16);
    for (let i = 0; i < 16; i++) {
      const v = u8(L.palette + i) & 63;
      const channel = (high, low) => 0xaa * ((v >> high) & 1) + 0x55 * ((v >> low) & 1);
      const r = channel(2, 5), g = channel(1, 4), b = channel(0, 3);
      table[i] = (0xff << 24) | (b << 16) | (g << 8) | r;
    }
    return table;
  }

  function renderScreen(out) {
    const table = lookupTable();
    const pixels = Module.HEAPU8.subarray(L.pixels, L.pixels + WIDTH * HEIGHT);
    for (let i = 0; i < WIDTH * HEIGHT; i++) out[i] = table[pixels[i] & 15];
  }

  function paintCursor(out) {
    const row = u8(L.cursorRow), column = u8(L.cursorColumn);
    if (row < 1 || row > ROWS || column < 1 || column > COLUMNS) return;
    const cell = L.text + ((row - 1) * COLUMNS + (column - 1)) * L.cellSize;
    const colour = lookupTable()[u8(cell + 1) & 15];
    const x0 = (column - 1) * CELL_W;
    for (let line = CURSOR_FIRST_LINE; line <= CURSOR_LAST_LINE; line++) {
      const start = ((row - 1) * CELL_H + line) * WIDTH + x0;
      out.fill(colour, start, start + CELL_W);
    }
  }

  function scheduleBlink(now) {
    if (blinkTimer) clearTimeout(blinkTimer);
    blinkTimer = 0;
    if (u8(L.mode) !== 0 || u8(L.cursorVisible) === 0) return;
    const next = BLINK_HALF_PERIOD_MS - ((now - blinkEpoch) % BLINK_HALF_PERIOD_MS);
    blinkTimer = setTimeout(() => {
      blinkTimer = 0;
      requestDraw();
    }, next + 1);
  }

  function readTitle() {
    let name = '';
    for (let i = 0; i < 64; i++) {
      const c = u8(L.title + i);
      if (c === 0) break;
      name += c >= 32 && c < 127 ? String.fromCharCode(c) : '?';
    }
    return name;
  }

  // ---------------------------------------------------------------------- the shape of the screen

  // Where the screen goes in an area of device pixels: 4:3, centred, black around it; a whole
  // multiple of 640 x 480 when one comes within a tenth of the largest fit, so every column is
  // as wide (display/pictures/picture.cpp, place_4_3).
  function place43(areaW, areaH) {
    let w = Math.max(1, Math.min(areaW, Math.floor((areaH * 4) / 3)));
    let h = Math.max(1, Math.min(areaH, Math.floor((w * 3 + 2) / 4)));
    const k = Math.floor(w / WIDTH);
    if (k >= 1 && k * WIDTH * 10 >= w * 9) {
      w = k * WIDTH;
      h = k * 480;
    }
    return { x: Math.floor((areaW - w) / 2), y: Math.floor((areaH - h) / 2), w, h };
  }

  // The canvas holds the screen at the next whole multiple of the scale it is shown at, each
  // way, drawn with nearest pixels; the browser scales that down smoothly to the shown size. So
  // every stroke is as wide as every other, at any scale (1.53 at 1366 x 768 would otherwise mix
  // strokes of 1 and 2 device pixels).
  function layout() {
    const ratio = window.devicePixelRatio || 1;
    const areaW = Math.floor(area.clientWidth * ratio), areaH = Math.floor(area.clientHeight * ratio);
    const p = place43(areaW, areaH);
    canvas.style.left = p.x / ratio + 'px';
    canvas.style.top = p.y / ratio + 'px';
    canvas.style.width = p.w / ratio + 'px';
    canvas.style.height = p.h / ratio + 'px';
    const multiple = (shown, size) => Math.min(MAX_MULTIPLE, Math.max(1, Math.ceil(shown / size - 1e-9)));
    const kx = multiple(p.w, WIDTH), ky = multiple(p.h, HEIGHT);
    if (kx !== scaleX || ky !== scaleY || canvas.width !== WIDTH * kx) {
      scaleX = kx;
      scaleY = ky;
      canvas.width = WIDTH * kx;  // which clears it: the whole frame is drawn again
      canvas.height = HEIGHT * ky;
      if (ready) show(0, 0, WIDTH, HEIGHT);
    }
  }
  window.addEventListener('resize', layout);
  // The area also changes without the window: a note under the screen that takes a line of its own.
  if (window.ResizeObserver) new ResizeObserver(() => layout()).observe(area);
  for (const name of ['fullscreenchange', 'webkitfullscreenchange'])
    document.addEventListener(name, () => {
      layout();
      canvas.focus();
    });

  // ---------------------------------------------------------------------- keys

  function typeKey(bytes) {
    if (!ready) return;
    Module._chaoslab_type_key(bytes[0], bytes.length > 1 ? bytes[1] : 0, bytes.length);
    typed();
  }

  function typeText(text) {
    if (!ready) return;
    const utf8 = encoder.encode(text);
    if (utf8.length > 256) return;
    Module.HEAPU8.set(utf8, Module._chaoslab_text_buffer());
    Module._chaoslab_type_text(utf8.length);
    typed();
  }

  function typed() {
    blinkEpoch = performance.now();  // the cursor shows at once while typing
    if (threaded) wakeWatch();
    requestDraw();
  }

  // A key of the keyboard, on the screen or in the box that opens a touch device's keyboard.
  function onKey(e) {
    startAudio();
    if (e.isComposing) return;
    const key = keyName(e);
    // The display's own keys, as in the window: Alt+Enter full screen, Ctrl+F5 a screenshot.
    if (e.altKey && e.key === 'Enter') {
      e.preventDefault();
      if (!e.repeat) toggleFullScreen();
      return;
    }
    if (e.ctrlKey && e.key === 'F5') {
      e.preventDefault();
      if (!e.repeat) saveScreenshot();
      return;
    }
    if (e.ctrlKey && e.key === 'F7') {
      e.preventDefault();
      if (!e.repeat) saveNumbers('');
      return;
    }
    if (key === LEAVE_KEY && !e.ctrlKey && !e.altKey && !e.metaKey) {
      e.preventDefault();
      leaveScreen();
      return;
    }
    const named = NAMED_KEYS[key];
    if (named) {
      e.preventDefault();  // F1, F5, Backspace, Tab, the arrows: the program's, not the page's
      typeKey(named);
      return;
    }
    const altGraph = e.getModifierState && e.getModifierState('AltGraph');
    if ([...e.key].length === 1 && ((!e.ctrlKey && !e.metaKey) || altGraph)) {
      e.preventDefault();
      typeText(e.key);
    }
  }
  canvas.addEventListener('keydown', onKey);

  // The key's name; WebKit names Shift+Tab "Unidentified" (its code and keyCode still say Tab).
  function keyName(e) {
    if (e.key === 'Unidentified' && (e.code === 'Tab' || e.keyCode === 9)) return 'Tab';
    return e.key;
  }

  // A key by its KeyboardEvent.key name, as the real key types it (the touch key strip's keys).
  function typeNamed(name) {
    if (NAMED_KEYS[name]) typeKey(NAMED_KEYS[name]);
    else typeText(name);
  }

  // ---------------------------------------------------------------------- focus

  // The screen takes the keys while it has the focus (or the letters box of a touch device has
  // it). A click or tap anywhere outside the page's controls gives the focus back to the screen;
  // without it, the screen itself says so, also in full screen.
  const notice = document.getElementById('notice');
  const lettersBox = document.getElementById('letters-box');
  const isControl = (target) => target instanceof Element && target.closest('button, input, a, select, textarea, label');

  function focusScreen() {
    if (document.activeElement !== lettersBox) canvas.focus();
  }

  function screenFocused() {
    const active = document.activeElement;
    return (active === canvas || active === lettersBox) && document.hasFocus();
  }

  function showFocus() {
    if (failed || !ready) return;
    notice.hidden = screenFocused();
  }

  // The leave key: to the first of the page's controls, from where Tab goes on through the page.
  function leaveScreen() {
    document.querySelector('#bar button').focus();
  }

  document.addEventListener('mousedown', (e) => {
    // Keeps the focus where it is: on the screen, or in the letters box.
    if (!isControl(e.target) || e.target.closest('#touch-keys')) e.preventDefault();
  });
  document.addEventListener('pointerdown', (e) => {
    startAudio();
    if (e.pointerType === 'touch') showTouchKeys(true);
    if (!isControl(e.target)) {
      screenHadFocus = screenFocused();
      canvas.focus();
    }
  });
  notice.addEventListener('click', () => canvas.focus());
  for (const target of [canvas, lettersBox]) {
    target.addEventListener('focus', showFocus);
    target.addEventListener('blur', () => setTimeout(showFocus, 0));
  }
  window.addEventListener('focus', showFocus);
  window.addEventListener('blur', showFocus);

  // ---------------------------------------------------------------------- taps on the screen

  // A tap (or click) on a line of a menu in text mode types the entry's key: the one letter of the
  // entry that stands out in a colour of its own. A tap that only brings the focus back types
  // nothing.
  let screenHadFocus = true;
  canvas.addEventListener('click', (e) => {
    if (!screenHadFocus) {
      // Not the program's either (pointer.js listens after this).
      e.stopImmediatePropagation();
      screenHadFocus = true;
      return;
    }
    if (!ready || u8(L.mode) !== 0) return;
    const box = canvas.getBoundingClientRect();
    const column = Math.floor(((e.clientX - box.left) / box.width) * COLUMNS) + 1;
    const row = Math.floor(((e.clientY - box.top) / box.height) * ROWS) + 1;
    const letter = entryKeyAt(row, column);
    if (letter) typeText(letter.toLowerCase());
  });

  // The key letter of the menu entry at (row, column), or '' when there is none. An entry is a run
  // of characters on its row without a gap of two spaces; its key is its only character whose
  // colour differs from the colour most of its characters have.
  function entryKeyAt(row, column) {
    if (row < 1 || row > ROWS || column < 1 || column > COLUMNS) return '';
    const cells = [];
    for (let c = 1; c <= COLUMNS; c++) {
      const at = L.text + ((row - 1) * COLUMNS + (c - 1)) * L.cellSize;
      cells.push({ ch: String.fromCharCode(u8(at)), fg: u8(at + 1) & 15 });
    }
    const blank = (c) => c.ch === ' ' || c.ch === '\0';
    let start = column - 1, end = column - 1;
    if (blank(cells[start])) return '';
    while (start > 0 && !(blank(cells[start - 1]) && (start < 2 || blank(cells[start - 2])))) start--;
    while (end < COLUMNS - 1 && !(blank(cells[end + 1]) && (end > COLUMNS - 3 || blank(cells[end + 2])))) end++;
    const entry = cells.slice(start, end + 1).filter((c) => !blank(c));
    const counts = new Map();
    for (const c of entry) counts.set(c.fg, (counts.get(c.fg) || 0) + 1);
    const usual = [...counts.entries()].sort((a, b) => b[1] - a[1])[0][0];
    const odd = entry.filter((c) => c.fg !== usual);
    return odd.length === 1 && /^[A-Za-z0-9]$/.test(odd[0].ch) ? odd[0].ch : '';
  }

  // ---------------------------------------------------------------------- touch keys

  // A strip of keys under the screen for a device without a keyboard (or with ?keys=on): each a
  // <button data-key="NAME"> that types what the key of that KeyboardEvent.key name types. Its
  // "abc" key opens the device's own keyboard for letters, through the letters box.
  const TOUCH_KEYS = [
    ['1', '1'], ['2', '2'], ['3', '3'], ['4', '4'], ['5', '5'], ['6', '6'], ['7', '7'], ['8', '8'],
    ['9', '9'], ['0', '0'], ['.', '.'], ['-', '-'], ['E', 'E'], ['Space', ' '], ['Esc', 'Escape'],
    ['\u2190', 'ArrowLeft', 'Left'], ['\u2191', 'ArrowUp', 'Up'], ['\u2193', 'ArrowDown', 'Down'],
    ['\u2192', 'ArrowRight', 'Right'], ['\u232b', 'Backspace', 'Backspace'], ['Enter', 'Enter'],
  ];
  const touchKeys = document.getElementById('touch-keys');

  function buildTouchKeys() {
    for (const [label, key, name] of TOUCH_KEYS) {
      const button = document.createElement('button');
      button.type = 'button';
      button.dataset.key = key;
      // A key named by its words is read as it reads; a sign (an arrow) is read by a name.
      if (name) {
        const sign = document.createElement('span');
        sign.setAttribute('aria-hidden', 'true');
        sign.textContent = label;
        const words = document.createElement('span');
        words.className = 'unseen';
        words.textContent = name;
        button.append(sign, words);
      } else {
        button.textContent = label;
      }
      touchKeys.appendChild(button);
    }
    const letters = document.createElement('button');
    letters.type = 'button';
    letters.id = 'letters';
    letters.textContent = 'abc';
    letters.setAttribute('aria-label', 'abc: letters, through the device\'s keyboard');
    touchKeys.appendChild(letters);
    touchKeys.addEventListener('click', (e) => {
      const button = e.target instanceof Element && e.target.closest('button');
      if (!button) return;
      if (button === letters) {
        lettersBox.focus();
      } else {
        typeNamed(button.dataset.key);
        focusScreen();
      }
    });
  }

  function showTouchKeys(shown) {
    if (touchKeys.hidden !== shown) return;
    touchKeys.hidden = !shown;
    lettersBox.tabIndex = shown ? 0 : -1;  // a Tab stop only beside the strip that opens it
    layout();
  }

  // The letters box holds one space, so that the device keyboard's Backspace has something to
  // delete: what is added is typed, a deleted space is a Backspace.
  function resetLettersBox() {
    lettersBox.value = ' ';
    lettersBox.setSelectionRange(1, 1);
  }
  lettersBox.addEventListener('keydown', onKey);
  lettersBox.addEventListener('input', () => {
    const value = lettersBox.value;
    if (value.length === 0) typeKey(NAMED_KEYS.Backspace);
    else if (value.length > 1) typeText(value.slice(1));
    resetLettersBox();
  });
  lettersBox.addEventListener('focus', resetLettersBox);

  buildTouchKeys();
  {
    const wantKeys = address.get('keys');
    const touchOnly = window.matchMedia && matchMedia('(any-pointer: coarse)').matches &&
                      !matchMedia('(any-pointer: fine)').matches;
    showTouchKeys(wantKeys === 'on' || (wantKeys !== 'off' && touchOnly));
  }

  // ---------------------------------------------------------------------- the screen as text

  // The 25 rows of the screen as text in #screen-text, a polite live region, for screen readers:
  // the module reads them as the native runner's text dump does (chaoslab_screen_text), at most
  // four times a second. The region holds a line for each row and says only what changed: a row
  // that changes again and again (a status line, a counter) at most once a second, and all the
  // rows at once only when the screen changes as a whole (a new page, a program started).
  const screenText = document.getElementById('screen-text');
  const TEXT_EVERY_MS = 250, ROW_EVERY_MS = 1000;
  const WHOLE_ROWS = 9;  // this many rows changed at once make a new screen
  let textCounter = -1, textAt = -1e9, textTimer = 0, textDue = 0;
  // The rows last read, with the title and mode they were read under; and those of the region.
  let screenRows = [], screenTitle = null, screenMode = -1, textTitle = null, textMode = -1;
  let shownRows = [];  // { line, text, at } for each row in the region

  function updateScreenText() {
    if (!ready || textTimer || u32(L.changeCounter) === textCounter) return;
    scheduleScreenText(textAt + TEXT_EVERY_MS);
  }

  function scheduleScreenText(at) {
    if (textTimer) {
      if (textDue <= at) return;
      clearTimeout(textTimer);
    }
    textDue = at;
    textTimer = setTimeout(refreshScreenText, Math.max(0, at - performance.now()));
  }

  function refreshScreenText() {
    textTimer = 0;
    if (!ready) return;
    const now = performance.now();
    const counter = u32(L.changeCounter);
    if (counter !== textCounter && now - textAt >= TEXT_EVERY_MS) {
      textAt = now;
      textCounter = counter;
      const at = Module._chaoslab_screen_text();
      const text = moduleText(at);
      screenRows = text.split('\n').slice(0, -1).map((row) => row + '\n');
      screenTitle = shownTitle;
      screenMode = u8(L.mode);
    }
    // A row's time is when the region says it, after the read: on a busy machine the page can be
    // held up for tens of milliseconds between the timer and the write, and a time taken before
    // that would let the next saying of the row come that much less than a second after this one.
    const saidAt = performance.now();
    const changed = screenRows.filter((row, i) => shownRows[i]?.text !== row).length;
    const whole = screenRows.length !== shownRows.length || changed >= WHOLE_ROWS ||
                  textTitle !== screenTitle || textMode !== screenMode;
    if (whole) {
      textTitle = screenTitle;
      textMode = screenMode;
      shownRows = screenRows.map((text) => {
        const line = document.createElement('div');
        line.textContent = text;
        return { line, text, at: saidAt };
      });
      screenText.replaceChildren(...shownRows.map((row) => row.line));
    } else {
      let next = Infinity;
      shownRows.forEach((row, i) => {
        if (row.text === screenRows[i]) return;
        if (saidAt - row.at < ROW_EVERY_MS) {
          next = Math.min(next, row.at + ROW_EVERY_MS);
          return;
        }
        row.line.textContent = row.text = screenRows[i];
        row.at = saidAt;
      });
      if (next !== Infinity) scheduleScreenText(next);
    }
    if (u32(L.changeCounter) !== textCounter) scheduleScreenText(textAt + TEXT_EVERY_MS);
  }
  lookers.push(updateScreenText);

  // ---------------------------------------------------------------------- the bell

  // Browsers let a page make sound only after the user has pressed a key or clicked.
  function startAudio() {
    if (audio || !window.AudioContext) return;
    try {
      audio = new AudioContext();
    } catch (e) {
      audio = null;
    }
  }

  // A short, soft square tone with ramps at both ends; a tone already sounding covers a burst.
  function ringBell() {
    if (!audio || audio.state !== 'running') return;
    const now = audio.currentTime;
    if (now < bellUntil) return;
    bellUntil = now + BELL_MS / 1000;
    const tone = audio.createOscillator();
    const gain = audio.createGain();
    tone.type = 'square';
    tone.frequency.value = BELL_HZ;
    gain.gain.setValueAtTime(0, now);
    gain.gain.linearRampToValueAtTime(0.15, now + 0.005);
    gain.gain.setValueAtTime(0.15, bellUntil - 0.005);
    gain.gain.linearRampToValueAtTime(0, bellUntil);
    tone.connect(gain).connect(audio.destination);
    tone.start(now);
    tone.stop(bellUntil);
  }

  // ---------------------------------------------------------------------- full screen, screenshots

  // Full screen, under either name the engines give it (WebKit's own, where it lacks the
  // standard one).
  const fullScreenElement = () => document.fullscreenElement || document.webkitFullscreenElement;
  function toggleFullScreen() {
    if (fullScreenElement()) {
      (document.exitFullscreen || document.webkitExitFullscreen).call(document);
      return;
    }
    const request = area.requestFullscreen || area.webkitRequestFullscreen;
    if (!request) {
      holdStatus('This browser has no full screen for pages.');
      return;
    }
    Promise.resolve(request.call(area)).catch(refuseFullScreen);
  }
  // WebKit's own call says no by an event, not a promise.
  const refuseFullScreen = () => holdStatus('This browser does not allow full screen here.');
  for (const name of ['fullscreenerror', 'webkitfullscreenerror']) document.addEventListener(name, refuseFullScreen);

  // The screen at the 4:3 shape it is shown in, 1280 x 960, each pixel the screen pixel nearest
  // its centre, as the window's screenshots (display/pictures/picture.cpp, aspect_correct).
  function screenshotCanvas() {
    const screen = new Uint32Array(WIDTH * HEIGHT);
    renderScreen(screen);
    const shot = document.createElement('canvas');
    shot.width = 1280;
    shot.height = 960;
    const c = shot.getContext('2d', { alpha: false });
    const image = c.createImageData(1280, 960);
    const out = new Uint32Array(image.data.buffer);
    const columns = new Int32Array(1280);
    for (let x = 0; x < 1280; x++) columns[x] = Math.floor(((2 * x + 1) * WIDTH) / 2560);
    for (let y = 0; y < 960; y++) {
      const from = Math.floor(((2 * y + 1) * HEIGHT) / 1920) * WIDTH;
      for (let x = 0; x < 1280; x++) out[y * 1280 + x] = screen[from + columns[x]];
    }
    c.putImageData(image, 0, 0);
    return shot;
  }

  function stamp() {
    const d = new Date();
    const two = (n) => String(n).padStart(2, '0');
    return `${d.getFullYear()}${two(d.getMonth() + 1)}${two(d.getDate())}-` +
           `${two(d.getHours())}${two(d.getMinutes())}${two(d.getSeconds())}`;
  }

  // The name of a file the page saves now: PROGRAM-YYYYMMDD-HHMMSS and the extension.
  const stampedName = (extension) => (shownTitle || 'chaoslab') + '-' + stamp() + extension;

  // Offers the file to the browser's downloads; its address lives keepMs, long enough for the
  // browser to start reading it.
  function offer(blob, name, keepMs = 10000) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), keepMs);
  }

  function saveScreenshot() {
    if (!ready) return;
    const name = stampedName('.png');
    screenshotCanvas().toBlob((blob) => {
      if (!blob) {
        holdStatus('screenshot failed');
        return;
      }
      offer(blob, name);
      showStatus('screenshot saved as ' + name);
    }, 'image/png');
  }

  document.getElementById('full-screen').addEventListener('click', () => {
    toggleFullScreen();
    canvas.focus();
  });
  document.getElementById('screenshot').addEventListener('click', () => {
    saveScreenshot();
    canvas.focus();
  });

  // ---------------------------------------------------------------------- numbers

  // The running program's numbers as CSV. The page asks through the video memory (N, above) and
  // the program, at its next turn, makes the CSV in parts in its own memory, one at a time, and
  // names where each lies; the page copies each on its next look and says it has, which lets the
  // program free it and make the next, until the one it marks as the last. Nothing is called in
  // the program, so it works wherever the program runs.
  const NUMBERS_WAIT_MS = 15000;  // for the answer, then for each further part
  let numbersAsked = null, numbersName = '', numbersTimer = 0, numbersPart = 0, numbersParts = [];
  const store32 = (at, value) => Atomics.store(Module.HEAPU32, at >> 2, value);
  // The words the program bumps last, read before what they announce.
  const load32 = (at) => Atomics.load(Module.HEAPU32, at >> 2);

  // A program waiting for a key, or for the page to take a part, hears of the page as of a key.
  function wakeProgram(at) {
    const waiter = Module.chaoslabKeyWaiter;
    if (waiter) {
      Module.chaoslabKeyWaiter = null;
      queueMicrotask(waiter);
    }
    if (typeof SharedArrayBuffer !== 'undefined' && Module.HEAPU32.buffer instanceof SharedArrayBuffer)
      Atomics.notify(new Int32Array(Module.HEAPU32.buffer), at >> 2);
  }

  function waitForNumbers() {
    clearTimeout(numbersTimer);
    numbersTimer = setTimeout(() => {
      if (numbersAsked === null) return;
      numbersAsked = null;
      numbersParts = [];
      holdStatus('numbers not saved: ' + (shownTitle || 'the program') + ' is busy and gave no numbers');
    }, NUMBERS_WAIT_MS);
  }

  // name: the file's name (a lesson's numbers command), else PROGRAM-YYYYMMDD-HHMMSS.csv.
  function saveNumbers(name) {
    if (!ready) return;
    if (!running) {
      holdStatus('numbers not saved: no program is running');
      return;
    }
    if (numbersAsked !== null) return;  // the CSV asked for is on its way
    numbersName = name || stampedName('.csv');
    numbersAsked = (u32(N.asked) + 1) >>> 0;
    numbersPart = u32(N.part);
    numbersParts = [];
    store32(N.inMemory, 1);
    store32(N.asked, numbersAsked);
    wakeProgram(L.keyHead);
    waitForNumbers();
    watchNumbers();
  }

  // The worker build's program waits on its own thread while the page takes the parts: the page
  // looks for the next one sooner than once a frame.
  function watchNumbers() {
    if (!threaded || numbersAsked === null) return;
    takeNumbers();
    if (numbersAsked !== null) setTimeout(watchNumbers, 1);
  }

  function giveBack(part) {
    store32(N.taken, part);
    wakeProgram(N.taken);
  }

  function takeNumbers() {
    const part = load32(N.part), answered = load32(N.answered);  // in this order (the program's)
    if (numbersAsked === null || answered !== numbersAsked) {
      // Parts of an answer that came too late (for a request given up) are let go at once.
      if (u32(N.textAddress) !== 0 && u32(N.taken) !== part) giveBack(part);
      return;
    }
    if (u32(N.written) === 0) {
      const why = decoder.decode(Module.HEAPU8.slice(N.reply, Module.HEAPU8.indexOf(0, N.reply)));
      endNumbers();
      holdStatus('numbers not saved: ' + (why || 'the program has ended'));
      return;
    }
    const at = u32(N.textAddress), size = u32(N.textSize);
    if (at === 0) {
      // The program ended before it named the part it owed.
      endNumbers();
      holdStatus('numbers not saved: the program has ended');
      return;
    }
    if (part === numbersPart) return;  // the next part is on its way
    // A copy: the worker build's memory is shared, and the program frees the part once taken.
    numbersParts.push(Module.HEAPU8.slice(at, at + size));
    numbersPart = part;
    const last = u32(N.last) !== 0;
    const rows = u32(N.rows), dropped = u32(N.dropped);
    giveBack(part);
    if (!last) {
      waitForNumbers();
      return;
    }
    const blob = new Blob(numbersParts, { type: 'text/csv' });
    endNumbers();
    offer(blob, numbersName);
    window.chaoslabNumbers = { name: numbersName, rows, dropped, blob };
    showStatus('numbers saved as ' + numbersName +
               (dropped > 0 ? ` (the newest ${rows} rows; ${dropped} older ones dropped)` : ''));
  }
  lookers.push(takeNumbers);

  function endNumbers() {
    clearTimeout(numbersTimer);
    numbersAsked = null;
    numbersParts = [];
  }

  document.getElementById('numbers').addEventListener('click', () => {
    saveNumbers('');
    canvas.focus();
  });

  // ---------------------------------------------------------------------- the status line

  let statusTimer = 0, statusHeld = false;
  // A lasting note (the suite has ended, a failure), shown until replaced.
  function setStatus(text) {
    statusNote = text;
    showStatus(text, true);
  }
  // A passing message, shown for a few seconds over the lasting note.
  function showStatus(text, lasting) {
    status.textContent = text;
    statusHeld = false;
    status.classList.remove('held');
    if (statusTimer) clearTimeout(statusTimer);
    statusTimer = lasting ? 0 : setTimeout(() => (status.textContent = statusNote), 4000);
  }
  // A refusal or a warning, shown over the lasting note until the next key or click, so that a
  // focus moving at the same moment cannot take it away before it is read.
  function holdStatus(text) {
    showStatus(text, true);
    statusHeld = true;
    status.classList.add('held');
  }
  function releaseStatus() {
    if (statusHeld) showStatus(statusNote, true);
  }
  for (const type of ['keydown', 'pointerdown']) window.addEventListener(type, releaseStatus, true);

  // ---------------------------------------------------------------------- for tests and teachers

  // What the page shows, for tests: the colour indexes, the pixels as shown (without the
  // cursor), the 4:3 screenshot, and whether the program waits for a key.
  window.chaoslab = {
    ready: () => ready,
    running: () => ready && Module._chaoslab_suite_running() !== 0,
    indexes: () => Module.HEAPU8.slice(L.pixels, L.pixels + WIDTH * HEIGHT),
    palette: () => Module.HEAPU8.slice(L.palette, L.palette + 16),
    rgba: () => {
      const out = new Uint32Array(WIDTH * HEIGHT);
      renderScreen(out);
      return new Uint8Array(out.buffer);
    },
    screenshot: () => screenshotCanvas().toDataURL('image/png'),
    waiting: () => u32(L.waiting) !== 0 && u32(L.keyHead) === u32(L.keyTail),
    changes: () => u32(L.changeCounter),
    keys: () => ({ typed: u32(L.keyHead), read: u32(L.keyTail) }),
    polls: () => Module._chaoslab_polls(),
    title: () => readTitle(),
    status: () => status.textContent,
    say: (text) => showStatus(text),  // a passing message under the screen, for the page's parts
    saveNumbers: (name) => saveNumbers(name),  // the running program's numbers, downloaded
    offer: (blob, extension) => {  // a file of the page's parts, named as the screenshots are
      const name = stampedName(extension);
      offer(blob, name, 60000);
      return name;
    },
    refuse: (text) => holdStatus(text),  // a refusal under the screen, until the next key or click
    picture: () => source,  // the screen at its own size as shown, the cursor with it
    onShow: (fn) => showers.push(fn),
    notice: () => (notice.hidden ? '' : notice.textContent),
    screenText: () => screenText.textContent,
    scale: () => ({ x: scaleX, y: scaleY }),
    offlineNote: () => offlineNote,
    threaded: () => threaded,  // the worker build runs
  };

  // ---------------------------------------------------------------------- offline

  // A service worker keeps the site's files (service-worker.js), so that a computer that has
  // opened the page once starts it again without a network; the manifest lets it be installed as
  // an app. Browsers allow that only over https or from the computer itself: elsewhere the page
  // says that it needs the network every time.
  function keepForOffline() {
    if (window.location.protocol === 'file:') return;
    if (!('serviceWorker' in navigator) || !window.isSecureContext) {
      offlineNote = 'This browser keeps no copy of the suite here: it needs the network each time' +
                    (window.isSecureContext ? '.' : ' (a copy needs the page served over https).');
      return;
    }
    navigator.serviceWorker.register('service-worker.js').catch((e) => {
      offlineNote = 'This browser would not keep a copy of the suite (' + e.message + '): it needs ' +
                    'the network each time.';
      if (ready) showStatus(offlineNote);
    });
  }
  let offlineNote = '';

  // ---------------------------------------------------------------------- starting

  setStatus('Loading the suite...');
  layout();
  keepForOffline();
  // The module after every script of the page, which may add to Module before it starts.
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', loadScript);
  else loadScript();
})();
