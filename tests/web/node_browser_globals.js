// The few browser globals the engine reaches even in a headless run, for its
// tests under node: the system language, as a browser in English gives it,
// the screen, and web requests, which fail at once as they would with no server to
// answer (the tests that need answers run in the browser).
globalThis.navigator ??= { language: 'en-US', languages: ['en-US'], userAgent: 'node' };
// A tablet's screen, for SDL's video set-up when a test starts it.
globalThis.screen ??= { width: 1280, height: 800, availWidth: 1280, availHeight: 800 };
globalThis.XMLHttpRequest ??= class {
  open() { this.readyState = 1; }
  setRequestHeader() {}
  overrideMimeType() {}
  getAllResponseHeaders() { return ''; }
  send() {
    this.readyState = 4;
    this.status = 0;
    if (this.onerror) this.onerror({});
  }
  abort() {}
};
