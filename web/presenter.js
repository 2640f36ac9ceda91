// The page's display: reads the screen that the suite's programs write into the module's memory
// (platform/video_memory.h), draws it into the canvas at 4:3 with sharp pixels, blinks the text
// cursor, rings the bell, and types the keyboard's keys into the key ring. It never calls a
// program: the programs run inside the module and hand control back at every wait, and then the
// presenter looks at the screen (Module.onChaoslabWait).
'use strict';

(function () {
  const WIDTH = 640, HEIGHT = 350, COLUMNS = 80, ROWS = 25, CELL_W = 8, CELL_H = 14;
  // The cursor's scan lines in its 14-line cell, and its blink, as the native window shows them.
  const CURSOR_FIRST_LINE = 11, CURSOR_LAST_LINE = 12, BLINK_HALF_PERIOD_MS = 267;
  const BELL_MS = 180, BELL_HZ = 880;
  const FRAME_MS = 16;

  // The keys that text does not give: character 0 and a scan code, or one control character,
  // as the window maps them (display/window.cpp).
  const NAMED_KEYS = {
    Enter: [13], Escape: [27], Backspace: [8], Tab: [9],
    ArrowUp: [0, 72], ArrowDown: [0, 80], ArrowLeft: [0, 75], ArrowRight: [0, 77],
    Home: [0, 71], End: [0, 79], PageUp: [0, 73], PageDown: [0, 81], Insert: [0, 82],
    Delete: [0, 83],
  };
  for (let i = 1; i <= 10; i++) NAMED_KEYS['F' + i] = [0, 58 + i];

  const area = document.getElementById('screen-area');
  const canvas = document.getElementById('screen');
  const status = document.getElementById('status');
  const context = canvas.getContext('2d', { alpha: false });
  const frame = context.createImageData(WIDTH, HEIGHT);
  const frame32 = new Uint32Array(frame.data.buffer);
  const screenOnly = new Uint32Array(WIDTH * HEIGHT);  // the frame without the cursor

  let L = null;  // where the parts of the screen lie in the module's memory
  let shownCounter = -1, shownCursor = null, shownBells = 0, shownTitle = '';
  let changeSeen = -1, lastDrawn = -1e9, drawPending = false, blinkTimer = 0, blinkEpoch = performance.now();
  let running = true, ready = false, statusNote = '';
  let audio = null, bellUntil = 0;

  // ---------------------------------------------------------------------- the module

  const Module = (window.Module = window.Module || {});
  const address = new URLSearchParams(window.location.search);
  const wanted = address.get('program');
  // ?program=mm&args=X,Y,WIDTH: what follows the program's name, one word between commas.
  const words = (address.get('args') || '').split(',').map((w) => w.trim()).filter((w) => w);
  if (wanted) Module.arguments = [wanted].concat(words);
  Module.print = (text) => console.log(text);
  Module.printErr = (text) => console.warn(text);
  Module.onAbort = (what) => {
    ready = false;
    if (window.location.protocol === 'file:')
      setStatus('The page needs a web server to load the suite: tools/web.sh serves it.');
    else
      setStatus('The suite stopped (' + what + '). Reload the page to start it again.');
  };
  Module.onRuntimeInitialized = () => {
    const base = Module._chaoslab_layout() >> 2;
    const t = Module.HEAPU32.subarray(base, base + 14);
    L = {
      mode: t[0], cursorRow: t[1], cursorColumn: t[2], cursorVisible: t[3], text: t[4],
      pixels: t[5], palette: t[6], changeCounter: t[7], bellCounter: t[8], title: t[9],
      keyHead: t[10], keyTail: t[11], waiting: t[12], cellSize: t[13],
    };
    ready = true;
    shownBells = u32(L.bellCounter);
    setStatus('');
    layout();
    canvas.focus();
  };
  Module.onChaoslabWait = look;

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
  }

  function requestDraw() {
    if (drawPending) return;
    drawPending = true;
    requestAnimationFrame(drawFrame);
  }

  function drawFrame() {
    drawPending = false;
    const now = performance.now();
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
    changeSeen = -1;
    if (drawn) lastDrawn = now;
    const cursor = cursorShown(now);
    if (drawn) {
      shownCounter = counter;
      renderScreen(screenOnly);
      frame32.set(screenOnly);
      if (cursor !== null) paintCursor(frame32);
      context.putImageData(frame, 0, 0);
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
        const x = ((at & 255) - 1) * CELL_W, y = ((at >> 8) - 1) * CELL_H;
        context.putImageData(frame, 0, 0, x, y, CELL_W, CELL_H);
      }
    }
    shownCursor = cursor;
    scheduleBlink(now);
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
  // as wide (display/picture.cpp, place_4_3).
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

  function layout() {
    const ratio = window.devicePixelRatio || 1;
    const areaW = Math.floor(area.clientWidth * ratio), areaH = Math.floor(area.clientHeight * ratio);
    const p = place43(areaW, areaH);
    canvas.style.left = p.x / ratio + 'px';
    canvas.style.top = p.y / ratio + 'px';
    canvas.style.width = p.w / ratio + 'px';
    canvas.style.height = p.h / ratio + 'px';
  }
  window.addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', () => {
    layout();
    canvas.focus();
  });

  // ---------------------------------------------------------------------- keys

  function typeKey(bytes) {
    if (!ready) return;
    Module._chaoslab_type_key(bytes[0], bytes.length > 1 ? bytes[1] : 0, bytes.length);
    typed();
  }

  const encoder = new TextEncoder();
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
    requestDraw();
  }

  canvas.addEventListener('keydown', (e) => {
    startAudio();
    if (e.isComposing) return;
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
    const named = NAMED_KEYS[e.key];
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
  });

  canvas.addEventListener('pointerdown', () => {
    startAudio();
    canvas.focus();
  });
  canvas.addEventListener('focus', () => setStatus(statusNote));
  canvas.addEventListener('blur', () => {
    if (ready) showStatus('Click the screen to type into it.');
  });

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

  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (area.requestFullscreen) {
      area.requestFullscreen().catch(() => showStatus('This browser does not allow full screen.'));
    }
  }

  // The screen at the 4:3 shape it is shown in, 1280 x 960, each pixel the screen pixel nearest
  // its centre, as the window's screenshots (display/picture.cpp, aspect_correct).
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

  function saveScreenshot() {
    if (!ready) return;
    const name = (shownTitle || 'chaoslab') + '-' + stamp() + '.png';
    screenshotCanvas().toBlob((blob) => {
      if (!blob) {
        showStatus('screenshot failed');
        return;
      }
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = name;
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(link.href), 10000);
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

  // ---------------------------------------------------------------------- the status line

  let statusTimer = 0;
  // A lasting note (the suite has ended, a failure), shown until replaced.
  function setStatus(text) {
    statusNote = text;
    showStatus(text, true);
  }
  // A passing message, shown for a few seconds over the lasting note.
  function showStatus(text, lasting) {
    status.textContent = text;
    if (statusTimer) clearTimeout(statusTimer);
    statusTimer = lasting ? 0 : setTimeout(() => (status.textContent = statusNote), 4000);
  }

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
  };

  setStatus('Loading the suite...');
  layout();
})();
