// web_storage.js - emscripten --pre-js: reads the save from the browser's IndexedDB before the
// game's main() runs, so the store is whole before the first scene (web_preference_store.cpp).
//
// Module.islandStorage holds what the C++ side reads and writes through:
//   items   every saved item read at start, by key
//   db      the open database, or null when the browser gives none (private modes, switched off)
//   failed  why there is none ('' when there is one)
//   refused writes that did not land since the C++ side last asked, and the last reason
Module['islandStorage'] = { items: {}, db: null, failed: '', refused: 0, reason: '' };
Module['preRun'] = Module['preRun'] || [];
if (typeof Module['preRun'] === 'function') Module['preRun'] = [Module['preRun']];
Module['preRun'].push(function () {
  var storage = Module['islandStorage'];
  addRunDependency('island-save');
  var finished = false;
  function done(failure) {
    if (finished) return;
    finished = true;
    if (failure) {
      storage.failed = String(failure);
      storage.db = null;
    }
    removeRunDependency('island-save');
  }
  var request;
  try {
    request = indexedDB.open('island', 1);
  } catch (e) {
    done(e);
    return;
  }
  request.onupgradeneeded = function () { request.result.createObjectStore('items'); };
  request.onerror = function () { done(request.error || 'the database did not open'); };
  request.onblocked = function () { done('the database is held by another tab of an older page'); };
  request.onsuccess = function () {
    var db = request.result;
    try {
      var transaction = db.transaction('items', 'readonly');
      var cursor = transaction.objectStore('items').openCursor();
      cursor.onsuccess = function () {
        var at = cursor.result;
        if (!at) return;
        storage.items[at.key] = at.value;
        at.continue();
      };
      transaction.oncomplete = function () {
        storage.db = db;
        done();
      };
      transaction.onerror = function () { done(transaction.error || 'the save could not be read'); };
    } catch (e) {
      done(e);
    }
  };
});
