// The page's lessons and recordings. ?lesson=lessons/NAME.script plays a lesson of the site on the
// page's screen, as chaoslab --play does in the window: the script is read and played by the
// suite's own lesson core (web/page_lesson.cpp), and its captions show on a line under the
// screen. While it plays and the screen has the focus, three keys are the teacher's: Space pauses
// and goes on, the right arrow takes the next step now, Esc stops the lesson; every other key,
// and every key on the page's controls, does what it does without a lesson.
// The Record button records the screen at its 4:3 shape with the browser's MediaRecorder and
// offers the WebM file, its duration written (webm.js).
'use strict';

(function () {
  // Only the site's own lessons: a name in its lessons folder, nothing from elsewhere.
  const LESSON_ADDRESS = /^lessons\/[A-Za-z0-9][A-Za-z0-9_-]*\.script$/;

  const Module = (window.Module = window.Module || {});
  const canvas = document.getElementById('screen');

  // ---------------------------------------------------------------------- the caption line

  // With a lesson in the address the line is there from the start, so the screen above keeps its
  // size as captions come and go.
  const lesson = new URLSearchParams(window.location.search).get('lesson');
  const captionLine = document.createElement('p');
  captionLine.id = 'caption';
  captionLine.setAttribute('aria-live', 'polite');
  captionLine.hidden = !lesson;
  document.getElementById('screen-area').after(captionLine);
  window.dispatchEvent(new Event('resize'));  // the page's display sizes the screen to what is left

  function showCaption(text) {
    captionLine.textContent = text === '' ? '\u00a0' : text;
  }

  // ---------------------------------------------------------------------- the lesson player

  // The lesson is played by the suite's lesson core in the module (web/page_lesson.cpp), as in the
  // window: the page gives it the browser's clock and the teacher's keys, shows what it says, and
  // does what it asks of the browser (chaoslabLessonStage).
  const decoder = new TextDecoder();
  // Copied first: decoders refuse a view of the worker build's shared memory.
  const moduleText = (at) => decoder.decode(Module.HEAPU8.slice(at, Module.HEAPU8.indexOf(0, at)));
  let playing = false, timer = 0;

  // Reads the lesson into the module; throws the line it refuses.
  function loadLesson(script) {
    const bytes = new TextEncoder().encode(script);
    if (bytes.length > Module._chaoslab_lesson_buffer_size()) throw new Error('the lesson is too long');
    const buffer = Module._chaoslab_lesson_buffer();
    Module.HEAPU8.set(bytes, buffer);
    const n = Module._chaoslab_lesson_load(bytes.length);
    if (n < 0) throw new Error(decoder.decode(Module.HEAPU8.slice(buffer, buffer - n)));
  }

  // Plays what is due, shows it, and comes back when the core next needs to.
  function drive() {
    clearTimeout(timer);
    const next = Module._chaoslab_lesson_play(performance.now());
    const said = moduleText(Module._chaoslab_lesson_message());
    playing = Module._chaoslab_lesson_playing() !== 0;
    if (playing) {
      showCaption(moduleText(Module._chaoslab_lesson_title()));
      if (next >= 0) timer = setTimeout(drive, Math.max(0, next - performance.now()));
    } else if (said !== '') {
      // The lesson's last words stay a while.
      showCaption(said);
      setTimeout(() => {
        if (!playing && captionLine.textContent === said) showCaption('');
      }, 4000);
    }
  }

  window.chaoslabLessonStage = {
    speed: (rate) => chaoslabPace.set(rate),
    record: () => startRecording(),
    stop: () => stopRecording(),
  };

  // While a lesson plays, a stray click or wheel on the screen is not the program's either, nor
  // a press (pointer.js asks, so that the press still brings the focus to the screen).
  window.chaoslabLessonPlaying = () => playing;
  for (const type of ['click', 'wheel']) {
    canvas.addEventListener(type, (e) => {
      if (playing) e.stopImmediatePropagation();
    }, { capture: true });
  }

  // The teacher's keys, before the page's display sees them; only on the screen (or its letters box),
  // so that a control's keys stay the control's. Their numbers are the core's.
  const TEACHER_KEYS = new Map([[' ', 0], ['ArrowRight', 1], ['Escape', 2]]);
  window.addEventListener('keydown', (e) => {
    if (!playing || e.isComposing || !TEACHER_KEYS.has(e.key)) return;
    if (e.ctrlKey || e.altKey || e.metaKey || e.shiftKey) return;
    if (e.target !== canvas && !(e.target instanceof Element && e.target.id === 'letters-box')) return;
    e.preventDefault();
    e.stopImmediatePropagation();
    if (e.repeat) return;
    Module._chaoslab_lesson_key(TEACHER_KEYS.get(e.key), performance.now());
    drive();
  }, true);

  async function startLesson(address) {
    if (!LESSON_ADDRESS.test(address)) {
      showCaption(`No lesson "${address}": the page plays lessons/NAME.script of its own site.`);
      return;
    }
    try {
      const response = await fetch(address, { cache: 'no-cache' });
      if (!response.ok) throw new Error(`${address} cannot be read (${response.status})`);
      loadLesson(await response.text());
    } catch (e) {
      showCaption(`The lesson cannot be played: ${e.message}`);
      return;
    }
    canvas.focus();
    drive();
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
    const name = chaoslab.offer(blob, '.webm');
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
    playing: () => playing,
    caption: () => (captionLine.hidden ? '' : captionLine.textContent.replace('\u00a0', '')),
    // While a recording runs: whether its recorder has started, and the frames it was given since.
    recording: () => (recorder ? { ...taken } : null),
  };
})();
