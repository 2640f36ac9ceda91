// The page's pace: how many screen operations a second the programs may make, so that a class can
// watch a picture grow. The keys are the window's (Ctrl+Minus slower, Ctrl+Plus or Ctrl+= faster,
// Ctrl+0 full speed), and the control beside the buttons shows the rate and sets it. The rate
// lives in the module's screen, so every program started in the page keeps it.
'use strict';

(function () {
  const canvas = document.getElementById('screen');
  const control = document.getElementById('pace');
  const Module = (window.Module = window.Module || {});

  const ready = () => window.chaoslab && window.chaoslab.ready() && Module._chaoslab_pace;
  const words = (rate) => (rate === 0 ? 'full' : rate + ' a second');

  function addRate(rate) {
    if ([...control.options].some((o) => o.value === String(rate))) return;
    const option = document.createElement('option');
    option.value = String(rate);
    option.textContent = words(rate);
    control.appendChild(option);
  }

  // A rate that is not one of the steps (a lesson's "speed 20000") gets a line of its own.
  function show(rate) {
    addRate(rate);
    control.value = String(rate);
  }

  function fillControl() {
    for (let i = 0, rate; (rate = Module._chaoslab_pace_rate(i)) >= 0; i++) addRate(rate);
    show(Module._chaoslab_pace());
  }

  // The module is ready a moment after the page: look again until it is.
  (function whenReady() {
    if (ready()) fillControl();
    else setTimeout(whenReady, 100);
  })();

  control.addEventListener('change', () => {
    if (!ready()) return;
    Module._chaoslab_set_pace(Number(control.value));
    canvas.focus();  // back to typing into the screen
  });

  // Ctrl+Minus, Ctrl+Plus, Ctrl+= and Ctrl+0 (and the keypad's): the page's, not the browser's
  // zoom. Read before the page's display, which passes no Ctrl key to the program anyway.
  const STEPS = { '-': -1, '_': -1, '+': 1, '=': 1, '0': 0 };
  canvas.addEventListener(
    'keydown',
    (e) => {
      if (!e.ctrlKey || e.altKey || e.metaKey || !(e.key in STEPS) || !ready()) return;
      e.preventDefault();
      e.stopImmediatePropagation();
      show(Module._chaoslab_pace_step(STEPS[e.key]));
    },
    true,
  );

  window.chaoslabPace = {
    rate: () => (ready() ? Module._chaoslab_pace() : 0),
    set: (rate) => {
      Module._chaoslab_set_pace(rate);
      show(Module._chaoslab_pace());
    },
  };
})();
