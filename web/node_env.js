// Test programs under node: the process's environment becomes the program's (getenv), as on the
// desktop; emscripten otherwise gives a fixed one of its own.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  Object.assign(ENV, process.env);
});
