// Runs inside the generated larkenquest.js before the program starts: reads the address's options,
// keeps the store in the browser's IndexedDB, sizes the canvas for the screen, starts the sound at
// the first touch and reports progress to the page.
// SDL's sound asks for this helper by name: browsers keep an audio context suspended until the
// player touches the page, so it resumes the context at the first touch, click or key.
var autoResumeAudioContext = function (ctx) {
  if (!ctx || typeof document === "undefined") return;
  var resume = function () {
    if (ctx.state === "suspended") ctx.resume();
    if (ctx.state !== "suspended") {
      ["touchstart", "touchend", "pointerdown", "mousedown", "keydown"].forEach(function (t) {
        document.removeEventListener(t, resume, true);
      });
    }
  };
  ["touchstart", "touchend", "pointerdown", "mousedown", "keydown"].forEach(function (t) {
    document.addEventListener(t, resume, true);
  });
};

// SDL's sound calls back into the program through this one (a function pointer and its arguments).
var dynCall = function (sig, ptr, args) {
  return wasmTable.get(ptr).apply(null, args || []);
};

(function () {
  if (typeof window === "undefined") return; // the game's worker threads load this file too
  var params = new URLSearchParams(window.location.search);
  var log = document.getElementById("lq-log");
  var addLine = function (text) {
    if (log) log.textContent += text + "\n";
    console.log(text);
  };
  Module.lqLog = addLine;
  Module.print = addLine;
  Module.printErr = function (text) { console.warn(text); };

  // ?data=NAME keeps progress in a store of its own (tests, several players on one phone).
  var name = params.get("data") || "default";
  if (!/^[A-Za-z0-9_-]{1,40}$/.test(name)) {
    addLine("larkenquest: ?data=" + name + " is not a store name (letters, digits, _ and -, up to 40); using the default store");
    name = "default";
  }
  var dataDir = "/lq/" + name;
  var args = ["--data-dir", dataDir];
  var autoplay = params.get("autoplay");
  if (autoplay !== null) {
    args.push("--autoplay");
    if (autoplay !== "" && autoplay !== "1") args.push("--levels", autoplay);
  }
  Module.arguments = args;

  // The store: the files live in memory and are copied into IndexedDB whenever SQLite says its data
  // must reach the disk. Writes that arrive during a copy start another one after it.
  var store = {
    requested: 0, // flush requests seen
    flushed: 0,   // requests whose data has reached IndexedDB
    busy: false,
    error: null,
    waiters: [],
    dirty: function () {
      store.requested++;
      if (!store.busy) setTimeout(store.flush, 0);
    },
    flush: function () {
      if (store.busy || store.flushed === store.requested) return;
      store.busy = true;
      var upTo = store.requested;
      FS.syncfs(false, function (err) {
        store.busy = false;
        if (err) {
          store.error = String(err);
          console.error("larkenquest: the store could not be saved in the browser: " + err);
        } else {
          store.flushed = Math.max(store.flushed, upTo);
        }
        if (store.flushed < store.requested) setTimeout(store.flush, err ? 500 : 0);
        else store.waiters.splice(0).forEach(function (w) { w(); });
      });
    },
    // Resolves once every write made so far is in IndexedDB.
    whenFlushed: function () {
      if (store.flushed >= store.requested && !store.busy) return Promise.resolve();
      return new Promise(function (resolve) { store.waiters.push(resolve); });
    }
  };
  Module.lqStore = store;

  Module.preRun = Module.preRun || [];
  // The site's own settings: settings.json beside index.html, when the host puts one there (for
  // example {"remoteconfig.url": "https://example.org/config.json"}); they are given to the game as
  // --set KEY=VALUE and win over the settings kept in the player's store.
  Module.preRun.push(function () {
    addRunDependency("lq-site-settings");
    var done = function () { removeRunDependency("lq-site-settings"); };
    fetch("settings.json", { cache: "no-cache" }).then(function (r) {
      if (r.status === 404) return null;
      if (!r.ok) throw new Error("HTTP " + r.status);
      return r.json().then(function (obj) {
        if (!obj || typeof obj !== "object" || Array.isArray(obj)) throw new Error("not a JSON object");
        Object.keys(obj).forEach(function (key) {
          var v = obj[key];
          if (["string", "number", "boolean"].indexOf(typeof v) < 0 || key.indexOf("=") >= 0)
            addLine("larkenquest: settings.json: \"" + key + "\" is skipped (a key without \"=\" and a text, number or true/false value)");
          else args.push("--set", key + "=" + String(v));
        });
      });
    }).catch(function (e) {
      addLine("larkenquest: the site's settings.json is not used (" + e.message + ")");
    }).then(done);
  });
  Module.preRun.push(function () {
    FS.mkdir("/lq");
    FS.mkdir(dataDir);
    FS.mount(IDBFS, {}, dataDir);
    addRunDependency("lq-store");
    FS.syncfs(true, function (err) {
      if (err) addLine("larkenquest: the stored progress could not be read (" + err + "); starting fresh");
      removeRunDependency("lq-store");
    });
  });
  // A tab closed or sent away keeps what was written.
  document.addEventListener("visibilitychange", function () {
    if (document.visibilityState === "hidden" && Module.lqStore.requested) Module.lqStore.flush();
  });

  // The loading bar follows both downloads, the program and the packed resources, each weighed by
  // its size; once both are in it stays full and says the game is starting until the first frame.
  var bar = document.getElementById("lq-bar");
  var label = document.getElementById("lq-status");
  var loading = { data: 0, wasm: 0, failed: false };
  var showProgress = function () {
    if (loading.failed) return;
    var dw = Module.lqDataBytes || 1, ww = Module.lqWasmBytes || 1;
    var share = (loading.data * dw + loading.wasm * ww) / (dw + ww);
    if (bar) bar.style.width = Math.floor(100 * Math.min(1, share)) + "%";
    if (label) label.textContent = share >= 1 ? "Starting" : "Loading";
  };
  var loadFailed = function (what) {
    loading.failed = true;
    if (label) label.textContent = "The game could not be loaded: " + what;
    if (document.getElementById("lq-track")) document.getElementById("lq-track").style.display = "none";
    document.body.setAttribute("data-lq", "failed");
  };
  // The packed resources: emscripten's loader reports "Downloading data... (loaded/total)".
  Module.setStatus = function (text) {
    var m = text && text.match(/\((\d+(?:\.\d+)?)\/(\d+)\)/);
    if (m && parseFloat(m[2]) > 0) loading.data = Math.min(1, parseFloat(m[1]) / parseFloat(m[2]));
    showProgress();
  };
  // Its loader throws when the file does not come; the page says so instead of waiting forever.
  window.addEventListener("error", function (e) {
    if (document.body.getAttribute("data-lq") !== "loading") return;
    loadFailed(String(e.message || e.error).replace(/^Uncaught (\w*Error: )?/, ""));
  });
  // The program: fetched here, counted as it streams in and compiled while it downloads.
  Module.instantiateWasm = function (imports, receive) {
    var file = "larkenquest.wasm";
    fetch(file, { credentials: "same-origin" }).then(function (response) {
      if (!response.ok) throw new Error(file + ": HTTP " + response.status);
      var total = Module.lqWasmBytes || 0, got = 0;
      if (!response.body || typeof TransformStream === "undefined" || !WebAssembly.instantiateStreaming)
        return response.arrayBuffer().then(function (bytes) { return WebAssembly.instantiate(bytes, imports); });
      var counted = new Response(response.body.pipeThrough(new TransformStream({
        transform: function (chunk, out) {
          got += chunk.byteLength;
          if (total > 0) loading.wasm = Math.min(0.99, got / total);
          showProgress();
          out.enqueue(chunk);
        }
      })), { headers: { "Content-Type": "application/wasm" } });
      return WebAssembly.instantiateStreaming(counted, imports);
    }).then(function (result) {
      loading.wasm = 1;
      showProgress();
      receive(result.instance, result.module);
    }, function (e) {
      loadFailed(String((e && e.message) || e));
    });
    return {}; // the exports arrive through `receive`
  };
  Module.monitorRunDependencies = function (left) {
    if (left === 0) {
      loading.data = 1;
      showProgress();
    }
  };
  Module.lqDrawn = function () {
    var cover = document.getElementById("lq-loading");
    if (cover) cover.style.display = "none";
    window.lqDrawnAt = performance.now();
    document.body.setAttribute("data-lq", "running");
  };
  Module.onAbort = function (what) {
    if (label) label.textContent = "The game stopped: " + what;
  };

  // 9:16 in whatever the screen offers, letterboxed; the canvas's CSS size is what SDL renders for
  // (times devicePixelRatio).
  var canvas = document.getElementById("canvas");
  var fit = function () {
    var w = window.innerWidth, h = window.innerHeight;
    var ch = Math.min(h, Math.floor(w * 16 / 9));
    var cw = Math.floor(ch * 9 / 16);
    canvas.style.width = cw + "px";
    canvas.style.height = ch + "px";
  };
  fit();
  window.addEventListener("resize", fit);
  canvas.addEventListener("contextmenu", function (e) { e.preventDefault(); });
  ["touchstart", "touchmove", "touchend"].forEach(function (t) {
    canvas.addEventListener(t, function (e) { e.preventDefault(); }, { passive: false });
  });
  Module.canvas = canvas;

})();
