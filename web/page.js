// The page around the game: arguments from the address, saves in the browser's IndexedDB, the
// loading line, and the moments the browser test measures.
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
  function withLock(steal, granted) {
    if (!navigator.locks) return granted();
    navigator.locks.request(kLock, steal ? { steal: true } : { ifAvailable: true }, function (lock) {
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

  window.Module = {
    canvas: document.getElementById("canvas"),
    arguments: args,
    times: { start: performance.now() },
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
      status.style.display = "none";
      running = true;
      if (trouble) Module.ccall("quillway_storage_trouble", null, ["string"], [trouble]);
    },
    quillwayEnded: function (code) { Module.exitCode = code; },
    setStatus: function (text) { if (text) status.textContent = text; },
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
    var context = window.Module && Module.SDL2 && Module.SDL2.audioContext;
    if (context && context.state !== "running" && context.state !== "closed") context.resume();
  }
  ["touchend", "pointerup", "mousedown", "keydown"].forEach(function (type) {
    window.addEventListener(type, resumeAudio, true);
  });
})();
