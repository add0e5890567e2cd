// The page around the game: arguments from the address, saves in the browser's IndexedDB, the
// loading bar, the offline copy (the service worker), the phone's habits (vibration, the screen
// kept awake, Back, no page gestures, the safe area), and the moments the browser test measures.
(function () {
  var status = document.getElementById("status");
  // A line that stays over the picture: refused parameters, a game that stopped.
  var notice = document.createElement("div");
  notice.id = "notice";
  notice.style.cssText = "position:fixed;left:0;right:0;top:8px;text-align:center;color:#ffd766;" +
    "font:14px sans-serif;pointer-events:none;display:none";
  document.body.appendChild(notice);
  function say(text) {
    notice.textContent = notice.textContent ? notice.textContent + " · " + text : text;
    notice.style.display = "block";
    console.warn("quillway: " + text);
  }

  // --- The address's parameters: a bad or huge value is refused on screen and left out. ---
  var query = new URLSearchParams(window.location.search);
  var args = ["--content-dir", "/content", "--data-dir", "/data"];
  var autoplay = query.get("autoplay");
  if (autoplay === "1") {
    args.push("--autoplay");
    var levels = query.get("levels");
    if (levels !== null) {
      if (/^[1-9][0-9]{0,9}$/.test(levels) && Number(levels) <= 2147483647) args.push("--levels", levels);
      else say("levels=" + levels.slice(0, 24) + " refused: a whole number from 1 to 2147483647");
    }
  } else if (autoplay !== null && autoplay !== "0") {
    say("autoplay=" + autoplay.slice(0, 24) + " refused: use autoplay=1");
  }

  // --- Saves: the folder /data lives in memory and is copied to and from IndexedDB. ---
  // One tab writes at a time: the one holding this lock. Another tab says so and offers to play
  // there instead; a tab whose lock is taken stops writing. The generation, bumped by every
  // write, keeps a tab that missed the hand-over from writing older progress over newer.
  var kLock = "quillway-saves", kGeneration = "quillway-saves-generation";
  var kSyncTimeout = 5000;
  var storage = "idb";  // "idb", or "memory" when the browser has none to give
  var writer = true, generation = 0, syncs = 0, syncing = 0, again = false, trouble = "", running = false;
  function storedGeneration() {
    try { return Number(localStorage.getItem(kGeneration)) || 0; } catch (e) { return generation; }
  }
  // The game's menu line about storage (empty when saving works), told once it runs.
  function tell(line) {
    if (line === trouble) return;
    trouble = line;
    if (running) Module.ccall("quillway_storage_trouble", null, ["string"], [line]);
  }
  var cover = null;
  function elsewhere(text, action) {
    writer = false;
    if (!cover) {
      cover = document.createElement("div");
      cover.id = "elsewhere";
      cover.style.cssText = "position:fixed;inset:0;display:flex;flex-direction:column;align-items:center;" +
        "justify-content:center;gap:18px;background:rgba(20,26,36,0.92);color:#fff;font:20px sans-serif;z-index:2";
      cover.innerHTML = '<div id="elsewhere-text"></div><button id="play-here" style="font:bold 22px sans-serif;' +
        'padding:14px 28px;border:0;border-radius:28px;background:#ff9a1a;color:#fff">Play here</button>';
      document.body.appendChild(cover);
    }
    cover.querySelector("#elsewhere-text").textContent = text;
    cover.querySelector("#play-here").onclick = action;
    console.log("quillway: " + text);
  }
  // Copies the in-memory save folder into IndexedDB; writes made meanwhile are copied next. A
  // copy that does not call back in time is given up and the next save tries again.
  function sync() {
    if (storage !== "idb" || !writer) return;
    if (syncing) { again = true; return; }
    if (storedGeneration() !== generation) {
      elsewhere("Quillway was played in another tab since this one opened.", function () { location.reload(); });
      return;
    }
    // A write the browser aborts (a full quota) never calls back: given up, and said as full when
    // the browser's estimate shows no room.
    var token = syncing = ++syncs, timer = setTimeout(function () {
      var estimate = navigator.storage && navigator.storage.estimate ? navigator.storage.estimate() : Promise.reject();
      estimate.then(function (e) { done(e.usage >= e.quota ? "QuotaExceeded: no room left" : "it took too long"); },
        function () { done("it took too long"); });
    }, kSyncTimeout);
    function done(err) {
      if (syncing !== token) return;  // given up already
      clearTimeout(timer);
      syncing = 0;
      if (err) {
        console.warn("quillway: cannot save to IndexedDB: " + err);
        tell(/quota/i.test(String(err && (err.name || err))) ? "Progress was not saved: browser storage is full"
          : "Progress was not saved: browser storage refused it");
      } else {
        generation += 1;
        try { localStorage.setItem(kGeneration, String(generation)); } catch (e) { /* the lock still guards */ }
        tell("");
      }
      if (again) { again = false; sync(); }
    }
    try { FS.syncfs(false, done); } catch (e) { done(e); }
  }

  // An entry IndexedDB holds that the file system would skip or choke on (not an object, no
  // timestamp, no file or folder mode, a file without contents) is kept aside under a damaged
  // name as a plain file of what it held, so nothing is lost and the next save works.
  function validEntry(v) {
    if (!v || typeof v !== "object" || !(v.timestamp instanceof Date) || isNaN(v.timestamp.getTime())) return false;
    if (typeof v.mode !== "number") return false;
    var kind = v.mode & 0xF000;
    return kind === 0x4000 || (kind === 0x8000 && ArrayBuffer.isView(v.contents));
  }
  function stamp() { return new Date().toISOString().replace(/[-:]/g, "").replace(/\.\d+Z$/, "Z"); }
  function keepDamagedAside(db, done) {
    if (!db.objectStoreNames.contains("FILE_DATA")) return done();
    var tx = db.transaction(["FILE_DATA"], "readwrite"), files = tx.objectStore("FILE_DATA");
    files.openCursor().onsuccess = function (e) {
      var cursor = e.target.result;
      if (!cursor) return;
      if (!validEntry(cursor.value)) {
        var v = cursor.value, name = String(cursor.key) + ".damaged-" + stamp();
        var bytes = v && ArrayBuffer.isView(v.contents) ? new Uint8Array(v.contents.buffer, v.contents.byteOffset, v.contents.byteLength)
          : new TextEncoder().encode(typeof v === "string" ? v : JSON.stringify(v === undefined ? null : v));
        files.put({ timestamp: new Date(), mode: 0x8000 | 0x180, contents: bytes }, name);
        cursor.delete();
        console.warn("[warning] settings store " + cursor.key + " is damaged (its saved entry is not a file" +
          " the game can read); kept aside as " + name);
      }
      cursor.continue();
    };
    tx.oncomplete = function () { done(); };
    tx.onerror = tx.onabort = function () { done(tx.error || "cannot repair the saves"); };
  }
  // Opens the saves' database once before the file system does, to check the browser gives one.
  function openSaves(done) {
    var request;
    try {
      if (!window.indexedDB) return done("this browser gives the page no IndexedDB");
      request = indexedDB.open("/data");
    } catch (e) { return done(e); }
    request.onerror = function (e) { e.preventDefault(); done(request.error || "IndexedDB refused"); };
    request.onblocked = function () { done("IndexedDB is blocked"); };
    request.onsuccess = function () {
      var db = request.result;
      keepDamagedAside(db, function (err) { db.close(); done(err); });
    };
  }
  // The page this tab showed before (a reload, a new build) may still be letting the lock go:
  // it is asked for a few times before the page says another tab has it.
  function withLock(steal, granted, tries) {
    if (!navigator.locks) return granted();
    tries = tries || 0;
    navigator.locks.request(kLock, steal ? { steal: true } : { ifAvailable: true }, function (lock) {
      if (!lock && tries < 8) {
        setTimeout(function () { withLock(false, granted, tries + 1); }, 250);
        return undefined;
      }
      if (!lock) {
        elsewhere("Quillway is open in another tab.", function () { withLock(true, granted); });
        return undefined;
      }
      writer = true;
      if (cover) { cover.remove(); cover = null; }
      granted();
      return new Promise(function () {});  // held while the page lives
    }).catch(function () {
      // Another tab took the lock: this one's progress may be old now.
      if (running) elsewhere("Quillway is now open in another tab.", function () { location.reload(); });
    });
  }

  // Loading: the bar counts the bytes of the code (counted here as it streams into the compiler)
  // and of the data (from the file packager's progress), against the sizes web/package.mjs wrote.
  var sizes = (self.quillwayBuild && self.quillwayBuild.sizes) || {};
  var loaded = { wasm: 0, data: 0 };
  function showProgress() {
    var wasm = sizes["quillway.wasm"] || 0, data = sizes["quillway.data"] || 0;
    var done = Math.min(loaded.wasm, wasm) + loaded.data * data, total = wasm + data;
    if (!total) return;
    var percent = Math.max(3, Math.min(100, Math.round(100 * done / total)));
    document.getElementById("fill").style.width = percent + "%";
    document.getElementById("bar").setAttribute("aria-valuenow", String(percent));
    status.textContent = "Loading " + (done / 1e6).toFixed(1) + " of " + (total / 1e6).toFixed(1) + " MB";
  }
  function instantiateWasm(imports, receive) {
    fetch("quillway.wasm").then(function (response) {
      if (!response.ok) throw new Error("quillway.wasm: HTTP " + response.status);
      var reader = response.body.getReader();
      var counted = new ReadableStream({
        pull: function (out) {
          return reader.read().then(function (part) {
            if (part.done) return out.close();
            loaded.wasm += part.value.length;
            showProgress();
            out.enqueue(part.value);
          });
        }
      });
      return WebAssembly.instantiateStreaming(new Response(counted, { headers: { "Content-Type": "application/wasm" } }), imports);
    }).then(function (result) { receive(result.instance, result.module); }, function (err) {
      status.textContent = "The game could not load: " + err;
      console.error("quillway: " + err);
    });
    return {};
  }

  window.Module = {
    canvas: document.getElementById("canvas"),
    arguments: args,
    times: { start: performance.now() },
    instantiateWasm: instantiateWasm,
    // The save folder is read from IndexedDB before main starts, so a fresh boot never writes
    // over saved progress; a second tab waits until it may write.
    preRun: [function () {
      FS.mkdir("/data");
      addRunDependency("quillway-saves");
      function loaded() {
        Module.times.savesLoaded = performance.now();
        removeRunDependency("quillway-saves");
      }
      withLock(false, function () {
        openSaves(function (err) {
          if (err) {
            storage = "memory";
            console.warn("quillway: progress will not be kept: " + err);
            tell("Progress will not be kept in this browser");
            return loaded();
          }
          FS.mount(IDBFS, {}, "/data");
          generation = storedGeneration();
          FS.syncfs(true, function (err) {
            if (err) console.warn("quillway: cannot read the saves from IndexedDB: " + err);
            loaded();
          });
        });
      });
    }],
    quillwaySync: sync,
    quillwayFirstFrame: function () {
      Module.times.firstFrame = performance.now();
      document.getElementById("loading").style.display = "none";
      running = true;
      if (trouble) Module.ccall("quillway_storage_trouble", null, ["string"], [trouble]);
      keepOffline();
    },
    quillwayEnded: function (code) { Module.exitCode = code; },
    quillwayVibrate: vibrate,
    quillwaySafeInset: safeInset,
    quillwayAudioOpen: audioOpen,
    quillwayAudioPush: audioPush,
    quillwayPlaying: playing,
    setStatus: function (text) {
      var part = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || "");
      if (part && Number(part[2]) > 0) {
        loaded.data = Math.min(1, Number(part[1]) / Number(part[2]));
        showProgress();
      }
    },
    onAbort: function (what) { say("the game stopped: " + what); },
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
    var context = window.Module && ((Module.quillwayAudio && Module.quillwayAudio.context) || (Module.SDL2 && Module.SDL2.audioContext));
    if (context && context.state !== "running" && context.state !== "closed") context.resume();
  }

  // Sound, where the browser has AudioWorklet: the game's mixed blocks (stereo, one per frame)
  // go to this worklet of ours over its message port (no shared memory, so no special headers),
  // made from its own source here, so it needs no fetch. It starts after a short lead, drops
  // the oldest blocks beyond a short queue (as the desktop's device queue does), and waits for
  // a lead again after running dry. Without AudioWorklet the game uses SDL's output.
  function worklet() {
    registerProcessor("quillway-output", class extends AudioWorkletProcessor {
      constructor() {
        super();
        this.blocks = []; this.offset = 0; this.queued = 0; this.playing = false;
        this.port.onmessage = (e) => {
          this.blocks.push(e.data);
          this.queued += e.data.length / 2;
          while (this.queued > sampleRate * 0.15 && this.blocks.length > 1) {
            this.queued -= (this.blocks.shift().length - this.offset) / 2;
            this.offset = 0;
          }
        };
      }
      process(inputs, outputs) {
        const left = outputs[0][0], right = outputs[0][1] || left;
        if (!this.playing && this.queued >= sampleRate * 0.04) this.playing = true;
        let i = 0;
        for (; this.playing && i < left.length && this.blocks.length; ++i) {
          const block = this.blocks[0];
          left[i] = block[this.offset];
          right[i] = block[this.offset + 1];
          this.offset += 2;
          --this.queued;
          if (this.offset >= block.length) { this.blocks.shift(); this.offset = 0; }
        }
        if (i < left.length) { this.playing = false; left.fill(0, i); right.fill(0, i); }
        return true;
      }
    });
  }
  function audioOpen(rate) {
    if (!window.AudioWorkletNode || !window.AudioContext) return 0;
    var audio;
    try {
      audio = Module.quillwayAudio = { context: new AudioContext({ sampleRate: rate, latencyHint: "interactive" }), node: null };
    } catch (err) {
      return 0;
    }
    var source = URL.createObjectURL(new Blob(["(" + worklet + ")();"], { type: "text/javascript" }));
    audio.context.audioWorklet.addModule(source).then(function () {
      audio.node = new AudioWorkletNode(audio.context, "quillway-output", { numberOfInputs: 0, outputChannelCount: [2] });
      audio.node.connect(audio.context.destination);
    }).catch(function (err) { console.warn("quillway: no sound: " + err); });
    return 1;
  }
  function audioPush(pointer, count) {
    var audio = Module.quillwayAudio;
    if (!audio.node || audio.context.state !== "running") return;
    var block = HEAPF32.slice(pointer >> 2, (pointer >> 2) + count);
    audio.node.port.postMessage(block, [block.buffer]);
  }
  ["touchend", "pointerup", "mousedown", "keydown"].forEach(function (type) {
    window.addEventListener(type, resumeAudio, true);
  });

  // Offline: once the game runs, the service worker keeps this build. A newer build it found on
  // an earlier visit already served this load (sw.js); it is asked to take over from the old
  // worker, which the browser lets happen once that one is idle.
  var worker = "serviceWorker" in navigator && window.isSecureContext ? navigator.serviceWorker : null;
  function keepOffline() {
    if (worker) worker.register("sw.js").catch(function (err) { console.warn("quillway: no offline copy: " + err); });
  }
  if (worker) {
    worker.getRegistration().then(function (registration) {
      if (registration && registration.waiting) registration.waiting.postMessage("take-over");
    }).catch(function () {});
  }
  var script = document.createElement("script");
  script.src = "quillway.js";
  script.onerror = function () { status.textContent = "The game could not load."; };
  document.body.appendChild(script);

  // Phone habits. The haptics switch is the game's: a pulse reaches here only while it is on.
  function vibrate(milliseconds) {
    return navigator.vibrate ? (navigator.vibrate(milliseconds) ? 1 : 0) : 0;
  }
  // While a level is played (not paused) the screen stays awake, and Back pauses it: a history
  // entry of our own takes the first Back. The browser drops the lock when the page is hidden;
  // the game pauses then, and asks again when it plays on.
  var lock = null, guarded = false;
  function playing(on) {
    if (on && navigator.wakeLock && !lock) {
      lock = navigator.wakeLock.request("screen").catch(function () { return null; });
    } else if (!on && lock) {
      lock.then(function (l) { if (l) l.release(); });
      lock = null;
    }
    if (on && !guarded) {
      history.pushState({ quillway: "level" }, "");
      guarded = true;
    }
  }
  window.addEventListener("popstate", function () {
    if (!guarded) return;
    guarded = false;
    if (!(window.Module && Module.ccall && Module.ccall("quillway_pause", "number", [], []))) history.back();
  });
  // Full screen: the safe-area insets the page is given (a notch, rounded corners, the gesture
  // bar) in CSS pixels, which the game's window reads: 0 left, 1 bottom, 2 right, 3 top.
  var probe = document.createElement("div");
  probe.style.cssText = "position: fixed; visibility: hidden; pointer-events: none; padding: env(safe-area-inset-top) " +
    "env(safe-area-inset-right) env(safe-area-inset-bottom) env(safe-area-inset-left)";
  document.body.appendChild(probe);
  function safeInset(side) {
    var style = getComputedStyle(probe);
    return parseFloat([style.paddingLeft, style.paddingBottom, style.paddingRight, style.paddingTop][side]) || 0;
  }
  // No scrolling, zooming, selecting or long-press menu anywhere on the page.
  ["touchmove", "gesturestart", "selectstart", "contextmenu", "dblclick"].forEach(function (type) {
    document.addEventListener(type, function (e) { e.preventDefault(); }, { passive: false });
  });
  document.addEventListener("wheel", function (e) { if (e.ctrlKey) e.preventDefault(); }, { passive: false });
})();
