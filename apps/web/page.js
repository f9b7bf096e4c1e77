// Runs inside the game's module before it starts: what the page adds to
// the game in a browser.

// The game's command line: content and data folders, the page's size in
// device pixels and the screen's safe area.
(function () {
  var ratio = Math.min(window.devicePixelRatio || 1, 2);
  var width = Math.max(1, Math.round(window.innerWidth * ratio));
  var height = Math.max(1, Math.round(window.innerHeight * ratio));
  var probe = document.getElementById('safe-area');
  var inset = [0, 0, 0, 0];
  if (probe) {
    var style = getComputedStyle(probe);
    inset = [style.paddingLeft, style.paddingTop, style.paddingRight, style.paddingBottom].map(function (v) {
      return Math.round((parseFloat(v) || 0) * ratio);
    });
  }
  Module['arguments'] = ['--content', '/content', '--data-dir', '/data', '--size', width + 'x' + height,
                         '--safe-area', inset.join(',')];
  // A repeatable session for tests and benchmarks: ?seed=N.
  var seed = new URLSearchParams(window.location.search).get('seed');
  if (seed !== null && /^[0-9]{1,9}$/.test(seed)) Module['arguments'].push('--seed', seed);
})();

// The player's data folder lives in IndexedDB: read back before the game
// starts, written back after every save (the engine calls persistStoredData).
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('stored-data');
  FS.syncfs(true, function (error) {
    if (error) console.warn('stored data could not be read back: ' + error);
    removeRunDependency('stored-data');
  });
});

(function () {
  var writing = false, again = false;
  Module['persistStoredData'] = function () {
    // One write at a time; saves meanwhile are folded into one more.
    if (writing) { again = true; return; }
    writing = true;
    FS.syncfs(false, function (error) {
      writing = false;
      if (error) console.error('stored data could not be saved: ' + error);
      Module['storedDataWrites'] = (Module['storedDataWrites'] || 0) + 1;
      if (again) { again = false; Module['persistStoredData'](); }
    });
  };
  Module['storedDataIdle'] = function () { return !writing; };
})();

// Browsers start sound only after a user's gesture: the first touch, click
// or key resumes the audio output. The mixer does not advance while the
// output is suspended, so a sound dropped by that very gesture starts from
// its first sample.
(function () {
  var events = ['touchend', 'mouseup', 'pointerup', 'keydown', 'click'];
  function unlock() {
    var audio = Module['SDL2'] && Module['SDL2'].audioContext;
    if (!audio) return;
    if (audio.state === 'running') {
      events.forEach(function (name) { window.removeEventListener(name, unlock, true); });
      return;
    }
    audio.resume();
  }
  events.forEach(function (name) { window.addEventListener(name, unlock, true); });
  Module['audioState'] = function () {
    var audio = Module['SDL2'] && Module['SDL2'].audioContext;
    return audio ? audio.state : 'none';
  };
})();

// Frame cost, for the benchmark page: the time the game's frame takes inside
// each animation frame.
(function () {
  var stats = { frames: 0, totalMs: 0, worstMs: 0, recent: [] };
  var started = 0;
  Module['frameStats'] = stats;
  Module['preMainLoop'] = function () { started = performance.now(); };
  Module['postMainLoop'] = function () {
    var took = performance.now() - started;
    stats.frames++;
    stats.totalMs += took;
    if (took > stats.worstMs) stats.worstMs = took;
    stats.recent.push(took);
    if (stats.recent.length > 600) stats.recent.shift();
  };
})();

Module['onGameEnded'] = function (status) {
  var notice = document.getElementById('ended');
  if (notice) notice.style.display = 'flex';
  Module['gameEnded'] = status;
};
