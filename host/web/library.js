// The page's side of the browser front end, called from C++: the page's
// clock, waits that the page's events end early, the picture on the canvas,
// the sound, the player's files kept in the browser, and the program's end.
mergeInto(LibraryManager.library, {
  // The page and its tests reach the game through Module.pelkaronde.
  // Pages that embed the game reach it through window.pelkaronde too. A test
  // that set window.pelkarondeTestClock before the page's scripts ran gets
  // its own clock (testClock).
  $Pelkaronde__postset: "Module['pelkaronde'] = Pelkaronde.hooks; window['pelkaronde'] = Pelkaronde.hooks; " +
                        "if (window['pelkarondeTestClock'] === true) Pelkaronde.testClock();",
  $Pelkaronde__deps: ['$FS'],
  $Pelkaronde: {
    wake: null,          // ends the wait in progress, if there is one
    woken: false,        // something happened since the last wait began
    native: null,        // the picture at its own size
    image: null,         // pixels for `native`
    shown: null,         // the pixels last put on `native`, 0xRRGGBB each
    enlarged: null,      // the picture enlarged by whole multiples
    audio: null,         // the AudioContext, once the player's first gesture started it
    hidden: false,       // the tab is hidden: the sound stops with the game
    resting: false,      // the speaker has been quiet a while: the sound rests
    running: true,       // what was last asked of the AudioContext
    peak: 0,             // the loudest sample made since the page last asked
    gain: null,          // the sound's volume node
    asked: null,         // the volume (0 to 100) and mute the page's controls ask for
    volume: 1,           // the level they give, 0 to 1
    hushed: false,       // a film is paused, run up or fast: no sound
    keeping: false,      // the player's folder is being copied to the browser's store
    keepNext: null,      // and is to be copied again after, holding this much of the game
    saved: 0,            // bytes of the game in progress that the store holds
    blocks: 0,           // the sound's blocks made so far
    over: false,         // the program ended


    hooks: {
      // The picture as the program has it now, at native size (320 x 200 or
      // 640 x 200): {width, height, pixels}, 0xRRGGBB each, row by row.
      picture: function() {
        if (!runtimeInitialized) return null;
        var answer = _pelkaronde_test_picture();
        if (!answer) return null;
        var width = HEAP32[answer >> 2], height = HEAP32[(answer >> 2) + 1];
        var from = HEAP32[(answer >> 2) + 2] >> 2;
        return {width: width, height: height,
                pixels: Array.from(HEAPU32.subarray(from, from + width * height))};
      },
      // The loudest sample sent to the speakers since the last call (0 to 1).
      soundPeak: function() {
        var peak = Pelkaronde.peak;
        Pelkaronde.peak = 0;
        return peak;
      },
      // Whether the sound rests (its AudioContext suspended) because the
      // speaker has been quiet a while.
      soundRests: function() {
        return Pelkaronde.resting;
      },
      // The sound's blocks made so far, and whether it runs now (started,
      // neither resting nor stopped with the tab hidden): while it runs, a
      // block follows before long.
      soundBlocks: function() {
        return {made: Pelkaronde.blocks, running: !!Pelkaronde.audio && Pelkaronde.running};
      },
      // The text of this run's recording so far: a play script that replays
      // the game up to now in the window and the simulation.
      recording: function() {
        if (!runtimeInitialized) return '';
        return UTF8ToString(_pelkaronde_recording());
      },
      // The host instant (ms) the game has come to: the picture on the page
      // is the one a recording's `at` line of this instant shows.
      now: function() {
        return runtimeInitialized ? _pelkaronde_host_ms() : 0;
      },
      // The sound's volume (0 to 100) and whether it is muted, as the page's
      // controls set them: heard at the level the window gives the same
      // volume (host/volume).
      sound: function(level, muted) {
        Pelkaronde.asked = {level: Math.round(Number(level)) || 0, muted: !!muted};
        Pelkaronde.setGain();
      },
      // The level the sound plays at for the volume set (0 to 1), and the
      // gain the sound's node has now (0 while a film is hushed; null before
      // the sound started).
      soundLevel: function() {
        return {level: Pelkaronde.volume, gain: Pelkaronde.gain ? Pelkaronde.gain.gain.value : null};
      },
      // What a game controller's buttons do: `controller-NAME = use` lines,
      // kept in the browser when given (text), else those kept before.
      // Returns the warnings about lines that were not understood. A text
      // longer than the settings file's most (64 KiB of UTF-8) is neither
      // kept nor read: its warning says so, and the buttons do as before.
      controller: function(text) {
        var name = 'pelkaronde-controller';
        var given = typeof text === 'string';
        if (given && lengthBytesUTF8(text) > Pelkaronde.mostSettingBytes) {
          return ['controller: the mapping is longer than ' + (Pelkaronde.mostSettingBytes >> 10) +
                  ' KiB: not kept, the buttons do as before'];
        }
        try {
          if (given) localStorage.setItem(name, text);
          else text = localStorage.getItem(name) || '';
        } catch (e) {
          text = given ? text : '';
        }
        if (lengthBytesUTF8(text) > Pelkaronde.mostSettingBytes) {
          return ['controller: the mapping kept is longer than ' + (Pelkaronde.mostSettingBytes >> 10) +
                  ' KiB: not read'];
        }
        if (!runtimeInitialized) return [];
        var told = Pelkaronde.call('pelkaronde_page_controller', [text]);
        if (told === null) return ['controller: not enough memory to read the mapping'];
        return told ? told.replace(/\n$/, '').split('\n') : [];
      },
      // Opens the recording `text` (a play script) in the replay viewer,
      // called `name`; the game in progress stops and goes on after the
      // viewer closes. Returns why it cannot be watched, or ''. A text of
      // more bytes (UTF-8) than a script may have is refused here, before
      // any of it is copied to the program's memory.
      watch: function(text, name) {
        if (!runtimeInitialized) return 'the game has not started yet';
        text = String(text);
        if (lengthBytesUTF8(text) > Pelkaronde.mostScriptBytes) return Pelkaronde.tooLarge();
        var size = lengthBytesUTF8(text) + 1, at = _malloc(size);
        if (!at) return Pelkaronde.noMemory();
        stringToUTF8(text, at, size);
        return Pelkaronde.filmOf({text: text}, Pelkaronde.watchAt(at, size - 1, name));
      },
      // The same for the bytes of a file (a Uint8Array), as they are. A
      // recording in compact form is inflated first, by the browser's own
      // DecompressionStream, and never past the bytes a script may have:
      // then the answer comes as a promise.
      watchBytes: function(bytes, name) {
        if (!runtimeInitialized) return 'the game has not started yet';
        if (bytes.length > Pelkaronde.mostScriptBytes) return Pelkaronde.tooLarge();
        var head = Pelkaronde.compactHead.length;
        var film = {bytes: bytes};
        if (!Pelkaronde.isCompact(bytes)) {
          return Pelkaronde.filmOf(film, Pelkaronde.watchCopied(bytes, name, 'pelkaronde_watch'));
        }
        // Another version's: the program tells which.
        if (!Pelkaronde.readsLayout(bytes[head - 1])) {
          return Pelkaronde.watchCopied(bytes.subarray(0, head), name, 'pelkaronde_watch_inflated');
        }
        return Pelkaronde.inflate(bytes.subarray(head)).then(function(body) {
          var whole = new Uint8Array(head + body.length);
          whole.set(bytes.subarray(0, head));
          whole.set(body, head);
          return Pelkaronde.filmOf(film, Pelkaronde.watchCopied(whole, name, 'pelkaronde_watch_inflated'));
        }, function(told) { return told; });
      },
      // The game a link carries (https://.../#watch=..., #watch=... or
      // watch=..., host/sim/recording_link.hpp), watched as watchBytes
      // watches its compact recording, called 'link'. A text longer than a
      // link may be is refused before any of it is copied to the program.
      watchLink: function(link) {
        if (!runtimeInitialized) return 'the game has not started yet';
        link = String(link);
        if (lengthBytesUTF8(link) > Pelkaronde.mostLinkBytes) {
          return 'link: it is longer than ' + (Pelkaronde.mostLinkBytes >> 20) + ' MiB, more than any link carries';
        }
        var told = Pelkaronde.call('pelkaronde_linked', [link, lengthBytesUTF8(link)]);
        if (told === null) return Pelkaronde.noMemory();
        return told || Module['pelkaronde'].watchBytes(Pelkaronde.made(), 'link');
      },
      // The link to a kept recording (file as recordings() names it) or,
      // without one, to the film shown last, on this page: a promise of it,
      // or, rejected, of why there is none. A recording kept as text is made
      // compact by the program and deflated by the browser.
      link: function(file) {
        if (!runtimeInitialized) return Promise.reject('the game has not started yet');
        var film = file === undefined ? Pelkaronde.film : {file: file};
        var bytes = !film ? null
                  : film.file !== undefined ? Module['pelkaronde'].recordingFile(film.file)
                  : film.text !== undefined ? new TextEncoder().encode(film.text) : film.bytes;
        if (!bytes) return Promise.reject('there is no such recording');
        var page = location.href.replace(/#.*$/, '');
        return Pelkaronde.compact(bytes).then(function(compact) {
          var told = Pelkaronde.withCopy(compact, function(at, size) {
            return Pelkaronde.call('pelkaronde_link', [at, size, page]);
          });
          if (told === null) throw Pelkaronde.noMemory();
          if (told) throw told;
          return UTF8ToString(_pelkaronde_made());
        });
      },
      // A promise of the compact form of a kept recording (file as
      // recordings() names it), as link() makes it; rejected with why there
      // is none.
      compact: function(file) {
        if (!runtimeInitialized) return Promise.reject('the game has not started yet');
        var bytes = Module['pelkaronde'].recordingFile(file);
        return bytes ? Pelkaronde.compact(bytes) : Promise.reject('there is no such recording');
      },
      // The hall of fame (pelkaronde-hall) the page offers to send games to,
      // an address such as https://example.org/: kept in the browser when
      // given, forgotten when '' or null. Returns why it cannot be one (the
      // program's own reading, host/kit/settings_file), or '' once it is
      // kept; the page is told (Module.onHall). Without an argument: the
      // hall kept, or ''.
      hall: function(address) {
        var name = 'pelkaronde-hall';
        if (address === undefined) {
          try {
            return localStorage.getItem(name) || '';
          } catch (e) {
            return '';
          }
        }
        address = address === null ? '' : String(address);
        var told = address === '' ? '' : Module['pelkaronde'].hallProblem(address);
        if (told) return told;
        try {
          if (address) localStorage.setItem(name, address);
          else localStorage.removeItem(name);
        } catch (e) {
          // kept for now only
        }
        if (Module['onHall']) Module['onHall'](address);
        return '';
      },
      // Why `address` cannot be a hall's address, or ''. One longer than any
      // is refused before any of it is copied to the program.
      hallProblem: function(address) {
        if (!runtimeInitialized) return 'the game has not started yet';
        address = String(address);
        if (lengthBytesUTF8(address) > Pelkaronde.mostHallBytes) {
          return 'it is longer than ' + Pelkaronde.mostHallBytes + ' bytes';
        }
        var told = Pelkaronde.call('pelkaronde_hall_problem', [address]);
        return told === null ? Pelkaronde.noMemory() : told;
      },
      // The same for a kept recording, by its file name (from recordings()).
      watchKept: function(file) {
        if (!runtimeInitialized) return 'the game has not started yet';
        var told = Pelkaronde.call('pelkaronde_watch_kept', [String(file).slice(0, 4096)]);
        return told === null ? Pelkaronde.noMemory() : Pelkaronde.filmOf({file: file}, told);
      },
      // Ends the game in progress, which is not kept, and begins a new one
      // (a film shown is closed first).
      newGame: function() {
        if (runtimeInitialized) _pelkaronde_new_game();
      },
      // The recordings kept of the table's games, the best first: {file, name}.
      recordings: function() {
        if (!runtimeInitialized) return [];
        return UTF8ToString(_pelkaronde_recordings()).split('\n').filter(Boolean).map(function(line) {
          var tab = line.indexOf('\t');
          return {file: line.slice(0, tab), name: line.slice(tab + 1)};
        });
      },
      // The program's tables of keys, a row of tab-separated fields a line
      // (see pelkaronde_keys).
      keys: function() {
        return runtimeInitialized ? UTF8ToString(_pelkaronde_keys()) : '';
      },
      // The bytes of a kept recording (file as recordings() names it).
      recordingFile: function(file) {
        var kept = Module['pelkaronde'].recordings().some(function(r) { return r.file === file; });
        return kept ? FS.readFile('/player/replays/' + file) : null;
      },
      // How much of the game in progress (bytes of its recording) the
      // browser's store holds: a reload goes on from there.
      saved: function() { return Pelkaronde.saved; },
      // The canvas fitted to its box again (the page's layout changed).
      fit: function() { Pelkaronde.fit(); },
      // The game's state, as the play-script runner's `state` writes it.
      state: function() {
        if (!runtimeInitialized) return null;
        return JSON.parse(UTF8ToString(_pelkaronde_test_state()));
      },
      // The program's memory now and the most it may grow to, in bytes.
      memory: function() {
        return {now: HEAPU8.length, most: runtimeInitialized ? _pelkaronde_memory_most() : 0};
      },
      // The games set aside (unfinished games the page could not go on
      // with), the newest first: {file, bytes}.
      setAside: function() {
        var folder = Pelkaronde.asideFolder;
        var names = [];
        try {
          names = FS.readdir(folder);
        } catch (e) {
          return [];
        }
        return names.filter(function(file) { return /^unfinished-[\w-]+\.play$/.test(file); })
            .sort().reverse().map(function(file) {
              return {file: file, bytes: FS.stat(folder + '/' + file).size};
            });
      },
      // The bytes of a game set aside (file as setAside() names it).
      setAsideFile: function(file) {
        var known = Module['pelkaronde'].setAside().some(function(g) { return g.file === file; });
        return known ? FS.readFile(Pelkaronde.asideFolder + '/' + file) : null;
      },
      // Forgets a game set aside, in the browser's store too.
      forgetSetAside: function(file) {
        var known = Module['pelkaronde'].setAside().some(function(g) { return g.file === file; });
        if (!known) return false;
        FS.unlink(Pelkaronde.asideFolder + '/' + file);
        Pelkaronde.keepFiles(Pelkaronde.saved);
        return true;
      },
    },

    // The page's clock (ms), which the program reads (pelkaronde_now), and
    // `done` called once `ms` of it have passed, returning what cancels
    // that. The browser's own, unless a test put its own in place.
    now: function() { return performance.now(); },
    after: function(ms, done) {
      var timer = setTimeout(done, ms);
      return function() { clearTimeout(timer); };
    },
    // The page's own work came to an end (a copy to the store): a test's
    // clock may have been waiting for it.
    settle: function() {},

    // A clock for the page's tests, put in place of the browser's when a test
    // sets window.pelkarondeTestClock = true before the page's scripts run.
    // It stands still but while the program sleeps, and then moves only as
    // far as the test lets it: window.pelkarondeClock.run(ms) lets it go ms
    // further and settles once the program has slept up to there and waits
    // for more (and the copies to the store asked for meanwhile are done),
    // so that what a test sees never depends on how fast the machine is. A
    // sleep within what was let go ends at once, after whatever else the page
    // has to do; an event of the page ends it where the clock stands.
    testClock: function() {
      var at = 0;          // the page's time
      var granted = 0;     // how far the test lets it go
      var sleep = null;    // the program's sleep: {until, done}
      var waiting = [];    // run()'s promises, until the page is quiet
      var turn = new MessageChannel();
      var turning = false;
      var quiet = function() {
        var parked = sleep !== null && sleep.until > granted && at === granted;
        return (parked || Pelkaronde.over || ABORT) && !Pelkaronde.keeping;
      };
      Pelkaronde.settle = function() {
        if (quiet()) waiting.splice(0).forEach(function(settled) { settled(at); });
      };
      // The next step, after the page's other tasks: the sleep ends if it
      // ends within what was let go; else the clock goes that far and waits.
      var next = function() {
        if (!turning) {
          turning = true;
          turn.port2.postMessage(null);
        }
      };
      turn.port1.onmessage = function() {
        turning = false;
        var s = sleep;
        if (!s) return;
        if (s.until > granted || ABORT) {
          at = Math.min(granted, s.until);
          Pelkaronde.settle();
          return;
        }
        at = Math.max(at, s.until);
        sleep = null;
        s.done();
      };
      Pelkaronde.now = function() { return at; };
      Pelkaronde.after = function(ms, done) {
        var s = sleep = {until: at + ms, done: done};
        next();
        return function() {
          if (sleep === s) sleep = null;
        };
      };
      window['pelkarondeClock'] = {
        now: function() { return at; },
        run: function(ms) {
          granted = Math.max(granted, at) + Math.max(0, Number(ms) || 0);
          return new Promise(function(settled) {
            waiting.push(settled);
            if (sleep) next();
            else Pelkaronde.settle();
          });
        },
      };
    },

    // The most bytes a play script may have (host/sim/script.hpp), a link's
    // most (host/sim/recording_link.hpp), and the most of a setting's text
    // (the settings file's, host/controller_buttons).
    mostScriptBytes: 32 * 1024 * 1024,
    mostLinkBytes: 8 * 1024 * 1024,
    // The longest address of a hall of fame (host/kit/settings_file.hpp).
    mostHallBytes: 2048,
    mostSettingBytes: 64 * 1024,
    asideFolder: '/player/set-aside',

    tooLarge: function() {
      return 'the recording is larger than ' + (Pelkaronde.mostScriptBytes >> 20) + ' MiB';
    },
    noMemory: function() {
      return 'it needs more memory than the page has (' + (_pelkaronde_memory_most() / 1048576) + ' MiB)';
    },

    // The first bytes of a compact recording: its magic, then the version of
    // its layout (host/sim/compact_recording.hpp).
    compactHead: [0x89, 0x50, 0x4b, 0x52, 0],
    // Whether the program reads a compact recording of that layout.
    readsLayout: function(version) {
      return version >= 1 && version <= _pelkaronde_compact_layout();
    },
    isCompact: function(bytes) {
      for (var i = 0; i < 4; ++i) {
        if (bytes[i] !== Pelkaronde.compactHead[i]) return false;
      }
      return bytes.length > 4;
    },

    // Raw DEFLATE inflated by the browser, read no further than
    // mostScriptBytes: a promise of the bytes, or, rejected, of why not.
    inflate: function(deflated) {
      var told = function(why) { return 'compact recording: ' + why; };
      var most = Pelkaronde.mostScriptBytes, parts = [], size = 0, reader;
      try {
        reader = new Blob([deflated]).stream().pipeThrough(new DecompressionStream('deflate-raw')).getReader();
      } catch (e) {
        return Promise.reject(told('this browser cannot inflate it'));
      }
      function next() {
        return reader.read().then(function(got) {
          if (got.done) {
            var body = new Uint8Array(size), at = 0;
            parts.forEach(function(part) { body.set(part, at); at += part.length; });
            return body;
          }
          size += got.value.length;
          if (size > most) {
            reader.cancel().catch(function() {});
            throw told('its body inflates past ' + (most >> 20) + ' MiB');
          }
          parts.push(got.value);
          return next();
        });
      }
      return next().catch(function(e) {
        throw typeof e === 'string' ? e : told('its body is no DEFLATE stream, or it is cut short');
      });
    },

    // The recording of the film asked for last, for its link: {text},
    // {bytes} or {file} (a kept one). filmOf() notes it once the film is
    // asked for (`told`, or its promise, is ''), and passes `told` on.
    film: null,
    filmOf: function(film, told) {
      Promise.resolve(told).then(function(t) {
        if (t === '') Pelkaronde.film = film;
      });
      return told;
    },

    // The bytes the program made last (pelkaronde_made), copied out.
    made: function() {
      var at = _pelkaronde_made();
      return HEAPU8.slice(at, at + _pelkaronde_made_size());
    },

    // Runs use(at, size) with `bytes` copied to the program's memory, and
    // returns what it returns; null when there is no room for them.
    withCopy: function(bytes, use) {
      var at = _malloc(bytes.length + 1);
      if (!at) return null;
      try {
        HEAPU8.set(bytes, at);
        return use(at, bytes.length);
      } finally {
        _free(at);
      }
    },

    // A promise of the compact form of a recording's bytes: as they are when
    // they are one; else laid out by the program and deflated by the
    // browser's own CompressionStream.
    compact: function(bytes) {
      var head = Pelkaronde.compactHead.length;
      if (Pelkaronde.isCompact(bytes)) return Promise.resolve(bytes);
      var told = Pelkaronde.withCopy(bytes, function(at, size) {
        return Pelkaronde.call('pelkaronde_compact_inflated', [at, size]);
      });
      if (told === null) return Promise.reject(Pelkaronde.noMemory());
      if (told) return Promise.reject(told);
      var inflated = Pelkaronde.made();
      var deflating;
      try {
        deflating = new Response(new Blob([inflated.subarray(head)]).stream()
                                     .pipeThrough(new CompressionStream('deflate-raw'))).arrayBuffer();
      } catch (e) {
        return Promise.reject('this browser cannot make a compact recording');
      }
      return deflating.then(function(body) {
        var compact = new Uint8Array(head + body.byteLength);
        compact.set(inflated.subarray(0, head));
        compact.set(new Uint8Array(body), head);
        return compact;
      });
    },

    // Copies a recording's bytes (a Uint8Array) to the program's memory and
    // hands them to the viewer through the C++ function `reader`.
    watchCopied: function(bytes, name, reader) {
      var at = _malloc(bytes.length + 1);
      if (!at) return Pelkaronde.noMemory();
      HEAPU8.set(bytes, at);
      HEAPU8[at + bytes.length] = 0;
      return Pelkaronde.watchAt(at, bytes.length, name, reader);
    },

    // Hands the recording's `size` bytes at `at` (which it frees) to the
    // viewer, through `reader` (by default pelkaronde_watch).
    watchAt: function(at, size, name, reader) {
      try {
        var told = Pelkaronde.call(reader || 'pelkaronde_watch', [at, size, String(name || 'recording').slice(0, 256)]);
        return told === null ? Pelkaronde.noMemory() : told;
      } finally {
        _free(at);
      }
    },

    // Calls a C++ function that returns a string; its string arguments
    // (text that may be long) go on the heap, not the stack, and numbers as
    // they are. Returns null when the heap has no room for them.
    call: function(name, args) {
      var held = [];
      try {
        var values = args.map(function(arg) {
          if (typeof arg !== 'string') return arg;
          var size = lengthBytesUTF8(arg) + 1, at = _malloc(size);
          if (!at) throw Pelkaronde.full;
          held.push(at);
          stringToUTF8(arg, at, size);
          return at;
        });
        return UTF8ToString(Module['_' + name].apply(null, values));
      } catch (e) {
        if (e === Pelkaronde.full) return null;
        throw e;
      } finally {
        held.forEach(function(at) { _free(at); });
      }
    },
    full: {},  // thrown by call() when the heap has no room

    // Copies the player's folder to the browser's store, one copy at a time;
    // `recorded`: how much of the game in progress it then holds.
    keepFiles: function(recorded) {
      if (Pelkaronde.keeping) {
        Pelkaronde.keepNext = recorded;
        return;
      }
      Pelkaronde.keeping = true;
      FS.syncfs(false, function(error) {
        Pelkaronde.keeping = false;
        if (error) err('pelkaronde: the game could not be kept in the browser: ' + error);
        else Pelkaronde.saved = recorded;
        var next = Pelkaronde.keepNext;
        Pelkaronde.keepNext = null;
        if (next !== null) Pelkaronde.keepFiles(next);
        Pelkaronde.settle();
      });
    },

    // Draws the native picture on the page's canvas: enlarged by whole
    // multiples without smoothing, then brought to the canvas's size
    // smoothly, so that pixels stay sharp at any size and keep an even width.
    // Given the native pixels that changed (left, top, right, bottom), only
    // the part of each canvas they can reach is drawn again: the same
    // drawing, clipped, so the result is the whole drawing's to the pixel.
    draw: function(changed) {
      var canvas = Module['canvas'];
      var native = Pelkaronde.native;
      if (!canvas || !native) return;
      var w = canvas.width, h = canvas.height;
      if (w <= 0 || h <= 0) return;
      var fx = Math.max(1, Math.ceil(w / native.width));
      var fy = Math.max(1, Math.ceil(h / native.height));
      var big = Pelkaronde.enlarged;
      if (!big) big = Pelkaronde.enlarged = document.createElement('canvas');
      if (big.width !== native.width * fx || big.height !== native.height * fy) {
        big.width = native.width * fx;
        big.height = native.height * fy;
        changed = null;
      }
      var b = big.getContext('2d');
      b.imageSmoothingEnabled = false;
      Pelkaronde.clipped(b, changed, fx, fy, 0, big.width, big.height, function() {
        b.drawImage(native, 0, 0, big.width, big.height);
      });
      var c = canvas.getContext('2d');
      c.imageSmoothingEnabled = true;
      c.imageSmoothingQuality = 'high';
      // The smoothing reaches a little beyond a changed pixel: a margin of
      // a few native pixels round it is drawn again too.
      Pelkaronde.clipped(c, changed, w / native.width, h / native.height, 4, w, h, function() {
        c.drawImage(big, 0, 0, w, h);
      });
    },

    // Runs draw() on the context clipped to the native rectangle `changed`
    // (left, top, right, bottom) scaled by sx and sy and widened by `margin`
    // native pixels; unclipped when nothing tells what changed.
    clipped: function(context, changed, sx, sy, margin, w, h, draw) {
      if (!changed) {
        draw();
        return;
      }
      var left = Math.max(0, Math.floor((changed[0] - margin) * sx));
      var top = Math.max(0, Math.floor((changed[1] - margin) * sy));
      var right = Math.min(w, Math.ceil((changed[2] + margin) * sx));
      var bottom = Math.min(h, Math.ceil((changed[3] + margin) * sy));
      context.save();
      context.beginPath();
      context.rect(left, top, right - left, bottom - top);
      context.clip();
      draw();
      context.restore();
    },

    // The canvas takes the largest 4:3 shape that fits its box, at the
    // screen's own pixel density, and is drawn again.
    fit: function() {
      var canvas = Module['canvas'];
      if (!canvas) return;
      var box = canvas.parentElement.getBoundingClientRect();
      var cssW = box.width, cssH = box.width * 3 / 4;
      if (cssH > box.height) {
        cssH = box.height;
        cssW = box.height * 4 / 3;
      }
      cssW = Math.max(1, Math.floor(cssW));
      cssH = Math.max(1, Math.floor(cssH));
      canvas.style.width = cssW + 'px';
      canvas.style.height = cssH + 'px';
      var ratio = window.devicePixelRatio || 1;
      var w = Math.round(cssW * ratio), h = Math.round(cssH * ratio);
      if (canvas.width !== w || canvas.height !== h) {
        canvas.width = w;
        canvas.height = h;
      }
      Pelkaronde.draw();
    },

    // The sound's node plays at the level of the volume asked for, or not
    // at all while a film is hushed.
    setGain: function() {
      var asked = Pelkaronde.asked;
      if (asked && runtimeInitialized) Pelkaronde.volume = _pelkaronde_volume_level(asked.level, asked.muted ? 1 : 0);
      if (Pelkaronde.gain) Pelkaronde.gain.gain.value = Pelkaronde.hushed ? 0 : Pelkaronde.volume;
    },

    // The speaker's samples, made by the mixer in C++ a block at a time.
    // Browsers start sound only after a gesture of the player's.
    startAudio: function() {
      if (Pelkaronde.audio) return;
      var AudioContext = window.AudioContext || window.webkitAudioContext;
      if (!AudioContext) return;
      var frames = 2048;  // about 43 ms at 48 kHz
      var samples = _malloc(frames * 4);
      if (!samples) return;  // no room for the sound's block: the game plays silent
      var context = new AudioContext({latencyHint: 'interactive'});
      var node = context.createScriptProcessor(frames, 0, 1);
      _pelkaronde_audio_begin(context.sampleRate);
      node.onaudioprocess = function(event) {
        var out = event.outputBuffer.getChannelData(0);
        var keepOn = _pelkaronde_audio_render(samples, out.length);
        Pelkaronde.blocks++;
        out.set(HEAPF32.subarray(samples >> 2, (samples >> 2) + out.length));
        for (var i = 0; i < out.length; ++i) Pelkaronde.peak = Math.max(Pelkaronde.peak, Math.abs(out[i]));
        // Quiet a while: the sound rests until the next entry for the
        // speaker. The browser's audio thread and these blocks would
        // otherwise cost the page more than anything else in play.
        if (!keepOn && !Pelkaronde.resting) {
          Pelkaronde.resting = true;
          Pelkaronde.runAudio();
        }
      };
      var gain = context.createGain();
      node.connect(gain);
      gain.connect(context.destination);
      Pelkaronde.gain = gain;
      Pelkaronde.setGain();
      Pelkaronde.audio = context;
      Pelkaronde.runAudio();
    },

    // The sound runs unless the tab is hidden or the sound rests.
    runAudio: function() {
      var context = Pelkaronde.audio;
      var run = !Pelkaronde.hidden && !Pelkaronde.resting;
      if (!context || run === Pelkaronde.running) return;
      Pelkaronde.running = run;
      if (run) {
        context.resume();
      } else {
        context.suspend();
      }
    },
  },

  // The page's clock (ms).
  pelkaronde_now__deps: ['$Pelkaronde'],
  pelkaronde_now: function() {
    return Pelkaronde.now();
  },

  // Sleeps up to `ms` milliseconds of the page's clock; an event of the page
  // (input, the tab hidden or shown) ends the sleep sooner.
  pelkaronde_wait__deps: ['$Pelkaronde'],
  pelkaronde_wait: function(ms) {
    return Asyncify.handleSleep(function(wakeUp) {
      var done = false;
      var cancel = null;
      var finish = function() {
        if (done) return;
        done = true;
        if (cancel) cancel();
        Pelkaronde.wake = null;
        wakeUp();
      };
      if (Pelkaronde.woken) {
        Pelkaronde.woken = false;
        ms = 0;
      }
      Pelkaronde.wake = finish;
      cancel = Pelkaronde.after(ms, finish);
    });
  },

  // Makes `folder` the player's folder, kept in the browser's store, and
  // reads in what the store holds before the program goes on.
  pelkaronde_mount__deps: ['$Pelkaronde', '$IDBFS'],
  pelkaronde_mount: function(folder) {
    var path = UTF8ToString(folder);
    return Asyncify.handleSleep(function(wakeUp) {
      FS.mkdirTree(path);
      FS.mount(IDBFS, {}, path);
      // The game in progress goes to the store when the page is left.
      var leave = function() { Pelkaronde.keepFiles(_pelkaronde_flush()); };
      document.addEventListener('visibilitychange', function() { if (document.hidden) leave(); });
      window.addEventListener('pagehide', leave);
      FS.syncfs(true, function(error) {
        if (error) err('pelkaronde: the saved score table could not be read: ' + error);
        wakeUp();
      });
    });
  },

  // Called from the page's event handlers: the program goes on once the
  // handler has returned.
  pelkaronde_wake__deps: ['$Pelkaronde'],
  pelkaronde_wake: function() {
    var wake = Pelkaronde.wake;
    if (wake) {
      Promise.resolve().then(wake);
    } else {
      Pelkaronde.woken = true;
    }
  },

  // Shows a picture of `width` x `height` pixels, 0xRRGGBB each. Only the
  // rectangle of pixels that changed since the last picture is put and drawn
  // again: most pictures differ from the last in a few rows only.
  pelkaronde_present__deps: ['$Pelkaronde'],
  pelkaronde_present: function(pixels, width, height) {
    var native = Pelkaronde.native;
    if (!native) {
      native = Pelkaronde.native = document.createElement('canvas');
      window.addEventListener('resize', Pelkaronde.fit);
      document.addEventListener('fullscreenchange', Pelkaronde.fit);
    }
    var whole = false;
    if (native.width !== width || native.height !== height || !Pelkaronde.image) {
      native.width = width;
      native.height = height;
      Pelkaronde.image = native.getContext('2d').createImageData(width, height);
      Pelkaronde.shown = new Uint32Array(width * height);
      whole = true;
    }
    var from = pixels >> 2;
    var picture = HEAPU32.subarray(from, from + width * height);
    var shown = Pelkaronde.shown;
    var left = 0, top = 0, right = width, bottom = height;
    if (!whole) {
      left = width;
      top = height;
      right = 0;
      bottom = 0;
      for (var y = 0; y < height; ++y) {
        var row = y * width, x = 0, last = width - 1;
        while (x < width && picture[row + x] === shown[row + x]) ++x;
        if (x === width) continue;
        while (picture[row + last] === shown[row + last]) --last;
        if (x < left) left = x;
        if (last >= right) right = last + 1;
        if (y < top) top = y;
        bottom = y + 1;
      }
      if (top >= bottom) return;
    }
    var rgba = Pelkaronde.image.data;
    for (var r = top; r < bottom; ++r) {
      for (var i = r * width + left, end = r * width + right; i < end; ++i) {
        var p = picture[i];
        shown[i] = p;
        rgba[4 * i] = (p >> 16) & 255;
        rgba[4 * i + 1] = (p >> 8) & 255;
        rgba[4 * i + 2] = p & 255;
        rgba[4 * i + 3] = 255;
      }
    }
    native.getContext('2d').putImageData(Pelkaronde.image, 0, 0, left, top, right - left, bottom - top);
    var canvas = Module['canvas'];
    if (canvas && canvas.width === 300 && canvas.height === 150) {
      Pelkaronde.fit();  // the canvas's first picture
    } else {
      Pelkaronde.draw(whole ? null : [left, top, right, bottom]);
    }
  },

  // Where the canvas lies in the page's coordinates (CSS pixels).
  pelkaronde_canvas_box__deps: ['$Pelkaronde'],
  pelkaronde_canvas_box: function(box) {
    var canvas = Module['canvas'];
    var r = canvas ? canvas.getBoundingClientRect() : {left: 0, top: 0, width: 0, height: 0};
    HEAP32[box >> 2] = Math.round(r.left);
    HEAP32[(box >> 2) + 1] = Math.round(r.top);
    HEAP32[(box >> 2) + 2] = Math.round(r.width);
    HEAP32[(box >> 2) + 3] = Math.round(r.height);
  },

  // The first click or key of the player's: the sound may start.
  pelkaronde_gesture__deps: ['$Pelkaronde'],
  pelkaronde_gesture: function() {
    Pelkaronde.startAudio();
  },

  // The tab was hidden (the sound stops with the game) or shown.
  pelkaronde_audio_hold__deps: ['$Pelkaronde'],
  pelkaronde_audio_hold: function(hidden) {
    Pelkaronde.hidden = !!hidden;
    Pelkaronde.runAudio();
  },

  // An entry for the speaker: the sound no longer rests.
  pelkaronde_audio_wake__deps: ['$Pelkaronde'],
  pelkaronde_audio_wake: function() {
    if (!Pelkaronde.resting) return;
    Pelkaronde.resting = false;
    Pelkaronde.runAudio();
  },

  // The player's folder to the browser's store; the store then holds
  // `recorded` bytes of the game in progress.
  pelkaronde_keep_files__deps: ['$Pelkaronde'],
  pelkaronde_keep_files: function(recorded) {
    Pelkaronde.keepFiles(recorded);
  },

  // What the page shows above the picture while a film is shown ('' when none is).
  pelkaronde_title: function(title) {
    if (Module['onTitle']) Module['onTitle'](UTF8ToString(title));
  },

  // A note for the player (a game resumed, a recording that cannot be read).
  pelkaronde_note: function(text) {
    if (Module['onNote']) Module['onNote'](UTF8ToString(text));
  },

  // The sound silenced while a film is paused, run up or fast, or heard again.
  pelkaronde_hush__deps: ['$Pelkaronde'],
  pelkaronde_hush: function(quiet) {
    Pelkaronde.hushed = !!quiet;
    Pelkaronde.setGain();
  },

  // Why the page does not trust the last start (Module.startTrouble, set by
  // the page before the program runs), into `out` of `size` bytes.
  pelkaronde_start_trouble: function(out, size) {
    stringToUTF8(String(Module['startTrouble'] || ''), out, size);
  },

  // The game is the player's: this start went well.
  pelkaronde_started: function() {
    if (Module['onStarted']) Module['onStarted']();
  },

  // The unfinished game was set aside as `file` in the player's folder
  // (set-aside/; '' when it could not be kept), for `why`.
  pelkaronde_set_aside: function(file, why) {
    if (Module['onSetAside']) Module['onSetAside'](UTF8ToString(file), UTF8ToString(why));
  },

  // The game in progress kept its recording as `file` in the player's
  // folder (replays/): it entered the table.
  pelkaronde_kept: function(file) {
    if (Module['onKept']) Module['onKept'](UTF8ToString(file));
  },

  // The pointer keys were turned on or off.
  // What lies in the cell under the pointer the pointer keys or a
  // controller moved, for a second live region.
  pelkaronde_pointer_words: function(text) {
    if (Module['onPointerWords']) Module['onPointerWords'](UTF8ToString(text));
  },

  // The words the screen shows, a line each, for the page's live region.
  pelkaronde_words: function(text) {
    if (Module['onWords']) Module['onWords'](UTF8ToString(text));
  },

  // Which of the game's screens reads the keys now (its name in the tables
  // of pelkaronde_keys), "" before any.
  pelkaronde_reading: function(screen) {
    if (Module['onReading']) Module['onReading'](UTF8ToString(screen));
  },

  pelkaronde_pointer_keys: function(on) {
    if (Module['onPointerKeys']) Module['onPointerKeys'](!!on);
  },

  // The program ended (status) or stopped on an error (message not empty).
  pelkaronde_ended__deps: ['$Pelkaronde'],
  pelkaronde_ended: function(status, message) {
    var text = UTF8ToString(message);
    Pelkaronde.over = true;
    Pelkaronde.settle();
    if (Pelkaronde.audio) Pelkaronde.audio.close();
    Pelkaronde.audio = null;
    if (Module['onProgramEnd']) Module['onProgramEnd'](status, text);
  },
});
