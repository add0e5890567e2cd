// The page around the game: arguments from the address, saves in the browser's IndexedDB, the
// loading bar, the offline copy (the service worker), the phone's habits (vibration, the screen
// kept awake, Back, no page gestures, the safe area), and the moments the browser test measures.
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
      document.getElementById("loading").style.display = "none";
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
