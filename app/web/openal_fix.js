// emscripten 3.1.6's alSourceStopv and alSourcePlayv hand source numbers where its own
// helper wants source objects, and throw. These do the same one source at a time, in the
// same JavaScript turn, so layered loops still start together.
mergeInto(LibraryManager.library, {
  alSourceStopv__deps: ['alSourceStop'],
  alSourceStopv: function(count, pSourceIds) {
    for (var i = 0; i < count; ++i) _alSourceStop(HEAP32[(pSourceIds >> 2) + i]);
  },
  alSourcePlayv__deps: ['alSourcePlay'],
  alSourcePlayv: function(count, pSourceIds) {
    for (var i = 0; i < count; ++i) _alSourcePlay(HEAP32[(pSourceIds >> 2) + i]);
  },
});
