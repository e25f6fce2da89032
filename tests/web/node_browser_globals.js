// The few browser globals SDL reads even in a headless run (the system
// language), as a browser in English would give them, for the engine's tests
// under node.
globalThis.navigator ??= { language: 'en-US', languages: ['en-US'], userAgent: 'node' };
