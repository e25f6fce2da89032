// The engine's tests under node: the runtime stays up until the tests'
// main has returned. A browser callback that comes inside a call (a web
// request that fails at once) asks whether the runtime may end after it;
// without this, the answer while main runs would be yes, and the tests
// would stop there, silently and with success.
Module['noExitRuntime'] = true;
