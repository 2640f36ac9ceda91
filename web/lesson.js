// The page's lessons and recordings. ?lesson=lessons/NAME.script plays a lesson of the site on the
// page's screen, as chaoslab --play does in the window: the script is read by the suite's own
// parser (web/page_lesson.cpp), and its captions show on a line under the screen. While it plays
// and the screen has the focus, three keys are the teacher's: Space pauses and goes on, the right
// arrow takes the next step now, Esc stops the lesson; every other key, and every key on the
// page's controls, does what it does without a lesson.
// The Record button records the screen at its 4:3 shape with the browser's MediaRecorder and
// offers the WebM file, its duration written (webm.js).
'use strict';

(function () {
  const IDLE_LOOK_MS = 20, LONGEST_IDLE_MS = 60000;
  // Only the site's own lessons: a name in its lessons folder, nothing from elsewhere.
  const LESSON_ADDRESS = /^lessons\/[A-Za-z0-9][A-Za-z0-9_-]*\.script$/;

  const Module = (window.Module = window.Module || {});
  const canvas = document.getElementById('screen');
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

  // ---------------------------------------------------------------------- the caption line

  // With a lesson in the address the line is there from the start, so the screen above keeps its
  // size as captions come and go.
  const lesson = new URLSearchParams(window.location.search).get('lesson');
  const captionLine = document.createElement('p');
  captionLine.id = 'caption';
  captionLine.setAttribute('aria-live', 'polite');
  captionLine.hidden = !lesson;
  document.getElementById('screen-area').after(captionLine);
  window.dispatchEvent(new Event('resize'));  // the presenter sizes the screen to what is left

  function showCaption(text) {
    captionLine.textContent = text === '' ? '\u00a0' : text;
  }

  // ---------------------------------------------------------------------- the lesson player

  const player = {
    playing: false, paused: false, oneStep: false, cut: false, atPause: false, caption: '',
  };

  function showState() {
    if (!player.playing) return;  // a lesson that has ended keeps the words finish() gave it
    let note = '';
    if (player.paused) note = ' (paused: Space goes on)';
    else if (player.atPause) note = ' (Space goes on)';
    showCaption((player.caption + note).trim());
  }

  // Reads the commands the suite's parser made of the lesson: [{ word, ms, keys, text, mouse }].
  function parseLesson(text) {
    const bytes = new TextEncoder().encode(text);
    if (bytes.length > Module._chaoslab_lesson_buffer_size()) throw new Error('the lesson is too long');
    const buffer = Module._chaoslab_lesson_buffer();
    Module.HEAPU8.set(bytes, buffer);
    const n = Module._chaoslab_parse_lesson(bytes.length);
    const out = new TextDecoder().decode(Module.HEAPU8.slice(buffer, buffer + Math.abs(n)));
    if (n < 0) throw new Error(out);
    return out.split('\x1e').filter((c) => c !== '').map((c) => {
      const [word, ms, hex, caption, mouse] = c.split('\x1f');
      const keys = [];
      for (let i = 0; i < hex.length; i += 2) keys.push(parseInt(hex.slice(i, i + 2), 16));
      return { word, ms: Number(ms), keys, text: caption, mouse: mouse.trim().split(' ').map(Number) };
    });
  }

  // Waits while the teacher holds the lesson still; a step of the right arrow lets one command
  // that waits begin.
  async function whileStill() {
    while (player.paused && !player.oneStep) await sleep(IDLE_LOOK_MS);
    if (player.paused) player.oneStep = false;
  }

  // Waits until done() or the right arrow; the time counts only while the lesson goes on.
  async function waitFor(done) {
    player.cut = false;
    let waited = 0, last = performance.now();
    while (!player.cut && player.playing) {
      const now = performance.now();
      if (!player.paused) waited += now - last;
      last = now;
      if (!player.paused && done(waited)) return;
      await sleep(IDLE_LOOK_MS);
    }
  }

  async function type(keys) {
    for (let i = 0; i < keys.length && player.playing;) {
      const n = keys[i] === 0 && i + 1 < keys.length ? 2 : 1;
      // A full ring takes the rest as the program reads what waits.
      if (Module._chaoslab_type_key(keys[i], n === 2 ? keys[i + 1] : 0, n) !== 0) i += n;
      else await sleep(IDLE_LOOK_MS);
    }
  }

  async function play(commands) {
    player.playing = true;
    for (const c of commands) {
      if (!player.playing) break;
      if (c.word === 'wait' || c.word === 'idle' || c.word === 'pause') await whileStill();
      switch (c.word) {
        case 'type':
          await type(c.keys);
          break;
        case 'idle':
          await waitFor((waited) => chaoslab.waiting() || waited >= LONGEST_IDLE_MS);
          break;
        case 'wait':
          await waitFor((waited) => waited >= c.ms);
          break;
        case 'pause':
          player.atPause = true;
          showState();
          await waitFor(() => false);
          player.atPause = false;
          break;
        case 'caption':
          player.caption = c.text;
          break;
        case 'click':
        case 'doubleclick':
        case 'wheel':
          Module._chaoslab_mouse(...c.mouse);  // what, x, y, button, steps
          break;
        case 'speed':
          chaoslabPace.set(c.ms);  // the rate, where a wait has its milliseconds
          break;
        case 'record':
          startRecording();
          break;
        case 'stop':
          stopRecording();
          break;
        case 'png':
        case 'text':
          console.info(`chaoslab: the page writes no files (${c.word} ${c.text}); the lesson goes on`);
          break;
        default:
          console.info(`chaoslab: the page does not play ${c.word}; the lesson goes on`);
      }
      showState();
    }
    finish('the lesson is over: the keyboard is yours');
  }

  function finish(message) {
    if (!player.playing) return;
    player.playing = false;
    player.caption = '';
    stopRecording();
    showCaption(message);
    setTimeout(() => {
      if (!player.playing && captionLine.textContent === message) showCaption('');
    }, 4000);
  }

  // While a lesson plays, a stray click or wheel on the screen is not the program's either.
  for (const type of ['click', 'wheel']) {
    canvas.addEventListener(type, (e) => {
      if (player.playing) e.stopImmediatePropagation();
    }, { capture: true });
  }

  // The teacher's keys, before the presenter sees them; only on the screen (or its letters box),
  // so that a control's keys stay the control's.
  const TEACHER_KEYS = [' ', 'ArrowRight', 'Escape'];
  window.addEventListener('keydown', (e) => {
    if (!player.playing || e.isComposing || !TEACHER_KEYS.includes(e.key)) return;
    if (e.ctrlKey || e.altKey || e.metaKey || e.shiftKey) return;
    if (e.target !== canvas && !(e.target instanceof Element && e.target.id === 'letters-box')) return;
    e.preventDefault();
    e.stopImmediatePropagation();
    if (e.repeat) return;
    if (e.key === ' ') {
      if (player.paused) player.paused = false;
      else if (player.atPause) player.cut = true;
      else player.paused = true;
    } else if (e.key === 'ArrowRight') {
      player.cut = true;
      player.oneStep = player.paused;
    } else if (e.key === 'Escape') {
      finish('the lesson stopped: the keyboard is yours');
      return;
    }
    showState();
  }, true);

  async function startLesson(address) {
    if (!LESSON_ADDRESS.test(address)) {
      showCaption(`No lesson "${address}": the page plays lessons/NAME.script of its own site.`);
      return;
    }
    let commands;
    try {
      const response = await fetch(address, { cache: 'no-cache' });
      if (!response.ok) throw new Error(`${address} cannot be read (${response.status})`);
      commands = parseLesson(await response.text());
    } catch (e) {
      showCaption(`The lesson cannot be played: ${e.message}`);
      return;
    }
    canvas.focus();
    play(commands);
  }

  // ---------------------------------------------------------------------- recordings

  // A recording is the screen at its own 4:3 shape, 640 x 480 whatever the window's shape (each
  // row of the recording the screen row nearest its middle, as the screenshots stretch it): a
  // frame whenever the shown picture changes, and one at the start and at the end, so that a
  // screen that stands still (a finished map, the menu) makes a recording as long as it ran.
  const RECORD_W = 640, RECORD_H = 480;
  const LAST_FRAME_MS = 200;  // the last frame's time to reach the recorder before it stops
  // A still screen is painted again this often: an engine's recorder may drop or misdate a lone
  // frame (Chromium's dates its first frames by when its encoder starts).
  const REPEAT_FRAME_MS = 1000;
  const recordCanvas = document.createElement('canvas');
  recordCanvas.width = RECORD_W;
  recordCanvas.height = RECORD_H;
  const recordContext = recordCanvas.getContext('2d', { alpha: false });
  let recorder = null, askFrame = null, paintedAt = 0, repeater = 0;
  // Whether the recorder has started, and the frames given to it since.
  let taken = { started: false, frames: 0 };
  const recordButton = document.createElement('button');
  recordButton.type = 'button';
  recordButton.id = 'record';
  recordButton.textContent = 'Record';
  document.getElementById('screenshot').after(recordButton);
  recordButton.addEventListener('click', () => {
    if (recorder) stopRecording();
    else startRecording();
    canvas.focus();
  });

  function paintFrame() {
    if (!recorder) return;
    recordContext.imageSmoothingEnabled = false;
    recordContext.drawImage(chaoslab.picture(), 0, 0, 640, 350, 0, 0, RECORD_W, RECORD_H);
    askFrame();
    if (taken.started) taken.frames++;
    paintedAt = performance.now();
  }
  chaoslab.onShow(paintFrame);

  function startRecording() {
    if (recorder) return;
    const type = typeof MediaRecorder !== 'undefined' && recordCanvas.captureStream &&
                 ['video/webm;codecs=vp9', 'video/webm;codecs=vp8', 'video/webm']
                   .find((t) => MediaRecorder.isTypeSupported(t));
    const stream = type && recordCanvas.captureStream(0);  // frames only when asked for
    // The standard asks the track for a frame; Firefox asks the stream.
    const track = stream && stream.getVideoTracks()[0];
    askFrame = track?.requestFrame ? () => track.requestFrame()
             : stream?.requestFrame ? () => stream.requestFrame() : null;
    if (!askFrame) {
      // An engine without a WebM recorder (WebKit's) says so rather than doing nothing.
      chaoslab.refuse('This browser cannot record the screen: it has no WebM recorder.');
      return;
    }
    const chunks = [];
    const made = new MediaRecorder(stream, { mimeType: type });
    made.ondataavailable = (e) => {
      if (e.data.size > 0) chunks.push(e.data);
    };
    // Chromium says "start" only once a frame has come; a frame now, and another then.
    made.onstart = () => {
      if (recorder !== made) return;
      taken = { started: true, frames: 0 };
      paintFrame();
    };
    made.onerror = (e) => chaoslab.refuse(`The recording failed: ${e.error?.message || 'the recorder stopped'}`);
    recorder = made;
    taken = { started: false, frames: 0 };
    // The whole file in one piece at the stop. Given a timeslice, Firefox may end a recording
    // whose stop falls near a slice's end with an empty piece, say "stop", and hand the frames
    // over after it or never: the file was lost.
    made.start();
    const startedAt = performance.now();
    paintFrame();
    repeater = setInterval(() => {
      if (performance.now() - paintedAt >= REPEAT_FRAME_MS - 50) paintFrame();
    }, REPEAT_FRAME_MS / 4);
    // The recording lasts from its start to the stop, whatever the last frame's date in the file.
    made.onstop = () => offerRecording(chunks, performance.now() - LAST_FRAME_MS - startedAt)
      .catch((e) => chaoslab.refuse(`The recording failed: ${e.message}`));
    recordButton.textContent = 'Stop recording';
    recordButton.setAttribute('aria-pressed', 'true');
  }

  function stopRecording() {
    if (!recorder) return;
    paintFrame();  // the picture as it is now, to the end
    const made = recorder;
    recorder = null;
    clearInterval(repeater);
    recordButton.textContent = 'Record';
    recordButton.setAttribute('aria-pressed', 'false');
    setTimeout(() => made.stop(), LAST_FRAME_MS);
  }

  async function offerRecording(chunks, ms) {
    const raw = new Blob(chunks, { type: 'video/webm' });
    if (raw.size === 0) {
      chaoslab.refuse('The recording holds no picture, so nothing was saved.');
      return;
    }
    const blob = new Blob([chaoslabWebm.withDuration(await raw.arrayBuffer(), ms)], { type: 'video/webm' });
    const d = new Date();
    const two = (n) => String(n).padStart(2, '0');
    const name = `${document.title.split(' - ')[0] || 'chaoslab'}-${d.getFullYear()}` +
                 `${two(d.getMonth() + 1)}${two(d.getDate())}-${two(d.getHours())}` +
                 `${two(d.getMinutes())}${two(d.getSeconds())}.webm`;
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    window.chaoslabRecording = { name, size: blob.size, blob };
  }

  // ---------------------------------------------------------------------- start

  showCaption('');
  const started = Module.onRuntimeInitialized;
  Module.onRuntimeInitialized = () => {
    if (started) started();
    if (lesson) startLesson(lesson);
  };
  window.chaoslabLesson = {
    playing: () => player.playing,
    caption: () => (captionLine.hidden ? '' : captionLine.textContent.replace('\u00a0', '')),
    // While a recording runs: whether its recorder has started, and the frames it was given since.
    recording: () => (recorder ? { ...taken } : null),
  };
})();
