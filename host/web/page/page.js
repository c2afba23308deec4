// The page around the game: its messages, the strip of on-screen keys and
// the text field for a phone's keyboard, touches on the picture, the sound's
// controls and full screen. Every key and touch reaches the game through the
// browser front end's own event path (Module._pelkaronde_page_*), where the
// pacer takes it in like the window's input.
'use strict';

var Module = {};
(function() {
  var body = document.body;
  var canvas = document.getElementById('canvas');
  var message = document.getElementById('message');
  var ready = false;

  // ---- what the browser keeps for the page (localStorage) ----
  function stored(name, fallback) {
    try {
      var v = localStorage.getItem('pelkaronde-' + name);
      return v === null ? fallback : v;
    } catch (e) {
      return fallback;
    }
  }
  function store(name, value) {
    try {
      localStorage.setItem('pelkaronde-' + name, String(value));
      return true;
    } catch (e) {
      return false;  // kept for now only
    }
  }
  function forget(name) {
    try { localStorage.removeItem('pelkaronde-' + name); } catch (e) { /* nothing kept */ }
  }
  // Text from elsewhere as the page shows it: control characters escaped,
  // and no longer than `most` characters.
  function shown(text, most) {
    text = String(text);
    var cut = text.length > most;
    text = text.slice(0, most).replace(/[\x00-\x1f\x7f-\x9f]/g, function(c) {
      return '\\x' + ('0' + c.charCodeAt(0).toString(16)).slice(-2);
    });
    return cut ? text + '...' : text;
  }
  // Bytes of a text in UTF-8, as the program would hold it.
  function utf8Bytes(text) {
    var n = 0;
    for (var i = 0; i < text.length; ++i) {
      var c = text.charCodeAt(i);
      if (c < 0x80) n += 1;
      else if (c < 0x800) n += 2;
      else if (c >= 0xd800 && c < 0xdc00 && i + 1 < text.length) {
        n += 4;
        ++i;
      } else n += 3;
    }
    return n;
  }

  // ---- a start that went wrong is not made again ----
  // The page notes that a start is under way and forgets it once the game
  // is the player's (Module.onStarted), or when the page is left. A fault
  // (the program aborted, or stopped on an error) is noted too. A load that
  // finds either tells the program, which sets the kept game aside before
  // it starts (see Module.onSetAside), so Play again never reloads into the
  // same fault.
  var fault = stored('fault', null);
  var startTrouble = fault !== null ? 'the page stopped on an error: ' + fault
                   : stored('starting', null) !== null ? 'the last start never got as far as the game' : '';
  forget('fault');
  store('starting', 'yes');
  var faulted = false;
  function noteFault(what) {
    if (faulted) return;
    faulted = true;
    store('fault', shown(what, 200));
  }
  window.addEventListener('pagehide', function() {
    if (!faulted) forget('starting');
  });

  function show(lines, again) {
    message.textContent = '';
    lines.forEach(function(line) {
      var p = document.createElement('div');
      p.textContent = line;
      message.appendChild(p);
    });
    if (again) {
      var button = document.createElement('button');
      button.type = 'button';
      button.textContent = 'Play again';
      button.onclick = function() { location.reload(); };
      message.appendChild(button);
    }
    message.hidden = false;
  }

  // ---- what was set aside, told ----
  // A kept game, setting or mapping the page cannot take is set aside in
  // the browser's store under another name; the box says what and offers
  // it for download, until the player closes it.
  var aside = document.getElementById('aside');
  var asideItems = document.getElementById('aside-items');
  function saveFile(name, bytes) {
    var a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([bytes], {type: 'text/plain'}));
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function() { URL.revokeObjectURL(a.href); }, 60000);
  }
  function tellAside(text, file, bytes) {
    var item = document.createElement('p');
    item.textContent = text;
    if (file) {
      var save = document.createElement('button');
      save.type = 'button';
      save.textContent = 'Download ' + file;
      save.setAttribute('aria-label', 'Download ' + file);
      save.addEventListener('click', function() {
        var got = bytes();
        if (got) saveFile(file, got);
      });
      item.append(' ', save);
    }
    asideItems.prepend(item);  // the newest first: the game, told last, above the settings
    aside.hidden = false;
    if (Module.pelkaronde) Module.pelkaronde.fit();
  }
  document.getElementById('aside-close').addEventListener('click', function() {
    aside.hidden = true;
    asideItems.textContent = '';
    if (Module.pelkaronde) Module.pelkaronde.fit();
  });
  // A text kept under `name` that the page does not take: kept under
  // NAME-set-aside instead (as much as the store takes), and told.
  function setAsideText(name, value, what, file) {
    forget(name);
    var keptAside = store(name + '-set-aside', value);
    tellAside(what + (keptAside ? '; it is kept aside in this browser as pelkaronde-' + name + '-set-aside.'
                                : '; the browser had no room to keep it aside.'),
              file, function() { return value; });
  }
  // A setting kept in the browser if it is one the page takes, else set
  // aside and the default used.
  function kept(name, label, fallback, good) {
    var v = stored(name, null);
    if (v === null) return fallback;
    if (good(v)) return v;
    setAsideText(name, v, label + ' kept in this browser ("' + shown(v, 40) +
                 '") is not one the page takes: ' + (fallback === null ? 'the default' : fallback) +
                 ' is used instead');
    return fallback;
  }
  // The controller's mapping is read as the settings file is, no more than
  // 64 KiB of it: a longer one kept is set aside before the program sees it.
  var mostMapping = 64 * 1024;
  var mapping = stored('controller', null);
  if (mapping !== null && utf8Bytes(mapping) > mostMapping) {
    setAsideText('controller', mapping, 'The controller\'s mapping kept in this browser is longer ' +
                 'than 64 KiB: its buttons do as by default', 'controller-mapping.txt');
  }
  mapping = null;

  // A key of the page's own, named as the DOM names it.
  function sendKey(key, code, down) {
    if (!ready) return;
    Module.ccall('pelkaronde_page_key', null, ['string', 'string', 'number'], [key, code, down ? 1 : 0]);
  }
  function tapKey(key, code) {
    sendKey(key, code, true);
    sendKey(key, code, false);
  }

  // ---- the keyboard and the page's own controls ----
  // Keys go to the game, but for Tab, which moves between the page's
  // controls and never stays in the game, and the keys a focused control
  // uses: Enter and Space on a button, the arrows and their like on the
  // volume slider. The page's listener comes before the program's.
  function keptFromGame(e) {
    if (e.key === 'Tab') return true;
    var t = document.activeElement;
    if (!t || t === body || t === canvas || t === typing) return false;
    if (t.id === 'shared-link') return true;  // selected and copied there
    if (t.tagName === 'BUTTON' || t.tagName === 'A') return e.key === 'Enter' || e.key === ' ';
    if (t.tagName === 'INPUT' && t.type === 'range') {
      return /^(ArrowLeft|ArrowRight|ArrowUp|ArrowDown|Home|End|PageUp|PageDown)$/.test(e.key);
    }
    return false;
  }
  ['keydown', 'keyup'].forEach(function(type) {
    window.addEventListener(type, function(e) {
      if (keptFromGame(e)) e.stopImmediatePropagation();
    }, true);
  });
  // A click on the picture gives it the keyboard (the program's own
  // handler keeps the browser from doing so); a click on a tool keeps the
  // keyboard where it was.
  canvas.addEventListener('mousedown', function() { canvas.focus({preventScroll: true}); });
  document.getElementById('skip').addEventListener('click', function(e) {
    e.preventDefault();
    canvas.focus();
  });
  document.querySelectorAll('#tools button').forEach(function(b) {
    b.addEventListener('mousedown', function(e) { e.preventDefault(); });
  });

  // ---- the strip of keys ----
  // The keys the screen in front of the player reads, each a button that
  // says what it does and sends its key while held. The program gives every
  // screen's keys (strip rows of keyRows()) and tells which screen reads
  // the keys now (onReading). The page writes some names shorter.
  var shortNames = {'Up': '\u2191', 'Down': '\u2193', 'Page Up': 'PgUp', 'Page Down': 'PgDn',
                    'Escape': 'Esc'};
  var strip = document.getElementById('strip');
  var words = document.getElementById('words');
  var pointerWords = document.getElementById('pointer-words');
  var screenKeys = {};  // screen: [{name, word, key, code}]
  var reading = '';
  var letGo = [];       // what lets go of each button of the strip now
  function addStripKey(k) {
    var shown = shortNames[k.name] || k.name;
    var button = document.createElement('button');
    button.type = 'button';
    var letter = document.createElement('b');
    letter.textContent = shown;
    var word = document.createElement('span');
    word.textContent = k.word;
    button.append(letter, word);
    button.setAttribute('aria-label', shown + ' ' + k.word);
    button.dataset.key = k.key;
    var held = false;
    var up = function() {
      if (!held) return;
      held = false;
      button.classList.remove('held');
      sendKey(k.key, k.code, false);
    };
    button.addEventListener('pointerdown', function(e) {
      e.preventDefault();  // no focus, no text selection, no callout
      if (held) return;
      held = true;
      button.classList.add('held');
      button.setPointerCapture(e.pointerId);
      sendKey(k.key, k.code, true);
    });
    button.addEventListener('pointerup', up);
    button.addEventListener('pointercancel', up);
    button.addEventListener('lostpointercapture', up);
    button.addEventListener('contextmenu', function(e) { e.preventDefault(); });
    letGo.push(up);
    strip.insertBefore(button, abc);
  }
  // The strip shows the keys of `screen`; a key held is let go first.
  function showScreenKeys(screen) {
    letGo.forEach(function(up) { up(); });
    letGo = [];
    Array.from(strip.querySelectorAll('button:not(#abc)')).forEach(function(b) { b.remove(); });
    reading = screen;
    (screenKeys[screen] || []).forEach(addStripKey);
    abc.hidden = screen !== 'initials';
    // The phone's keyboard goes when the game no longer asks for text.
    if (screen !== 'initials' && document.activeElement === typing) typing.blur();
    clearTyping();
    strip.dataset.screen = screen;
  }
  // The program's tables of keys, as rows of fields: [kind, ...].
  function keyRows() {
    return Module.pelkaronde.keys().split('\n').filter(Boolean).map(function(line) {
      return line.split('\t');
    });
  }

  // The ABC key: the phone's own keyboard types into a text field, each
  // character, Backspace and Enter sent on to the game as keys. A keyboard
  // may compose a word in the field, changing it several times before it
  // commits: the game gets what the field holds once it is committed, each
  // character once (what was sent and is no longer there, as Backspaces).
  var typing = document.getElementById('typing');
  var abc = document.createElement('button');
  abc.type = 'button';
  abc.id = 'abc';
  abc.textContent = 'ABC';
  abc.setAttribute('aria-label', 'ABC: type with the keyboard');
  abc.className = 'wide';
  abc.addEventListener('click', function() {
    if (document.activeElement === typing) typing.blur();
    else typing.focus();
  });
  strip.appendChild(abc);
  var namedInField = {Enter: 'Enter', Backspace: 'Backspace', Escape: 'Escape'};
  typing.addEventListener('keydown', function(e) {
    // The field's keys are the field's: the game gets them from here only.
    e.stopPropagation();
    if (e.isComposing) return;  // Enter that commits a word is the keyboard's
    var code = namedInField[e.key];
    if (code) {
      e.preventDefault();
      tapKey(e.key, code);
    }
  });
  typing.addEventListener('keyup', function(e) { e.stopPropagation(); });
  typing.addEventListener('beforeinput', function(e) {
    if (e.inputType === 'insertLineBreak' || e.inputType === 'insertParagraph') {
      e.preventDefault();
      tapKey('Enter', 'Enter');
    }
  });
  var sentText = '';  // what of the field the game has got
  function sendTyped() {
    var now = Array.from(typing.value), sent = Array.from(sentText);
    var same = 0;
    while (same < sent.length && same < now.length && sent[same] === now[same]) ++same;
    for (var i = sent.length; i > same; --i) tapKey('Backspace', 'Backspace');
    now.slice(same).forEach(function(c) {
      var letter = /^[a-z]$/i.test(c);
      tapKey(c, letter ? 'Key' + c.toUpperCase() : /^[0-9]$/.test(c) ? 'Digit' + c : '');
    });
    sentText = typing.value;
  }
  function clearTyping() {
    typing.value = '';
    sentText = '';
  }
  typing.addEventListener('input', function(e) {
    if (e.isComposing || e.inputType === 'insertCompositionText') return;
    sendTyped();
  });
  typing.addEventListener('compositionend', sendTyped);
  typing.addEventListener('focus', function() { abc.classList.add('held'); });
  typing.addEventListener('blur', function() { abc.classList.remove('held'); });

  // The strip shows itself on a touch screen; the Keys button shows or
  // hides it anywhere.
  var showKeys = document.getElementById('show-keys');
  function setKeys(on) {
    body.classList.toggle('keys', on);
    showKeys.setAttribute('aria-pressed', on ? 'true' : 'false');
    if (Module.pelkaronde) Module.pelkaronde.fit();
  }
  var fine = window.matchMedia('(hover: hover) and (pointer: fine)').matches;
  setKeys(!fine || navigator.maxTouchPoints > 0);
  showKeys.addEventListener('click', function() { setKeys(!body.classList.contains('keys')); });
  window.addEventListener('resize', function() { if (Module.pelkaronde) Module.pelkaronde.fit(); });

  // ---- touches on the picture ----
  // A finger is the pointer where it is, and its left button while down:
  // a tap presses and lets go at once. Where the game asks for any key, a
  // tap is that key (Space) and not the button. The mouse keeps the front
  // end's own mouse events.
  var finger = null;
  canvas.addEventListener('pointerdown', function(e) {
    if (e.pointerType === 'mouse' || !ready || finger !== null) return;
    e.preventDefault();
    if (reading === 'any key' && film.hidden) {
      tapKey(' ', 'Space');
      return;
    }
    finger = e.pointerId;
    canvas.setPointerCapture(e.pointerId);
    Module._pelkaronde_page_pointer_at(e.clientX, e.clientY);
    Module._pelkaronde_page_button(0, 1);
  });
  canvas.addEventListener('pointermove', function(e) {
    if (e.pointerId !== finger) return;
    Module._pelkaronde_page_pointer_at(e.clientX, e.clientY);
  });
  var lift = function(e) {
    if (e.pointerId !== finger) return;
    finger = null;
    if (e.type === 'pointerup') Module._pelkaronde_page_pointer_at(e.clientX, e.clientY);
    Module._pelkaronde_page_button(0, 0);
  };
  canvas.addEventListener('pointerup', lift);
  canvas.addEventListener('pointercancel', lift);
  // No mouse events made up from touches, no scrolling or zooming the picture.
  ['touchstart', 'touchmove', 'touchend'].forEach(function(type) {
    canvas.addEventListener(type, function(e) { e.preventDefault(); }, {passive: false});
  });
  // The right button is the game's: no menu of the browser's over the picture.
  canvas.addEventListener('contextmenu', function(e) { e.preventDefault(); });

  // ---- game controllers and the pointer keys ----
  // Notes under the page's tools: the pointer keys on, the controller's
  // mapping not understood.
  var note = document.getElementById('note');
  var notes = {keys: '', controller: '', film: '', link: '', pad: '', share: ''};
  function showNotes() {
    var text = [notes.film, notes.link, notes.share, notes.keys, notes.pad, notes.controller]
                   .filter(Boolean).join(' ');
    note.textContent = text;
    note.hidden = !text;
  }
  var pointerKeys = document.getElementById('pointer-keys');
  var pointerKeysKey = 'F9';  // until the program names it
  pointerKeys.addEventListener('click', function() {
    if (ready) Module._pelkaronde_page_pointer_keys();
  });

  // Gamepads (the standard mapping) are polled each frame while one is
  // connected, and not at all otherwise. Each gamepad's buttons go to the
  // program by their standard numbers as they change, and its left stick as
  // it stands; the program does what the player set with them (the window's
  // way, host/controller_input) and moves the pointer for the sticks.
  var held = {};        // gamepad index: the buttons it had down at the last look
  var polling = false;
  var pads = {frames: 0};  // looks taken, for the tests
  function pressed(b) { return Boolean(b && (typeof b === 'object' ? b.pressed : b === 1)); }
  function poll() {
    var list = navigator.getGamepads ? Array.from(navigator.getGamepads()) : [];
    var seen = {};
    list.forEach(function(pad) {
      if (!pad || !pad.connected || pad.mapping !== 'standard') return;
      seen[pad.index] = true;
      var before = held[pad.index] || [];
      var now = pad.buttons.map(pressed);
      held[pad.index] = ready ? now : [];
      if (!ready) return;
      now.forEach(function(down, i) {
        if (down !== Boolean(before[i])) Module._pelkaronde_page_pad_button(pad.index, i, down ? 1 : 0);
        // The player has found the controller: the note has done its work.
        if (down && notes.pad) {
          notes.pad = '';
          showNotes();
        }
      });
      Module._pelkaronde_page_pad_stick(pad.index, pad.axes[0] || 0, pad.axes[1] || 0);
    });
    Object.keys(held).forEach(function(index) {
      if (seen[index]) return;
      if (ready) Module._pelkaronde_page_pad_gone(Number(index));
      delete held[index];
    });
    if (ready) Module._pelkaronde_page_pads_looked();
    pads.frames++;
    polling = Object.keys(seen).length > 0;
    if (polling) requestAnimationFrame(poll);
  }
  window.addEventListener('gamepadconnected', function(e) {
    var pad = e.gamepad;
    notes.pad = pad && pad.mapping !== 'standard'
        ? 'A controller is connected, but its buttons are not in the standard layout the page reads.'
        : 'A controller is connected: the stick or D-pad moves the pointer, A clicks.';
    showNotes();
    if (polling) return;
    polling = true;
    requestAnimationFrame(poll);
  });

  // ---- sound and screen ----
  var mute = document.getElementById('mute');
  var volume = document.getElementById('volume');
  // The volume as the player set it (0 to 100; the program's default until
  // then) is heard at the window's level for the same number.
  var keptLevel = kept('volume', 'The volume', null, function(v) { return /^(100|[1-9]?[0-9])$/.test(v); });
  var level = keptLevel === null ? null : Number(keptLevel);
  var muted = kept('mute', 'Mute', 'no', function(v) { return v === 'yes' || v === 'no'; }) === 'yes';
  function applySound() {
    if (level === null && ready) level = Module._pelkaronde_volume_default();
    if (level !== null) volume.value = String(level);
    mute.setAttribute('aria-pressed', muted ? 'true' : 'false');
    mute.textContent = muted ? 'Sound off' : 'Mute';
    if (Module.pelkaronde && level !== null) Module.pelkaronde.sound(level, muted);
  }
  mute.addEventListener('click', function() {
    muted = !muted;
    store('mute', muted ? 'yes' : 'no');
    applySound();
  });
  // The mouse lets go of the slider: the keyboard goes back to the game.
  volume.addEventListener('pointerup', function(e) {
    if (e.pointerType === 'mouse') volume.blur();
  });
  volume.addEventListener('input', function() {
    level = Number(volume.value);
    store('volume', level);
    applySound();
  });
  document.getElementById('full').addEventListener('click', function() {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.getElementById('app').requestFullscreen().catch(function() {});
  });

  // ---- recordings: listed, downloaded, opened and watched ----
  // While a film is shown, its bar holds the viewer's keys as buttons (film
  // lines of keyRows()): each sends its key, as the keyboard would.
  var film = document.getElementById('film');
  var filmTitle = document.getElementById('film-title');
  var filmKeys = document.getElementById('film-keys');
  function addFilmKey(label, key, code, says) {
    var button = document.createElement('button');
    button.type = 'button';
    button.textContent = label;
    button.setAttribute('aria-label', says);
    button.title = says;
    button.addEventListener('mousedown', function(e) { e.preventDefault(); });  // no focus
    button.addEventListener('click', function() { tapKey(key, code); });
    button.dataset.key = key;
    filmKeys.appendChild(button);
  }

  // The keys from the program's tables: the strip, the film bar and the
  // help's list of the keys of play.
  function showKeyTables() {
    var play = [];
    keyRows().forEach(function(row) {
      if (row[0] === 'strip') {
        (screenKeys[row[1]] = screenKeys[row[1]] || []).push(
            {name: row[2], word: row[3], key: row[4], code: row[5]});
      }
      if (row[0] === 'film') addFilmKey(row[1], row[2], row[3], row[4]);
      if (row[0] === 'play') play.push(row[1] + ' ' + row[2]);
      if (row[0] === 'toggle') pointerKeysKey = row[1];
    });
    showScreenKeys(reading);
    document.getElementById('play-keys').textContent = 'Keys: ' + play.join(', ') + '.';
    document.getElementById('pointer-keys-key').textContent = pointerKeysKey;
    pointerKeys.title = 'The arrows move the pointer, Space or Enter clicks (' + pointerKeysKey + ')';
  }

  function say(text) {
    notes.film = text;
    showNotes();
  }
  function watched(told) {
    say(told ? 'That recording cannot be watched: ' + told : '');
  }

  document.getElementById('new-game').addEventListener('click', function() {
    if (ready && window.confirm('End this game and begin a new one?')) Module.pelkaronde.newGame();
  });

  var showRecordings = document.getElementById('show-recordings');
  var recordings = document.getElementById('recordings');
  var list = document.getElementById('recording-list');
  function download(file) {
    var bytes = Module.pelkaronde.recordingFile(file);
    if (bytes) saveFile(file, bytes);
  }
  function listRecordings() {
    list.textContent = '';
    var kept = ready ? Module.pelkaronde.recordings() : [];
    if (!kept.length) {
      var none = document.createElement('li');
      none.textContent = 'None yet: a game that enters the table keeps its recording here.';
      list.appendChild(none);
    }
    kept.forEach(function(r) {
      var item = document.createElement('li');
      var name = document.createElement('span');
      name.textContent = r.name;
      var watch = document.createElement('button');
      watch.type = 'button';
      watch.textContent = 'Watch';
      watch.setAttribute('aria-label', 'Watch ' + r.name);
      watch.addEventListener('click', function() { watched(Module.pelkaronde.watchKept(r.file)); });
      var save = document.createElement('button');
      save.type = 'button';
      save.textContent = 'Download';
      save.setAttribute('aria-label', 'Download ' + r.name);
      save.addEventListener('click', function() { download(r.file); });
      var link = document.createElement('button');
      link.type = 'button';
      link.className = 'share';
      link.setAttribute('aria-label', 'Share ' + r.name);
      link.addEventListener('click', function() { share(Module.pelkaronde.link(r.file)); });
      item.append(name, ' ', watch, ' ', save, link);
      if (hallAddress) {
        var send = document.createElement('button');
        send.type = 'button';
        send.className = 'send';
        send.setAttribute('aria-label', 'Send ' + r.name + ' to the hall of fame');
        send.addEventListener('click', function() { sendToHall(r.file, r.name); });
        item.append(send);
      }
      list.appendChild(item);
    });
    // The games set aside, to download or forget.
    (ready ? Module.pelkaronde.setAside() : []).forEach(function(g) {
      var item = document.createElement('li');
      var save = document.createElement('button');
      save.type = 'button';
      save.textContent = 'Download';
      save.setAttribute('aria-label', 'Download ' + g.file);
      save.addEventListener('click', function() {
        var bytes = Module.pelkaronde.setAsideFile(g.file);
        if (bytes) saveFile(g.file, bytes);
      });
      var drop = document.createElement('button');
      drop.type = 'button';
      drop.textContent = 'Forget';
      drop.setAttribute('aria-label', 'Forget ' + g.file);
      drop.addEventListener('click', function() {
        if (window.confirm('Forget the game set aside as ' + g.file + '?')) {
          Module.pelkaronde.forgetSetAside(g.file);
          listRecordings();
        }
      });
      item.append('Set aside: ' + g.file + ' (' + Math.ceil(g.bytes / 1024) + ' KiB) ', save, ' ', drop);
      list.appendChild(item);
    });
  }
  // While the list is open it takes the strip's room.
  function setListing(open) {
    if (open) listRecordings();
    recordings.hidden = !open;
    body.classList.toggle('listing', open);
    showRecordings.setAttribute('aria-expanded', open ? 'true' : 'false');
    if (Module.pelkaronde) Module.pelkaronde.fit();
  }
  showRecordings.addEventListener('click', function() { setListing(recordings.hidden); });

  // A recording from the picker or dropped on the page (a .play file of
  // text, or a compact one), read and watched; no larger than the viewer
  // reads.
  var mostBytes = 32 * 1024 * 1024;
  function openFile(file) {
    if (!file || !ready) return;
    if (file.size > mostBytes) {
      watched('it is larger than 32 MiB');
      return;
    }
    // A compact recording's answer comes once the browser has inflated it.
    file.arrayBuffer().then(function(bytes) {
      return Module.pelkaronde.watchBytes(new Uint8Array(bytes), file.name);
    }).then(watched, function(e) { watched(String(e)); });
  }
  var picker = document.getElementById('open-file');
  document.getElementById('open').addEventListener('click', function() { picker.click(); });
  picker.addEventListener('change', function() {
    openFile(picker.files[0]);
    picker.value = '';
  });
  document.addEventListener('dragover', function(e) {
    if (e.dataTransfer && Array.from(e.dataTransfer.types).indexOf('Files') >= 0) e.preventDefault();
  });
  document.addEventListener('drop', function(e) {
    var files = e.dataTransfer ? e.dataTransfer.files : null;
    if (!files || !files.length) return;
    e.preventDefault();
    openFile(files[0]);
  });

  // ---- links: a game in the page's address, and shared ----
  // A link to a game (the page's address with #watch=...) opens the game
  // as a film once the program has started its own, as a recording opened
  // from a file does; one that cannot be watched is told, and the game goes
  // on. The page takes the link out of its address as it reads it: a reload
  // starts as usual, whatever the link held.
  var asked = null;     // the link, until the game has started
  var started = false;
  function takeLink() {
    if (!/^#watch=/.test(location.hash)) return;
    asked = location.hash;
    history.replaceState(null, '', location.pathname + location.search);
    if (started) openLink();
  }
  function openLink() {
    var link = asked;
    asked = null;
    if (!link || !ready) return;
    var told = function(why) {
      notes.link = why ? 'That link cannot be watched: ' + shown(why, 300) : '';
      showNotes();
    };
    Promise.resolve(Module.pelkaronde.watchLink(link)).then(told, told);
  }
  takeLink();
  window.addEventListener('hashchange', takeLink);

  // Share: the link to a recording through the device's own sharing where
  // it has one; else copied, with a note that says so; else, the copy
  // refused, shown to be copied by hand.
  var sharedBox = document.getElementById('shared');
  var sharedLink = document.getElementById('shared-link');
  function tellShared(text) {
    notes.share = text;
    showNotes();
    setTimeout(function() { if (notes.share === text) tellShared(''); }, 10000);
  }
  function showLink(link) {
    sharedLink.value = link;
    sharedBox.hidden = false;
    if (Module.pelkaronde) Module.pelkaronde.fit();
    sharedLink.focus({preventScroll: true});
    sharedLink.select();
  }
  function copyLink(link) {
    var clipboard = navigator.clipboard;
    if (!clipboard || !clipboard.writeText) return showLink(link);
    return clipboard.writeText(link).then(function() {
      tellShared('The link to the game is copied: paste it to share the game.');
    }, function() { showLink(link); });
  }
  function share(made) {
    tellShared('');
    Promise.resolve(made).then(function(link) {
      if (!navigator.share) return copyLink(link);
      return navigator.share({url: link}).catch(function(e) {
        if (!e || e.name !== 'AbortError') return copyLink(link);  // else the player chose not to
      });
    }, function(why) {
      tellShared('That recording cannot be shared: ' + shown(why, 300));
    });
  }
  document.getElementById('film-share').addEventListener('click', function() {
    if (ready) share(Module.pelkaronde.link());
  });
  document.getElementById('film-share').addEventListener('mousedown', function(e) { e.preventDefault(); });
  document.getElementById('shared-close').addEventListener('click', function() {
    sharedBox.hidden = true;
    sharedLink.value = '';
    if (Module.pelkaronde) Module.pelkaronde.fit();
    canvas.focus({preventScroll: true});
  });

  // ---- the hall of fame ----
  // A hall of fame (pelkaronde-hall) plays a game sent to it again and ranks
  // what its replay reaches. With a hall (the page's own server when the
  // page is its /play/, else the one set with window.pelkaronde.hall()),
  // Recordings has Send for each kept game, and a game that enters the
  // table is offered in a box that takes no key of the game's. Nothing is
  // sent but when the player asks; the box tells what became of it. A
  // hall's answer is read up to 64 KiB and shown as text only.
  var hallBox = document.getElementById('hall');
  var hallTold = document.getElementById('hall-told');
  var hallLink = document.getElementById('hall-link');
  var hallSend = document.getElementById('hall-send');
  var hallAddress = '';  // ends in '/': the API's paths follow
  var ownHall = false;
  var offered = null;    // the game that entered the table: {file, name}
  var sending = 0;       // only the newest send is told
  function useHall(address, own) {
    if (ownHall && !own) return;
    hallAddress = address ? address.replace(/\/*$/, '/') : '';
    ownHall = own;
    if (!recordings.hidden) listRecordings();
    if (!hallAddress) hallBox.hidden = true;
    else if (offered && hallBox.hidden) offerGame();
  }
  function showHall(text, link) {
    hallTold.textContent = text;
    hallLink.hidden = !link;
    hallLink.href = link || '';
    hallBox.hidden = false;
    if (Module.pelkaronde) Module.pelkaronde.fit();
  }
  function offerGame() {
    ++sending;
    showHall(offered.name + ' entered the table.');
    hallSend.hidden = false;
  }
  // A promise of {status, json} (an object, else null) for a request;
  // none within `ms` fails, and so does an answer of more than 64 KiB.
  function askHall(url, options, ms) {
    var stop = new AbortController(), parts = [], got = 0;
    var timer = setTimeout(function() { stop.abort(); }, ms);
    Object.assign(options, {signal: stop.signal, cache: 'no-store', credentials: 'omit', redirect: 'error'});
    return fetch(url, options).then(function(response) {
      var reader = response.body && response.body.getReader();
      var more = function() {
        return !reader ? Promise.resolve('') : reader.read().then(function(r) {
          if (r.done) return new Blob(parts).text();
          if ((got += r.value.length) > 65536) {
            reader.cancel();
            throw new Error('its answer is longer than 64 KiB');
          }
          parts.push(r.value);
          return more();
        });
      };
      return more().then(function(text) {
        var json = null;
        try { json = JSON.parse(text); } catch (e) { /* not JSON */ }
        return {status: response.status, json: json && typeof json === 'object' ? json : {}};
      });
    }).finally(function() { clearTimeout(timer); });
  }
  // Sends a kept recording, in its compact form, and asks what became of it
  // each second, then every three, for five minutes at most.
  function sendToHall(file, name) {
    if (!hallAddress || !ready) return;
    var base = hallAddress, mine = ++sending, until = Date.now() + 300000, looks = 0;
    var tell = function(text, id) {
      if (mine === sending) showHall(text, id && base + 'g/' + id);
    };
    var failed = function(e) {
      tell('The hall of fame could not be reached: ' + shown(e && e.name === 'AbortError' ? 'no answer in time' : e, 200));
    };
    var why = function(a) {
      return typeof a.json.error === 'string' ? shown(a.json.error, 300) : 'HTTP ' + a.status;
    };
    var whole = function(n) { return Number.isSafeInteger(n) ? n : '?'; };
    var follow = function(id, a) {
      var g = a.json, ok = a.status === 200 || a.status === 202;
      if (ok && g.state === 'board') {
        tell('On the board of the hall of fame: ' + name + ' is ranked ' + whole(g.rank) + ', score ' +
             whole(g.score) + ', level ' + whole(g.level) + ', by ' + shown(g.name, 40) + '.', id);
      } else if (ok && g.state === 'refused') {
        tell('The hall of fame refused ' + name + ': ' + shown(g.reason, 300));
      } else if (!ok || (g.state !== 'queued' && g.state !== 'verifying')) {
        tell('The hall of fame did not say what became of ' + name + ': ' + why(a), id);
      } else if (Date.now() > until) {
        tell('The hall of fame has not verified ' + name + ' yet: its link will tell.', id);
      } else {
        tell('Sent to the hall of fame: ' + name + (g.state === 'queued' ? ' waits to be verified.' : ' is being verified.'), id);
        setTimeout(function() {
          if (mine === sending) {
            askHall(base + 'api/games/' + id, {}, 30000).then(function(later) { follow(id, later); }, failed);
          }
        }, ++looks > 10 ? 3000 : 1000);
      }
    };
    hallSend.hidden = true;
    tell('Sending ' + name + ' to the hall of fame\u2026');
    Module.pelkaronde.compact(file).then(function(bytes) {
      return askHall(base + 'api/games', {method: 'POST', body: bytes,
                                          headers: {'Content-Type': 'application/octet-stream'}}, 60000)
          .then(function(a) {
            var id = /^[0-9a-f]{16}$/.test(a.json.id) ? a.json.id : '';
            if (id && (a.status === 200 || a.status === 202)) follow(id, a);
            else tell('The hall of fame did not take ' + name + ': ' + why(a));
          }, failed);
    }, function(e) { tell(name + ' cannot be sent: ' + shown(e, 300)); });
  }
  hallSend.addEventListener('click', function() {
    if (offered) sendToHall(offered.file, offered.name);
  });
  document.getElementById('hall-close').addEventListener('click', function() {
    ++sending;
    offered = null;
    hallBox.hidden = true;
    Module.pelkaronde.fit();
    canvas.focus({preventScroll: true});
  });
  ['hall-send', 'hall-close'].forEach(function(id) {  // the mouse leaves the keyboard with the game
    document.getElementById(id).addEventListener('mousedown', function(e) { e.preventDefault(); });
  });
  if (/^https?:$/.test(location.protocol) && /\/play\/(index\.html)?$/.test(location.pathname)) {
    var own = new URL('../', location.href).href;
    askHall(own + 'api/hall', {}, 30000).then(function(a) {
      if (a.status === 200 && a.json.hall === 'pelkaronde') useHall(own, true);
    }, function() { /* no hall of its own */ });
  }

  // Offline play after the first visit (sw.js); a page opened from a file
  // or an insecure address plays without.
  if ('serviceWorker' in navigator && window.isSecureContext) {
    window.addEventListener('load', function() {
      navigator.serviceWorker.register('sw.js').catch(function(e) {
        console.warn('pelkaronde: no offline play: ' + e);
      });
    });
  }

  Object.assign(Module, {
    canvas: canvas,
    startTrouble: startTrouble,
    page: {sendKey: sendKey, tapKey: tapKey, show: show, pads: pads},
    onRuntimeInitialized: function() {
      ready = true;
      showKeyTables();
      message.hidden = true;
      applySound();
      var told = Module.pelkaronde.controller();
      told.forEach(function(line) { console.warn('pelkaronde: ' + line); });
      notes.controller = told.length ? 'The controller\'s mapping has lines not understood ' +
                                       '(see the console); their buttons do as by default.' : '';
      showNotes();
      // The hall the player set, read as the program reads an address.
      var keptHall = Module.pelkaronde.hall();
      var whyNot = keptHall ? Module.pelkaronde.hallProblem(keptHall) : '';
      if (whyNot) {
        setAsideText('hall', keptHall, 'The hall of fame kept in this browser ("' + shown(keptHall, 40) +
                     '") is not one the page takes (' + shown(whyNot, 200) + '): none is used');
      } else if (keptHall) {
        useHall(keptHall, false);
      }
    },
    // The player set the hall to send games to ('' for none).
    onHall: function(address) {
      useHall(address, false);
    },
    // The game in progress entered the table and kept its recording as
    // `file`: the page offers to send it, where there is a hall.
    onKept: function(file) {
      var r = Module.pelkaronde.recordings().filter(function(k) { return k.file === file; })[0];
      offered = {file: file, name: r ? r.name : shown(file, 80)};
      if (hallAddress) offerGame();
    },
    // What the screen says in words: read to a player who cannot see it.
    onWords: function(text) {
      words.textContent = text;
    },
    onPointerWords: function(text) {
      pointerWords.textContent = text;
    },
    onReading: function(screen) {
      if (screen !== reading) showScreenKeys(screen);
    },
    onPointerKeys: function(on) {
      pointerKeys.setAttribute('aria-pressed', on ? 'true' : 'false');
      notes.keys = on ? 'Pointer keys on: the arrows move the pointer a cell, Space or Enter ' +
                        'clicks; ' + pointerKeysKey + ' turns them off.' : '';
      showNotes();
    },
    // A film is shown (its title) or closed ('').
    onTitle: function(title) {
      film.hidden = !title;
      // On a touch screen the film bar's Close is the way out, not Esc.
      filmTitle.textContent = fine ? title : title.replace(': Esc closes', ': tap Close');
      // The pause button says what a press of it does now.
      var paused = /\(paused\)|\(ended/.test(title);
      filmKeys.querySelectorAll('button[data-key=" "]').forEach(function(b) {
        b.textContent = paused ? 'Play' : 'Pause';
        b.setAttribute('aria-pressed', paused ? 'true' : 'false');
      });
      document.title = title || 'PELKARONDE';
      body.classList.toggle('watching', !!title);
      if (title) {
        notes.link = '';
        say('');
        setListing(false);
      }
      Module.pelkaronde.fit();
    },
    // A note of the program's (a game resumed, a film that could not be
    // shown): shown a while, after the one shown now if there is one (a
    // film's note is followed at once by the game's going on).
    onNote: function(text) {
      if (!text) return say('');
      var now = notes.film && notes.film.length < 1000 ? notes.film + ' ' + text : text;
      say(now);
      setTimeout(function() { if (notes.film === now) say(''); }, 10000);
    },
    // The game is the player's: this start went well. A link in the page's
    // address is opened now, once the program is back in its waits.
    onStarted: function() {
      if (!faulted) forget('starting');
      if (started) return;
      started = true;
      setTimeout(openLink, 0);
    },
    // The unfinished game could not go on, for `why`: set aside as `file`
    // in the player's folder ('' when it could not be kept).
    onSetAside: function(file, why) {
      var what = 'The game left unfinished could not go on (' + shown(why, 300) + '). A new game begins';
      if (!file) {
        tellAside(what + '; the old one could not be kept.');
        return;
      }
      tellAside(what + '; the old one is kept aside in this browser (Recordings lists it).', file,
                function() { return Module.pelkaronde.setAsideFile(file); });
    },
    onProgramEnd: function(status, error) {
      ready = false;
      if (error) noteFault(error);
      if (error) show(['The game stopped on an error:', error], true);
      else show(['PELKARONDE has ended.'], true);
    },
    onAbort: function(what) {
      noteFault(what);
      show(['The game stopped on an error:', String(what)], true);
    },
  });
})();
