// The server's connections. Each must bring its next request's headers in
// full within a bounded time, counted from when it connected or from the end
// of the answer before: a silent or half-open connection, or one that sends
// its headers a byte at a time, is ended. A request being answered is never
// cut here, and an event stream is let be. Connections that have not yet
// shown a token are few at the most: past the bound, a new one ends the
// oldest of them, so callers without the token cannot use up the open files
// that those with it need.
const waitTimer = Symbol('wait timer');

export function watchConnections(server, { headersMs, maxUnproven }) {
  const unproven = new Set();

  function wait(socket) {
    clearTimeout(socket[waitTimer]);
    socket[waitTimer] = setTimeout(() => socket.destroy(), headersMs);
    socket[waitTimer].unref();
  }

  function stopWaiting(socket) {
    clearTimeout(socket[waitTimer]);
    socket[waitTimer] = null;
  }

  server.on('connection', (socket) => {
    wait(socket);
    unproven.add(socket);
    if (unproven.size > maxUnproven) {
      const [oldest] = unproven;
      unproven.delete(oldest);
      oldest.destroy();
    }
    socket.once('close', () => {
      stopWaiting(socket);
      unproven.delete(socket);
    });
  });

  server.on('request', (req, res) => {
    const { socket } = req;
    stopWaiting(socket);
    res.once('finish', () => {
      if (!socket.destroyed) wait(socket);
    });
  });

  return {
    /** The connection showed a valid token. */
    prove: (socket) => unproven.delete(socket),
    /** The connection carries an event stream from now on. */
    stream: (socket) => stopWaiting(socket),
    get unproven() {
      return unproven.size;
    },
  };
}
