// The event stream: every open response of /v1/events, the hello that starts
// each one, the heartbeat at a fixed period and the broadcast of events.
export function createEventHub({ heartbeatMs = 15000, log = () => {} } = {}) {
  const listeners = new Set();
  let timer = null;

  function write(res, name, data) {
    res.write(`event: ${name}\ndata: ${JSON.stringify(data)}\n\n`);
  }

  function broadcast(name, data) {
    for (const res of listeners) {
      try {
        write(res, name, data);
      } catch {
        drop(res);
      }
    }
  }

  function drop(res) {
    listeners.delete(res);
    if (listeners.size === 0 && timer) {
      clearInterval(timer);
      timer = null;
    }
  }

  function open(req, res) {
    res.writeHead(200, {
      'content-type': 'text/event-stream; charset=utf-8',
      'cache-control': 'no-store',
      connection: 'keep-alive',
      'x-accel-buffering': 'no',
    });
    res.socket?.setKeepAlive?.(true);
    listeners.add(res);
    write(res, 'hello', { heartbeat_ms: heartbeatMs });
    if (!timer) {
      timer = setInterval(() => broadcast('heartbeat', { ts: new Date().toISOString() }), heartbeatMs);
      timer.unref();
    }
    const close = () => drop(res);
    req.on('close', close);
    res.on('close', close);
    res.on('error', close);
    log(`event stream opened (${listeners.size} open)`);
  }

  function closeAll() {
    for (const res of listeners) res.end();
    listeners.clear();
    if (timer) clearInterval(timer);
    timer = null;
  }

  return { open, broadcast, closeAll, get size() { return listeners.size; } };
}
