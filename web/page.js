// The page around the game: arguments from the address, saves in the browser's IndexedDB, the
// loading line, and the moments the browser test measures.
(function () {
  var query = new URLSearchParams(window.location.search);
  var args = ["--content-dir", "/content", "--data-dir", "/data"];
  if (query.get("autoplay") === "1") {
    args.push("--autoplay");
    var levels = parseInt(query.get("levels") || "", 10);
    if (levels > 0) args.push("--levels", String(levels));
  }
  var status = document.getElementById("status");
  var syncing = false, again = false;
  // Copies the in-memory save folder into IndexedDB; writes made meanwhile are copied next.
  function sync() {
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.warn("quillway: cannot save to IndexedDB: " + err);
      if (again) { again = false; sync(); }
    });
  }
  window.Module = {
    canvas: document.getElementById("canvas"),
    arguments: args,
    times: { start: performance.now() },
    // The save folder is read from IndexedDB before main starts, so a fresh boot never writes
    // over saved progress.
    preRun: [function () {
      FS.mkdir("/data");
      FS.mount(IDBFS, {}, "/data");
      addRunDependency("quillway-saves");
      FS.syncfs(true, function (err) {
        if (err) console.warn("quillway: cannot read the saves from IndexedDB: " + err);
        Module.times.savesLoaded = performance.now();
        removeRunDependency("quillway-saves");
      });
    }],
    quillwaySync: sync,
    quillwayFirstFrame: function () {
      Module.times.firstFrame = performance.now();
      status.style.display = "none";
    },
    quillwayEnded: function (code) { Module.exitCode = code; },
    setStatus: function (text) { if (text) status.textContent = text; },
    print: function (text) {
      if (/^panel shown: menu/.test(text) && !Module.times.menu) Module.times.menu = performance.now();
      console.log(text);
    },
    printErr: function (text) { console.warn(text); }
  };
  document.addEventListener("visibilitychange", function () {
    if (document.hidden && window.FS && FS.syncfs) sync();
  });
  // A phone lets sound start only from a gesture, and counts the end of a tap, not its start
  // (SDL cancels the mouse events a tap would bring): every such event resumes the game's audio
  // until it runs, also after the browser suspended it again.
  function resumeAudio() {
    var context = window.Module && Module.SDL2 && Module.SDL2.audioContext;
    if (context && context.state !== "running" && context.state !== "closed") context.resume();
  }
  ["touchend", "pointerup", "mousedown", "keydown"].forEach(function (type) {
    window.addEventListener(type, resumeAudio, true);
  });
})();
